#ifndef WEXEL_FFILE_H
#define WEXEL_FFILE_H

#include <QtCore/QFile>

namespace Wexel {

// A file opened with the hook's own open-flag bits.
class FFile
{
public:
    enum OpenFlag {
        ReadOnly = 0x1,
        WriteOnly = 0x2,
        ReadWrite = 0x4,
        Text = 0x8,
        Append = 0x10,
        Truncate = 0x20
    };

    explicit FFile(const QString &name) : m_file(name) { }

    bool open(int flags) { return m_file.open(convertFlags(flags)); }
    bool exists() const { return m_file.exists(); }
    QFile &file() { return m_file; }

    // One access bit counts, read before write before read-write.
    static QIODevice::OpenMode convertFlags(int flags);

private:
    QFile m_file;
};

} // namespace Wexel

#endif // WEXEL_FFILE_H
