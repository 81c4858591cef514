#ifndef TAVLO_TESTS_ARCHIVEFIXTURE_H
#define TAVLO_TESTS_ARCHIVEFIXTURE_H

#include "fixturefiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

// Writes test archives with libarchive, entry by entry, so that a test can
// make exactly the hostile layouts it needs.
namespace ArchiveFixture {

using ::writeFile;

struct Entry
{
    QByteArray path;
    QByteArray data;
    int type = AE_IFREG;
    QByteArray symlink;  // target of a symbolic link
    QByteArray hardlink; // target of a hard link
    int perm = 0644;

    static Entry file(const QByteArray &path, const QByteArray &data = QByteArray())
    { Entry e; e.path = path; e.data = data; return e; }
    static Entry directory(const QByteArray &path)
    { Entry e; e.path = path; e.type = AE_IFDIR; e.perm = 0755; return e; }
    static Entry link(const QByteArray &path, const QByteArray &target)
    { Entry e; e.path = path; e.type = AE_IFLNK; e.symlink = target; e.perm = 0777; return e; }
    static Entry hardLink(const QByteArray &path, const QByteArray &target)
    { Entry e; e.path = path; e.hardlink = target; return e; }
};

// format: "pax", "zip", "7zip"...; filter: "", "gzip", "bzip2", "xz".
// A bytesPerBlock of 512 leaves a tar without padding past its end marker.
inline bool write(const QString &fileName, const char *format, const char *filter,
                  const QList<Entry> &entries, int bytesPerBlock = -1)
{
    archive *a = archive_write_new();
    bool ok = archive_write_set_format_by_name(a, format) == ARCHIVE_OK
            && (!filter || !*filter || archive_write_add_filter_by_name(a, filter) == ARCHIVE_OK)
            && (bytesPerBlock < 0 || archive_write_set_bytes_per_block(a, bytesPerBlock) == ARCHIVE_OK)
            && archive_write_open_filename(a, QFile::encodeName(fileName).constData()) == ARCHIVE_OK;
    for (const Entry &e : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (!e.hardlink.isEmpty()) {
            archive_entry_set_hardlink(entry, e.hardlink.constData());
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, unsigned(e.type));
            archive_entry_set_perm(entry, mode_t(e.perm));
            if (e.type == AE_IFLNK)
                archive_entry_set_symlink(entry, e.symlink.constData());
            archive_entry_set_size(entry, e.type == AE_IFREG ? e.data.size() : 0);
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.type == AE_IFREG && e.hardlink.isEmpty() && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Compressible but not trivial content of the given size.
inline QByteArray content(int size, int seed = 0)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = 2463534242u + quint32(seed);
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        data[i] = char('a' + (state % 16));
    }
    return data;
}

// At most max bytes when max is not negative.
inline QByteArray readFile(const QString &path, qint64 max = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return max < 0 ? file.readAll() : file.read(max);
}

// Every path below dir, relative, sorted; links are listed, not followed.
inline QStringList treeOf(const QString &dir)
{
    QStringList paths;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(dir).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

// Fresh, canonical folders for the cases of a test, below one temporary folder.
class CaseFolders
{
public:
    bool isValid() const { return m_temp.isValid(); }
    QString path() const { return m_temp.path(); }

    QString fresh()
    {
        const QString path = QFileInfo(m_temp.path()).canonicalFilePath()
            + QStringLiteral("/case%1").arg(++m_counter);
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir m_temp;
    int m_counter = 0;
};

} // namespace ArchiveFixture

#endif // TAVLO_TESTS_ARCHIVEFIXTURE_H
