/*
 * Puts archive entries on disk in two steps. place() checks the stored path, claims it and opens
 * the parent folder; write() then creates a file, link or pipe relative to that folder's
 * descriptor, so the path is not walked again. Both share the members that describe the entry
 * placed last, which means write() must follow the place() of the same entry. Modes and times of
 * folders are only collected on the way, and finish() applies them after the last entry.
 */
#include "entryplacement.h"

#include "errors.h"
#include "fileguard.h"
#include "libarchivearchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

// Two spellings of the target are kept: dirPath for the paths handed back to the caller,
// canonicalRoot for what is compared, claimed and opened.
EntryPlacement::EntryPlacement(const QString &dirPath, const QString &canonicalRoot)
    : m_dirPath(dirPath)
    , m_target(canonicalRoot, dirPath)
{
}

void EntryPlacement::setProtectedPaths(const QStringList &paths)
{
    m_protected.clear();
    for (const QString &path : paths) {
        // An empty path would match every absolute one in checkProtected(), which appends a slash
        // before it compares beginnings.
        if (!path.isEmpty())
            m_protected.append(QDir::cleanPath(path));
    }
}

QString EntryPlacement::errnoText(int code) const
{
    return QString::fromLocal8Bit(strerror(code));
}

void EntryPlacement::checkProtected(const QStringList &elements) const
{
    if (m_protected.isEmpty())
        return;
    const QString path = elements.isEmpty() ? m_target.root()
                                            : m_target.root() + QLatin1Char('/') + elements.join(QLatin1Char('/'));
    for (const QString &protectedPath : m_protected) {
        // The slash keeps the match to whole elements: protecting /opt/app/bin refuses
        // /opt/app/bin/x but not /opt/app/binary. The folder /opt/app, which merely contains the
        // protected path, passes too.
        if (path == protectedPath || path.startsWith(protectedPath + QLatin1Char('/'))) {
            throw Error(LibArchiveArchive::tr("The entry would replace \"%1\", a file of the "
                "installation itself.").arg(QDir::toNativeSeparators(protectedPath)));
        }
    }
}

QString EntryPlacement::place(archive_entry *entry)
{
    const QString storedPath = ArchiveEntryPaths::pathname(entry);
    m_targetPath = m_dirPath + QLatin1Char('/') + storedPath;
    m_placedPath = m_targetPath;
    // Clears what the previous entry left, as write() decides by it: an empty m_leaf means nothing
    // to create, a filled m_linkLeaf means a hard link.
    m_parent = TargetDirectory::Handle();
    m_linkParent = TargetDirectory::Handle();
    m_leaf.clear();
    m_linkLeaf.clear();
    try {
        m_elements = TargetDirectory::splitRelative(storedPath);
        if (m_elements.isEmpty()) {
            if (archive_entry_filetype(entry) != AE_IFDIR)
                throw Error(LibArchiveArchive::tr("The entry has no name."));
            // The entry is the target directory itself. m_leaf stays empty, so write() returns
            // early and the target keeps the mode and times it has.
            m_diskPath = m_target.root();
            return m_targetPath;
        }
        // A hard link claims as Entry whatever file type its header gives, since write() links it
        // before it looks at the type.
        const bool plain = archive_entry_hardlink(entry) == nullptr;
        PlacementClaims::Kind kind = PlacementClaims::Kind::Entry;
        if (plain && archive_entry_filetype(entry) == AE_IFDIR)
            kind = PlacementClaims::Kind::Folder;
        else if (plain && archive_entry_filetype(entry) == AE_IFLNK)
            kind = PlacementClaims::Kind::Link;
        // As named, before any folder is made for it; then as resolved.
        checkProtected(m_elements);
        const QString refusal = claim(m_target.root() + QLatin1Char('/') + m_elements.join(QLatin1Char('/')),
                                      kind, QStringList());
        if (!refusal.isEmpty()) {
            // That the link leads outside says more; nothing is made for it.
            try {
                m_target.openDirectory(m_elements.mid(0, m_elements.size() - 1), false);
            } catch (const Error &error) {
                if (error.message() == m_target.outsideText())
                    throw;
            }
            throw Error(refusal);
        }
        QStringList links;
        m_parent = m_target.openDirectory(m_elements.mid(0, m_elements.size() - 1), true, &links);
        m_leaf = QFile::encodeName(m_elements.constLast());
        // elements() is the parent after its links: where lib points to lib64, lib/a.so becomes
        // lib64/a.so, which can be protected although the stored name was not.
        QStringList resolved = m_parent.elements() + QStringList(m_elements.constLast());
        checkProtected(resolved);
        if (kind == PlacementClaims::Kind::Folder) {
            // A link already standing there is followed, so it must stay inside.
            resolved = m_target.openDirectory(resolved, true, &links).elements();
            checkProtected(resolved);
            m_directoryElements = resolved;
        }
        m_diskPath = m_target.root() + QLatin1Char('/') + resolved.join(QLatin1Char('/'));
        const QString resolvedRefusal = claim(m_diskPath, kind, links);
        if (!resolvedRefusal.isEmpty())
            throw Error(resolvedRefusal);
        // Recorded where it really is: a removal finds it there also once
        // the link it was written through is gone.
        if (resolved != m_elements)
            m_placedPath = m_dirPath + QLatin1Char('/') + resolved.join(QLatin1Char('/'));

        const QString storedLink = ArchiveEntryPaths::hardlink(entry);
        if (!storedLink.isEmpty()) {
            const QStringList link = TargetDirectory::splitRelative(storedLink);
            if (link.isEmpty())
                throw Error(LibArchiveArchive::tr("The entry links to no name."));
            // The parent of the link's source must exist already; no folder is made for it.
            m_linkParent = m_target.openDirectory(link.mid(0, link.size() - 1), false);
            m_linkLeaf = QFile::encodeName(link.constLast());
            // A hard link shares its contents with the source, so a later write through the new
            // name would reach the protected file.
            checkProtected(m_linkParent.elements() + QStringList(link.constLast()));
        }
    } catch (const Error &error) {
        m_parent = TargetDirectory::Handle();
        throw Error(LibArchiveArchive::tr("Cannot write entry \"%1\" to disk: %2")
            .arg(m_targetPath, error.message()));
    }
    return m_placedPath;
}

QString EntryPlacement::claim(const QString &path, PlacementClaims::Kind kind, const QStringList &links)
{
    if (!m_claims)
        return QString();
    QStringList passed;
    for (const QString &link : links)
        passed.append(m_target.root() + QLatin1Char('/') + link);
    QString linkPath;
    const QString other = m_claims->claim(path, m_owner, kind, passed, &linkPath);
    return other.isEmpty() ? QString() : placedByText(linkPath, other);
}

QString EntryPlacement::placedByText(const QString &path, const QString &owner)
{
    return LibArchiveArchive::tr("The entry would replace \"%1\", which the component "
        "\"%2\" has placed in this run.").arg(QDir::toNativeSeparators(path), owner);
}

// Removes the name itself: a symbolic link goes, not what it points to. A folder goes only when
// empty, otherwise unlinkat() fails and the entry with it. A name that is missing, or vanishes
// between the two calls, counts as removed.
void EntryPlacement::removeExisting()
{
    struct stat status;
    if (::fstatat(m_parent.fd(), m_leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        throw Error(errnoText(errno));
    }
    const int flags = S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(m_parent.fd(), m_leaf.constData(), flags) != 0 && errno != ENOENT)
        throw Error(LibArchiveArchive::tr("Cannot replace the existing entry: %1").arg(errnoText(errno)));
}

void EntryPlacement::setMoveAside(const QString &suffix,
    const std::function<void(const QString &, const QString &)> &movedAside)
{
    m_moveAsideSuffix = QFile::encodeName(suffix);
    m_movedAside = movedAside;
}

// True when the place is free afterwards, also when nothing stood there. On false, errno still
// holds the cause, from which the caller builds its message.
bool EntryPlacement::moveExistingAside()
{
    struct stat status;
    if (::fstatat(m_parent.fd(), m_leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    const QByteArray base = m_leaf + m_moveAsideSuffix;
    QByteArray name = base;
    for (int i = 0;; ++i) {
        // Never over another file: an earlier backup or the user's own.
        int renamed = ::renameat2(m_parent.fd(), m_leaf.constData(), m_parent.fd(),
                                  name.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // A file system without the flag: checked, then renamed.
            if (::fstatat(m_parent.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else if (errno == ENOENT)
                renamed = ::renameat(m_parent.fd(), m_leaf.constData(), m_parent.fd(), name.constData());
        }
        if (renamed == 0)
            break;
        // Judges the errno of whichever call came last. A taken name, also one the fallback found
        // and marked EEXIST by hand, leads on to the next number; anything else ends the attempt.
        if (errno != EEXIST)
            return false;
        // Built from base each time, so x.bak.0 is followed by x.bak.1 and not by x.bak.0.1.
        name = base + '.' + QByteArray::number(i);
    }
    if (m_movedAside) {
        // Only the ending in use, such as .bak.0, is cut off and put behind m_placedPath, so the
        // callback gets both paths in the caller's spelling.
        const QString suffix = QFile::decodeName(name.mid(m_leaf.size()));
        m_movedAside(m_placedPath, m_placedPath + suffix);
    }
    return true;
}

void EntryPlacement::setClaims(PlacementClaims *claims, const QString &owner)
{
    m_claims = owner.isEmpty() ? nullptr : claims;
    m_owner = owner;
}

void EntryPlacement::clearPlace()
{
    if (!m_claims) {
        clearUnclaimedPlace();
        return;
    }
    // Checked and cleared under one lock: no other component's entry can be
    // claimed at the place in between.
    const QString other = m_claims->clearUnlessClaimed(m_diskPath, m_owner, [this] {
        clearUnclaimedPlace();
    });
    if (!other.isEmpty())
        throw Error(placedByText(m_diskPath, other));
}

void EntryPlacement::clearUnclaimedPlace()
{
    if (!m_moveAsideSuffix.isEmpty() && !m_writtenPaths.contains(m_diskPath)) {
        // Recorded also when nothing stood there to move. A second entry of the same name then
        // finds its predecessor known as written here and removes it instead of keeping it as a
        // backup.
        m_writtenPaths.insert(m_diskPath);
        if (!moveExistingAside()) {
            throw Error(LibArchiveArchive::tr("Cannot move the existing entry aside: %1")
                .arg(errnoText(errno)));
        }
        return;
    }
    removeExisting();
}

// Writes the data under a mode of 0600 and sets the entry's permissions after it, without the
// setuid, setgid and sticky bits.
void EntryPlacement::writeRegularFile(archive *reader, archive_entry *entry)
{
    clearPlace();
    // O_EXCL makes the call fail unless it creates the file, so data never goes into an existing
    // file or through a link put there meanwhile.
    int fd = ::openat(m_parent.fd(), m_leaf.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Another extraction put something there after the removal.
        removeExisting();
        fd = ::openat(m_parent.fd(), m_leaf.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        throw Error(LibArchiveArchive::tr("Cannot create file: %1").arg(errnoText(errno)));
    TargetDirectory::Handle file(fd, QStringList());

    // The highest position written so far. Blocks bring their own offsets and a gap between two is
    // left unwritten, so a sparse file stays sparse, but its full size has to be set afterwards.
    la_int64_t end = 0;
    for (;;) {
        const void *data = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &data, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            throw Error(LibArchiveArchive::errorStringWithCode(reader));
        // m_written counts the data of all entries so far, not of this file alone, and a limit of
        // 0 means none. The second test catches a sum that wraps around. The check comes before
        // the write: with a limit of 1000 and 900 written, a block of 200 is refused whole.
        if (m_maximumSize > 0 && (m_written + size > m_maximumSize || m_written + size < m_written)) {
            throw Error(LibArchiveArchive::tr("The archive holds more data than its package "
                "declares: extraction stopped after %1 bytes.").arg(m_written));
        }
        m_written += size;
        const char *bytes = static_cast<const char *>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t count = ::pwrite(file.fd(), bytes + done, size - done,
                                           off_t(offset) + off_t(done));
            if (count < 0 && errno == EINTR)
                continue;
            // pwrite() may take part of a block, hence the loop; a count of 0 would repeat it for
            // ever and is reported as EIO.
            if (count <= 0)
                throw Error(LibArchiveArchive::tr("Write failed: %1").arg(errnoText(count < 0 ? errno : EIO)));
            done += size_t(count);
        }
        end = qMax(end, offset + la_int64_t(size));
    }
    // A sparse file may end in a hole.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > end) {
        if (::ftruncate(file.fd(), off_t(archive_entry_size(entry))) != 0)
            throw Error(LibArchiveArchive::tr("Write failed: %1").arg(errnoText(errno)));
    }
    ::fchmod(file.fd(), archive_entry_perm(entry) & 0777);
    // Times follow the last change of the contents, which would renew them. times[0] is the access
    // time and borrows the modification time when the archive stores none.
    if (archive_entry_mtime_is_set(entry)) {
        struct timespec times[2];
        times[1].tv_sec = archive_entry_mtime(entry);
        times[1].tv_nsec = archive_entry_mtime_nsec(entry);
        times[0] = times[1];
        if (archive_entry_atime_is_set(entry)) {
            times[0].tv_sec = archive_entry_atime(entry);
            times[0].tv_nsec = archive_entry_atime_nsec(entry);
        }
        ::futimens(file.fd(), times);
    }
    // A full volume may show only now.
    if (::close(file.release()) != 0)
        throw Error(LibArchiveArchive::tr("Write failed: %1").arg(errnoText(errno)));
}

void EntryPlacement::write(archive *reader, archive_entry *entry)
{
    const FileGuardLocker locker(m_diskPath, FileGuard::globalObject());
    try {
        if (m_leaf.isEmpty())
            return;
        if (!m_linkLeaf.isEmpty()) {
            clearPlace();
            // With flags of 0, linkat() links a symbolic link itself and not the file it points
            // to.
            if (::linkat(m_linkParent.fd(), m_linkLeaf.constData(), m_parent.fd(),
                         m_leaf.constData(), 0) != 0) {
                throw Error(LibArchiveArchive::tr("Cannot create hard link: %1").arg(errnoText(errno)));
            }
            return;
        }
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            writeRegularFile(reader, entry);
            break;
        case AE_IFDIR: {
            // place() has made the folder already. Its mode and times wait for finish(): a folder
            // without write rights would refuse the entries still to come, and each new entry
            // would renew its modification time. Unlike for files, the sticky bit is kept.
            DirectoryMetadata metadata;
            metadata.elements = m_directoryElements;
            metadata.mode = mode_t(archive_entry_perm(entry) & 01777);
            if (archive_entry_mtime_is_set(entry)) {
                metadata.hasTime = true;
                metadata.times[1].tv_sec = archive_entry_mtime(entry);
                metadata.times[1].tv_nsec = archive_entry_mtime_nsec(entry);
                metadata.times[0] = metadata.times[1];
            }
            m_directories.append(metadata);
            break;
        }
        case AE_IFLNK: {
            clearPlace();
            const QByteArray target = QFile::encodeName(
                ArchiveEntryPaths::symlink(entry));
            // An empty target never reaches symlinkat(), so errno would be a leftover of some
            // earlier call; ENOENT is reported in its place.
            if (target.isEmpty() || ::symlinkat(target.constData(), m_parent.fd(), m_leaf.constData()) != 0)
                throw Error(LibArchiveArchive::tr("Cannot create symbolic link: %1").arg(errnoText(target.isEmpty() ? ENOENT : errno)));
            if (archive_entry_mtime_is_set(entry)) {
                struct timespec times[2];
                times[1].tv_sec = archive_entry_mtime(entry);
                times[1].tv_nsec = archive_entry_mtime_nsec(entry);
                times[0] = times[1];
                ::utimensat(m_parent.fd(), m_leaf.constData(), times, AT_SYMLINK_NOFOLLOW);
            }
            break;
        }
        case AE_IFIFO:
            clearPlace();
            if (::mkfifoat(m_parent.fd(), m_leaf.constData(), archive_entry_perm(entry) & 0777) != 0)
                throw Error(errnoText(errno));
            break;
        default:
            // Device nodes and sockets have no place in an installation.
            throw Error(LibArchiveArchive::tr("Entries of this type are not extracted."));
        }
    } catch (const Error &error) {
        throw Error(LibArchiveArchive::tr("Cannot write entry \"%1\" to disk: %2")
            .arg(m_targetPath, error.message()));
    }
}

// Goes backwards through the order in which the folders came. For a, then a/b, the inner one is
// adjusted first; the other way round, a mode of 0 on a could keep a/b from being opened.
void EntryPlacement::finish()
{
    // Deepest first, so that a directory without write rights is closed last.
    for (auto it = m_directories.crbegin(); it != m_directories.crend(); ++it) {
        // Tried one by one, so that a folder that cannot be opened does not keep the others from
        // their mode and times.
        try {
            const TargetDirectory::Handle directory = m_target.openDirectory(it->elements, false);
            ::fchmod(directory.fd(), it->mode);
            if (it->hasTime)
                ::futimens(directory.fd(), it->times);
        } catch (const Error &) {
            // Gone or replaced since: nothing of ours to adjust.
        }
    }
    m_directories.clear();
}

} // namespace Tavlo
