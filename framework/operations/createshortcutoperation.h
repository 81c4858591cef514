#ifndef CREATESHORTCUTOPERATION_H
#define CREATESHORTCUTOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Asks for a link that starts a program. No link file is written on this
// platform (menu entries come from CreateDesktopEntry): perform prepares the
// link's directory, undo removes the directories it created.
class CreateShortcutOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::CreateShortcutOperation)

public:
    explicit CreateShortcutOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

private:
    void ensureOptionalArgumentsRead();

    bool m_optionalArgumentsRead = false;
    QString m_iconId;
    QString m_iconPath;
    QString m_workingDirectory;
    QString m_description;
};

} // namespace Tavlo

#endif // CREATESHORTCUTOPERATION_H
