#ifndef LICENSEOPERATION_H
#define LICENSEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Writes a component's licence texts (value "licenses": file name to text)
// into <TargetDir>/Licenses/<component> and removes them again on undo.
// Installations made before kept every licence directly in Licenses; undo
// still reads that layout and leaves a file that another installed
// component names.
class LicenseOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::LicenseOperation)

public:
    explicit LicenseOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

private:
    bool namedByAnotherInstalledComponent(const QString &dir, const QString &fileName) const;
};

} // namespace Tavlo

#endif // LICENSEOPERATION_H
