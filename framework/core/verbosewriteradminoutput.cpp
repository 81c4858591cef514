#include "verbosewriteradminoutput.h"

#include "adminrights.h"
#include "packagemanagercore.h"

#include <QtCore/QFile>

namespace Tavlo {

bool VerboseWriterAdminOutput::write(const QString &fileName, QIODevice::OpenMode openMode,
                                     const QByteArray &data)
{
    bool gainedAdminRights = false;
    if (!AdminRights::isClientActive()) {
        m_core->gainAdminRights();
        gainedAdminRights = true;
    }

    // While the client is active, file access goes through the server.
    QFile output(fileName);
    const bool opened = output.open(openMode);
    if (opened) {
        output.write(data);
        output.close();
    }

    if (gainedAdminRights)
        m_core->dropAdminRights();
    return opened;
}

} // namespace Tavlo
