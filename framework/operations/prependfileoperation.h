#ifndef PREPENDFILEOPERATION_H
#define PREPENDFILEOPERATION_H

#include "textfileoperation.h"

namespace LumoUpdater {

// "PrependFile": writes a text at the beginning of a file; undo puts the old file back.
class PrependFileOperation : public TextFileOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::PrependFileOperation)

public:
    explicit PrependFileOperation(Tavlo::AbstractPackageManager *core = nullptr);

    bool performOperation() override;

protected:
    QByteArray editedContent(const QByteArray &before) const override;
    QString missingBackupError() const override;
};

} // namespace LumoUpdater

#endif // PREPENDFILEOPERATION_H
