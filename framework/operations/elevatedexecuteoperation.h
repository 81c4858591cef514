#ifndef ELEVATEDEXECUTEOPERATION_H
#define ELEVATEDEXECUTEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// Runs a program on install and optionally another on removal (the
// arguments after "UNDOEXECUTE"), with keywords for the working directory,
// a custom error text, merged standard error, accepted exit codes and a
// detached start.
class ElevatedExecuteOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT

public:
    explicit ElevatedExecuteOperation(AbstractPackageManager *core = nullptr);
    ~ElevatedExecuteOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    // How often a wait off the main thread looks at its events (for a cancel).
    void setWaitSliceMs(int msecs);

Q_SIGNALS:
    void cancelProcess();
    void outputTextChanged(const QString &text);

public Q_SLOTS:
    void cancelOperation();

private:
    Q_PRIVATE_SLOT(d, void readProcessOutput())

    class Private;
    Private *d;
};

} // namespace Tavlo

#endif // ELEVATEDEXECUTEOPERATION_H
