#ifndef CREATEDESKTOPENTRYOPERATION_H
#define CREATEDESKTOPENTRYOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Writes a menu entry ("[Desktop Entry]" and the given lines) into an
// "applications" data directory; an entry it replaces is backed up and
// restored on undo.
class CreateDesktopEntryOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::CreateDesktopEntryOperation)

public:
    explicit CreateDesktopEntryOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    // The entry's path; a relative name goes into the directory chosen once
    // and kept in the value "directory".
    QString absoluteFileName();
};

} // namespace Tavlo

#endif // CREATEDESKTOPENTRYOPERATION_H
