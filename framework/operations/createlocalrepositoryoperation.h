#ifndef TAVLO_CREATELOCALREPOSITORYOPERATION_H
#define TAVLO_CREATELOCALREPOSITORYOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

class AutoHelper;

// "CreateLocalRepository": turns an offline installer (argument 1) into a
// repository in a directory (argument 2) that maintenance runs can read: the
// installer's metadata, a meta archive per component and the component's
// archives out of the binary content. "local-repo" holds the directory.
class CreateLocalRepositoryOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT
    Q_DISABLE_COPY(CreateLocalRepositoryOperation)

public:
    explicit CreateLocalRepositoryOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    void emitFullProgress();

Q_SIGNALS:
    void outputTextChanged(const QString &progress);
    void progressChanged(double progress);

private:
    bool build(AutoHelper *helper, const QString &installerFile, const QString &repoPath);
};

} // namespace Tavlo

#endif // TAVLO_CREATELOCALREPOSITORYOPERATION_H
