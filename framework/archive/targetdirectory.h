#ifndef TAVLO_TARGETDIRECTORY_H
#define TAVLO_TARGETDIRECTORY_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// A directory descriptor of an extraction target through which every path is
// opened one element at a time, each element with O_NOFOLLOW relative to the
// descriptor of the one before. A link on the way is followed only as far as
// its text keeps the walk below the target, so that what is checked is what
// is opened: another thread that puts a link in place between two entries
// cannot redirect a write outside.
class TargetDirectory
{
    Q_DISABLE_COPY(TargetDirectory)

public:
    // An open descriptor of a directory below the target, with the path it
    // resolved to, relative to the target.
    class Handle
    {
        Q_DISABLE_COPY(Handle)

    public:
        Handle() = default;
        Handle(int fd, const QStringList &elements);
        Handle(Handle &&other) noexcept;
        Handle &operator=(Handle &&other) noexcept;
        ~Handle();

        int fd() const { return m_fd; }
        // Hands the descriptor over, for a close whose error counts.
        int release()
        {
            const int fd = m_fd;
            m_fd = -1;
            return fd;
        }
        // Where the walk ended, below the target, after links.
        QStringList elements() const { return m_elements; }

    private:
        int m_fd = -1;
        QStringList m_elements;
    };

    // Throws Tavlo::Error when the target cannot be opened as a directory.
    // Messages name the target as displayPath.
    TargetDirectory(const QString &canonicalRoot, const QString &displayPath);
    ~TargetDirectory();

    QString root() const { return m_root; }

    // Opens the directory that the relative elements name, creating missing
    // ones when asked. Throws Tavlo::Error for a path that leaves the target
    // or cannot be opened. The links followed on the way are added to links,
    // as paths relative to the target, when it is given.
    Handle openDirectory(const QStringList &elements, bool create, QStringList *links = nullptr) const;

    // The path as elements below the target; throws for "..".
    static QStringList splitRelative(const QString &path);

    QString outsideText() const;

private:
    QString m_root;
    QString m_displayPath;
    int m_fd = -1;
};

} // namespace Tavlo

#endif // TAVLO_TARGETDIRECTORY_H
