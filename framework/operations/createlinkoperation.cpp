#include "createlinkoperation.h"

#include "link.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Tavlo {

CreateLinkOperation::CreateLinkOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QLatin1String("CreateLink"));
}

void CreateLinkOperation::backup()
{
}

bool CreateLinkOperation::performOperation()
{
    if (!checkArgumentCount(2))
        return false;

    const QStringList args = arguments();
    const QString &linkPath = args.at(0);
    const QString &targetPath = args.at(1);
    if (!Link::create(linkPath, targetPath).exists()) {
        setError(UserDefinedError);
        setErrorString(tr("Cannot create link from \"%1\" to \"%2\".")
            .arg(QDir::toNativeSeparators(linkPath), QDir::toNativeSeparators(targetPath)));
        return false;
    }
    return true;
}

bool CreateLinkOperation::undoOperation()
{
    // A stored operation may be short of arguments; never guess the link.
    if (!checkArgumentCount(2))
        return false;

    const QStringList args = arguments();
    const QString &linkPath = args.at(0);
    const QString &targetPath = args.at(1);
    Link link(linkPath);
    if (!link.exists())
        return true;
    if (!link.remove()) {
        setError(UserDefinedError);
        setErrorString(tr("Cannot remove link from \"%1\" to \"%2\".")
            .arg(QDir::toNativeSeparators(linkPath), QDir::toNativeSeparators(targetPath)));
        return false;
    }
    const QFileInfo info(linkPath);
    return !info.exists() && !info.isSymLink();
}

bool CreateLinkOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
