#ifndef TAVLO_COMMITTEDFILE_H
#define TAVLO_COMMITTEDFILE_H

#include <QtCore/QFileDevice>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class CommittedFilePrivate;

// A file written whole beside its target and then put in its place, so a
// failed or short write leaves the old file. Qt's save file makes its
// temporary with Qt's own engine; while a route is active (elevated rights)
// the temporary is a plain file that the route's engine serves, and the
// route puts it in place.
class CommittedFile
{
    Q_DISABLE_COPY(CommittedFile)
    Q_DECLARE_PRIVATE(CommittedFile)

public:
    // Set by the layer that serves files with other rights.
    class Route
    {
    public:
        virtual ~Route() = default;
        virtual bool isActive() const = 0;
        // Renames from over to, replacing to.
        virtual bool replace(const QString &from, const QString &to, QString *error) = 0;
    };
    // Process-wide; the route must outlive its registration.
    static void setRoute(Route *route);
    static Route *route();
    // Renames from over to, through the route while it is active.
    static bool replace(const QString &from, const QString &to, QString *error);
    // Writes bytes as the whole new content of fileName, unbuffered; on a
    // failure or a short write the old file stays and error says why.
    static bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error);

    explicit CommittedFile(const QString &fileName);
    // Without commit() the temporary is removed and the target kept.
    ~CommittedFile();

    // Where no file can be made beside the target, the target itself is
    // written.
    void setDirectWriteFallback(bool enabled);
    bool open(QIODevice::OpenMode mode);
    QFileDevice *device() const;
    bool setPermissions(QFileDevice::Permissions permissions);
    bool commit();
    void cancelWriting();
    QString fileName() const;
    QString errorString() const;

private:
    QScopedPointer<CommittedFilePrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_COMMITTEDFILE_H
