#include "remotefileenginehandler.h"

#include "remoteclient.h"

#include <QtCore/QRegularExpression>

namespace Tavlo {

bool RemoteFileEngineHandler::isForwardable(const QString &fileName)
{
    static const QRegularExpression urlLike(QLatin1String("^[a-z0-9]*://.*$"));
    return !fileName.isEmpty() && !fileName.startsWith(QLatin1Char(':'))
        && !urlLike.match(fileName).hasMatch();
}

QAbstractFileEngine *RemoteFileEngineHandler::create(const QString &fileName) const
{
    if (!RemoteClient::instance().isActive())
        return nullptr;
    if (!isForwardable(fileName))
        return nullptr;
    // The remote file engine comes with the elevated-rights server; until
    // then Qt's own engine serves every name with the process's own rights.
    return nullptr;
}

} // namespace Tavlo
