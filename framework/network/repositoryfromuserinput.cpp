/*
 * Turns typed text into a repository whose URL carries no login. repositoryUrlFromUserInput()
 * resolves the text against the current directory and splits off user and password, which
 * fromUserInput() then sets on the Repository separately.
 */
#include "repositoryfromuserinput.h"

#include "filedownloaderfactory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "repository.h"

namespace Tavlo {

UserInputRepositoryUrl repositoryUrlFromUserInput(const QString &text)
{
    UserInputRepositoryUrl result;
    result.url = QUrl::fromUserInput(text, QDir::currentPath());
    // Applies only when both hold: no downloader supports the scheme, and the text names an
    // existing file or folder.
    if (!LumoUpdater::FileDownloaderFactory::supportedSchemes().contains(result.url.scheme())
            && QFileInfo::exists(result.url.toString())) {
        result.url = QUrl(QLatin1String("file:///") + result.url.toString());
    }

    // Has to come before the two setters below, which erase both values from the URL.
    result.username = result.url.userName(QUrl::FullyDecoded);
    result.password = result.url.password(QUrl::FullyDecoded);
    result.url.setUserName(QString(), QUrl::DecodedMode);
    result.url.setPassword(QString(), QUrl::DecodedMode);
    return result;
}

Repository Repository::fromUserInput(const QString &text, bool compressed)
{
    const UserInputRepositoryUrl input = repositoryUrlFromUserInput(text);
    Repository repository(input.url, false, compressed);
    repository.setUsername(input.username);
    repository.setPassword(input.password);
    return repository;
}

} // namespace Tavlo
