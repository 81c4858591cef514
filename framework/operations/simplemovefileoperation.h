#ifndef TAVLO_SIMPLEMOVEFILEOPERATION_H
#define TAVLO_SIMPLEMOVEFILEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// "SimpleMoveFile": moves one file, replacing what stands at the target;
// undo moves it back. A replaced target is not kept.
class SimpleMoveFileOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT
    Q_DISABLE_COPY(SimpleMoveFileOperation)

public:
    explicit SimpleMoveFileOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

Q_SIGNALS:
    void outputTextChanged(const QString &text);

private:
    QString movingText(const QString &from, const QString &to) const;
};

} // namespace Tavlo

#endif // TAVLO_SIMPLEMOVEFILEOPERATION_H
