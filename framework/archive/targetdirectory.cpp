/*
 * Resolves paths below an extraction target in user space, opening one directory at a time with
 * openat() and expanding links by hand. The constructor opens the root, and each openDirectory()
 * call starts from that descriptor, keeps a stack of the directories it passed and returns a
 * Handle with a descriptor of its own. Failures are thrown as Error, with the system's text where
 * errno tells the reason. Handles close their descriptor when they go, so a walk that throws half
 * way leaves none open.
 */
#include "targetdirectory.h"

#include "errors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Tavlo {

namespace {

// As many links as the kernel follows in one lookup.
const int MaxLinksFollowed = 40;

QString tr(const char *text)
{
    return QCoreApplication::translate("TargetDirectory", text);
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}

// With O_NOFOLLOW a link as the last element fails instead of being followed, and name is always a
// single element here. The caller reads errno afterwards, so nothing may come between that could
// change it.
int openBelow(int dirFd, const QByteArray &name)
{
    int fd;
    do {
        fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QByteArray readLink(int dirFd, const QByteArray &name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlinkat(dirFd, name.constData(), target.data(), size_t(target.size()));
    if (size < 0)
        return QByteArray();
    // readlinkat() writes no terminating zero, so the returned size alone marks the end. A failure
    // gives an empty array, which openDirectory() reports as ENOENT.
    target.truncate(qsizetype(size));
    return target;
}

} // namespace

// -- Handle

TargetDirectory::Handle::Handle(int fd, const QStringList &elements)
    : m_fd(fd)
    , m_elements(elements)
{
}

TargetDirectory::Handle::Handle(Handle &&other) noexcept
    : m_fd(other.m_fd)
    , m_elements(std::move(other.m_elements))
{
    // Without this both destructors would close the same number, which by then may belong to a
    // file opened elsewhere.
    other.m_fd = -1;
}

TargetDirectory::Handle &TargetDirectory::Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_elements = std::move(other.m_elements);
        other.m_fd = -1;
    }
    return *this;
}

TargetDirectory::Handle::~Handle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// -- TargetDirectory

TargetDirectory::TargetDirectory(const QString &canonicalRoot, const QString &displayPath)
    : m_root(QDir::cleanPath(canonicalRoot))
    , m_displayPath(displayPath)
{
    // An empty root leaves m_fd at -1 without a system call, which is why the message below
    // supplies ENOENT itself instead of reading errno.
    if (!m_root.isEmpty())
        m_fd = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        throw Error(tr("Cannot open target directory \"%1\": %2")
            .arg(QDir::toNativeSeparators(m_displayPath), errnoText(m_root.isEmpty() ? ENOENT : errno)));
    }
}

TargetDirectory::~TargetDirectory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TargetDirectory::outsideText() const
{
    return tr("The entry resolves to a path outside of \"%1\".")
        .arg(QDir::toNativeSeparators(m_displayPath));
}

QStringList TargetDirectory::splitRelative(const QString &path)
{
    // A leading slash counts for nothing: every name is below the target.
    QStringList elements;
    // "/a//./b" gives a, b. An empty path, "/" or "." gives no elements and so names the target
    // itself.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            throw Error(tr("Path contains '..'"));
        elements.append(part);
    }
    return elements;
}

TargetDirectory::Handle TargetDirectory::openDirectory(const QStringList &elements,
                                                       bool create, QStringList *links) const
{
    // The descriptors of the walk so far; ".." goes back along it, which is
    // where the kernel would go, since links are expanded into elements.
    std::vector<Handle> walk;
    QStringList resolved;
    const auto current = [&] { return walk.empty() ? m_fd : walk.back().fd(); };
    const auto restart = [&] {
        walk.clear();
        resolved.clear();
    };

    // A queue of names still to open. Link texts are put in front of it, so with a -> c/d the
    // elements a, b become c, d, b and the resolved path ends as c/d/b.
    QStringList pending = elements;
    int followed = 0;
    while (!pending.isEmpty()) {
        const QString element = pending.takeFirst();
        if (element.isEmpty() || element == QLatin1String("."))
            continue;
        if (element == QLatin1String("..")) {
            // An empty stack means the walk stands at the target, so one more ".." would leave it.
            // For a link a/b -> ../e the walk drops a, opens e and stays inside.
            if (walk.empty())
                throw Error(outsideText());
            walk.pop_back();
            resolved.removeLast();
            continue;
        }

        const QByteArray name = QFile::encodeName(element);
        int fd = openBelow(current(), name);
        if (fd < 0 && errno == ENOENT && create) {
            // Another extraction may create it at the same time.
            if (::mkdirat(current(), name.constData(), 0755) != 0 && errno != EEXIST) {
                throw Error(tr("Cannot create directory \"%1\": %2")
                    .arg(element, errnoText(errno)));
            }
            // Opened again by name, not assumed to be the directory just made: if a link was put
            // there in the meantime, this fails like any other link and takes the branch below.
            fd = openBelow(current(), name);
        }
        // Which of the two codes a link produces under O_DIRECTORY with O_NOFOLLOW depends on the
        // system, and a plain file gives ENOTDIR too. Only fstatat() without following tells them
        // apart.
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat status;
            if (::fstatat(current(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode)) {
                // Counted over the whole walk, so links that point at each other end here: 40 are
                // followed and the next one throws.
                if (++followed > MaxLinksFollowed)
                    throw Error(errnoText(ELOOP));
                if (links)
                    links->append((resolved + QStringList(element)).join(QLatin1Char('/')));
                const QString target = QFile::decodeName(readLink(current(), name));
                if (target.isEmpty())
                    throw Error(errnoText(ENOENT));
                QStringList expanded;
                if (target.startsWith(QLatin1Char('/'))) {
                    // An absolute link counts only where it names the target itself.
                    const QString clean = QDir::cleanPath(target);
                    if (clean != m_root && !clean.startsWith(m_root + QLatin1Char('/')))
                        throw Error(outsideText());
                    // The text starts at the root again, so the directories passed so far no
                    // longer count. With the root /opt/app, a link to /opt/app/lib/x leaves lib, x
                    // to open, while /opt/application/x was refused above because the prefix is
                    // compared with its slash.
                    restart();
                    expanded = clean.mid(m_root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
                } else {
                    expanded = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
                }
                pending = expanded + pending;
                continue;
            }
            // Not a link, or no longer one: reported as "not a directory", whichever code the open
            // gave.
            errno = ENOTDIR;
        }
        if (fd < 0)
            throw Error(tr("Cannot open directory \"%1\": %2").arg(element, errnoText(errno)));
        walk.emplace_back(fd, QStringList());
        resolved.append(element);
    }

    // The walk closes its descriptors on return, and with no elements current() is m_fd, which
    // this object keeps. The caller therefore gets a duplicate to own.
    const int fd = ::fcntl(current(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw Error(errnoText(errno));
    return Handle(fd, resolved);
}

} // namespace Tavlo
