#include "registryjournal.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace LumoUpdater {

namespace {

const QByteArray &entryEnd()
{
    static const QByteArray end = "</Package>\n";
    return end;
}

// A process kill cannot lose what was written before it, only a machine's
// fall can: the journal is synced now and then, not on every append, so
// that an append costs no disk flush of its own.
constexpr qint64 SyncIntervalMs = 250;

} // namespace

RegistryJournal::RegistryJournal(const QString &fileName)
    : m_fileName(fileName)
{
}

RegistryJournal::~RegistryJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegistryJournal::fail(const char *what)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void RegistryJournal::rebase()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    remove(m_fileName);
    m_based = true;
    m_entries = false;
}

bool RegistryJournal::append(const QByteArray &entries)
{
    m_error.clear();
    if (!m_based)
        return false;
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_fileName);
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0)
            return fail("open");
        m_sinceSync.start();
    }
    qsizetype offset = 0;
    while (offset < entries.size()) {
        const ssize_t written = ::write(m_fd, entries.constData() + offset, size_t(entries.size() - offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            // What was cut short is dropped by the reader; the next
            // appends would follow it, so the journal ends here.
            fail("write");
            ::close(m_fd);
            m_fd = -1;
            m_based = false;
            return false;
        }
        offset += written;
    }
    m_entries = true;
    if (m_sinceSync.elapsed() >= SyncIntervalMs) {
        ::fdatasync(m_fd);
        m_sinceSync.restart();
    }
    return true;
}

QByteArray RegistryJournal::readEntries(const QString &fileName)
{
    if (fileName.isEmpty())
        return QByteArray();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.lastIndexOf(entryEnd());
    if (end < 0)
        return QByteArray();
    bytes.truncate(end + entryEnd().size());
    return bytes;
}

void RegistryJournal::remove(const QString &fileName)
{
    if (!fileName.isEmpty())
        ::unlink(QFile::encodeName(fileName).constData());
}

} // namespace LumoUpdater
