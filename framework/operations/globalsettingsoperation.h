#ifndef GLOBALSETTINGSOPERATION_H
#define GLOBALSETTINGSOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

class QSettingsWrapper;

// Writes one value into a product's settings ([scope,] organization,
// application, key, value) or a settings file (file, key, value); undo puts
// the old value back unless the key was changed meanwhile.
class GlobalSettingsOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::GlobalSettingsOperation)

public:
    explicit GlobalSettingsOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    // The settings are the user's own: written by this process even while
    // the elevated-rights server runs. Not an argument, so no script sets it.
    void setLocalOnly(bool localOnly) { m_localOnly = localOnly; }
    bool isLocalOnly() const { return m_localOnly; }

private:
    // The settings that the perform arguments name, or null with the
    // argument-count error; the caller owns them.
    QSettingsWrapper *setup(QString *key, QString *value);

    bool m_localOnly = false;
};

} // namespace Tavlo

#endif // GLOBALSETTINGSOPERATION_H
