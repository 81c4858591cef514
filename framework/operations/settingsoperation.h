#ifndef SETTINGSOPERATION_H
#define SETTINGSOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Sets, removes, or adds to or removes from a list, one key of an INI file
// ("path", "method", "key", "value" arguments); undo reverses set and add and
// removes the file and its created directory once no key is left.
class SettingsOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::SettingsOperation)

public:
    explicit SettingsOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

private:
    bool checkArguments();
    QString replaced(const QString &text) const;
};

} // namespace Tavlo

#endif // SETTINGSOPERATION_H
