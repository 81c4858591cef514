/*
 * Moves the process into its own mount namespace the first time an object is constructed, then
 * mounts a tmpfs there for each object. An empty m_whyNot means mounted; otherwise it holds the
 * reason.
 */
#include "privatetmpfs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Once a process: every later mount is private to it already.
QString privateNamespace()
{
    static const QString whyNot = [] {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a tmpfs needs root");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no private mount namespace: %1").arg(qt_error_string(errno));
        // A new namespace may inherit shared propagation, which would carry later mounts back to
        // the host.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return QStringLiteral("cannot make the mounts private (is / a mount point?): %1")
                .arg(qt_error_string(errno));
        }
        return QString();
    }();
    return whyNot;
}

} // namespace

PrivateTmpfs::PrivateTmpfs(const QString &point, const QString &size)
    : m_point(point)
    , m_whyNot(privateNamespace())
{
    if (!m_whyNot.isEmpty())
        return;
    QDir().mkpath(point);
    const QByteArray options = QByteArrayLiteral("size=") + size.toLatin1();
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, options.constData()) != 0)
        m_whyNot = QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno));
}

PrivateTmpfs::~PrivateTmpfs()
{
    // After a failed mount nothing is unmounted, as whatever lies at the point is not this
    // object's.
    if (isMounted())
        ::umount(QFile::encodeName(m_point).constData());
}
