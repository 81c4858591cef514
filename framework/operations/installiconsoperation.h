#ifndef INSTALLICONSOPERATION_H
#define INSTALLICONSOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// Moves an icon theme tree into the "icons" data directory, optionally
// renaming each icon with a vendor prefix; files it replaces are backed up.
// Undo moves the icons back and restores the backups.
class InstallIconsOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT

public:
    explicit InstallIconsOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    // The icons directory, chosen on first use and kept in the value "directory".
    QString targetDirectory();

Q_SIGNALS:
    void outputTextChanged(const QString &progress);

private:
    bool installFile(const QString &source, QString target, const QString &vendor);
    void append(const QString &valueName, const QStringList &entries);
};

} // namespace Tavlo

#endif // INSTALLICONSOPERATION_H
