#ifndef TAVLO_REPOSITORYFROMUSERINPUT_H
#define TAVLO_REPOSITORYFROMUSERINPUT_H

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Tavlo {

// A repository location as the user typed it, with the credentials taken out
// of the URL.
struct UserInputRepositoryUrl
{
    QUrl url;
    QString username;
    QString password;
};

UserInputRepositoryUrl repositoryUrlFromUserInput(const QString &text);

} // namespace Tavlo

#endif // TAVLO_REPOSITORYFROMUSERINPUT_H
