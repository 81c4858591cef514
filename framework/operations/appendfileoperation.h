#ifndef APPENDFILEOPERATION_H
#define APPENDFILEOPERATION_H

#include "textfileoperation.h"

namespace LumoUpdater {

// "AppendFile": writes a text at the end of a file; undo puts the old file back.
class AppendFileOperation : public TextFileOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::AppendFileOperation)

public:
    explicit AppendFileOperation(Tavlo::AbstractPackageManager *core = nullptr);

    bool performOperation() override;

protected:
    QByteArray editedContent(const QByteArray &before) const override;
    QString missingBackupError() const override;
};

} // namespace LumoUpdater

#endif // APPENDFILEOPERATION_H
