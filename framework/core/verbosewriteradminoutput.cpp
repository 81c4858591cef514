#include "verbosewriteradminoutput.h"

#include "adminrights.h"
#include "globals.h"
#include "packagemanagercore.h"
#include "remotefileengine.h"

namespace Tavlo {

bool VerboseWriterAdminOutput::write(const QString &fileName, QIODevice::OpenMode openMode,
                                     const QByteArray &data)
{
    bool gainedAdminRights = false;
    if (!AdminRights::isClientActive()) {
        m_core->gainAdminRights();
        gainedAdminRights = true;
    }

    // The server's engine writes where the process itself may not.
    RemoteFileEngine output;
    output.setFileName(fileName);
    const bool opened = output.open(openMode, std::nullopt);
    if (opened) {
        const qint64 written = output.write(data.constData(), data.size());
        if (written != data.size()) {
            qCWarning(lcInstallerInstallLog).noquote() << "Cannot write the installation log:"
                << (written < 0 ? output.errorString()
                                : QStringLiteral("%1 of %2 bytes written").arg(written).arg(data.size()));
        }
        output.close();
    }

    if (gainedAdminRights)
        m_core->dropAdminRights();
    return opened;
}

} // namespace Tavlo
