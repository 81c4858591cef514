#ifndef TAVLO_COPYDIRECTORYOPERATION_H
#define TAVLO_COPYDIRECTORYOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// "CopyDirectory": copies a tree with its hidden entries and links and lists
// every file and link it made, most recent first, so that undo removes them.
class CopyDirectoryOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT
    Q_DISABLE_COPY(CopyDirectoryOperation)

public:
    explicit CopyDirectoryOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

Q_SIGNALS:
    void outputTextChanged(const QString &text);

private:
    bool copyEntry(const QString &source, const QString &destination, bool overwrite,
                   const QString &copiedRoot, const QString &sourceBase, const QString &targetBase,
                   QStringList *files);
    bool removeExisting(const QString &destination);
};

} // namespace Tavlo

#endif // TAVLO_COPYDIRECTORYOPERATION_H
