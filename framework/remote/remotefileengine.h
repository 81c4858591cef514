#ifndef TAVLO_REMOTEFILEENGINE_H
#define TAVLO_REMOTEFILEENGINE_H

#include "globals.h"
#include "remoteobject.h"

#include <QtCore/private/qabstractfileengine_p.h>
#include <QtCore/private/qfsfileengine_p.h>

namespace Tavlo {

// A file engine whose every operation runs on a twin engine in the
// elevated-rights server while the client is active, and on a local engine
// otherwise. The local engine always knows the name it was given last.
// An open file stays with the side that opened it until it is closed, as a
// descriptor outlives a change of rights: a change of the client's state
// neither breaks it nor sends its reads and writes to another file.
class RemoteFileEngine : public RemoteObject, public QAbstractFileEngine
{
    Q_DISABLE_COPY(RemoteFileEngine)

public:
    RemoteFileEngine();
    ~RemoteFileEngine() override;

    bool open(QIODevice::OpenMode openMode,
              std::optional<QFile::Permissions> permissions = std::nullopt) override;
    bool close() override;
    bool flush() override;
    bool syncToDisk() override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 offset) override;
    bool isSequential() const override;
    bool remove() override;
    bool copy(const QString &newName) override;
    bool rename(const QString &newName) override;
    bool renameOverwrite(const QString &newName) override;
    bool link(const QString &newName) override;
    bool mkdir(const QString &dirName, bool createParentDirectories,
               std::optional<QFile::Permissions> permissions = std::nullopt) const override;
    bool rmdir(const QString &dirName, bool recurseParentDirectories) const override;
    bool setSize(qint64 size) override;
    bool caseSensitive() const override;
    bool isRelativePath() const override;
    QStringList entryList(QDir::Filters filters, const QStringList &filterNames) const override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    bool setPermissions(uint perms) override;
    QString fileName(FileName file = DefaultName) const override;
    uint ownerId(FileOwner owner) const override;
    QString owner(FileOwner owner) const override;
    QDateTime fileTime(FileTime time) const override;
    void setFileName(const QString &file) override;
    int handle() const override;
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;
    Iterator *endEntryList() override;
    qint64 read(char *data, qint64 maxlen) override;
    qint64 readLine(char *data, qint64 maxlen) override;
    qint64 write(const char *data, qint64 len) override;
    bool extension(Extension extension, const ExtensionOption *option = nullptr,
                   ExtensionReturn *output = nullptr) override;
    bool supportsExtension(Extension extension) const override;

    // Removes the files and links among the absolute paths in the server,
    // up to Protocol::FileEngineMaxRemovals at a time: one code per path,
    // or nothing when the server is not there or did not answer them all.
    QByteArray removeFiles(const QStringList &paths);

    // Stand beside the base's members: the server's state while connected.
    bool atEnd() const;
    QFile::FileError error() const;
    QString errorString() const;

private:
    enum class OpenedIn { Nowhere, Here, Server };

    bool connectedToServer() const;
    // One request and its reply; a reply that cannot be read gives the
    // failure value, so that no exception runs through Qt's file classes.
    template<typename T, typename... Args>
    T call(const char *command, const T &failure, const Args &...args) const
    {
        try {
            return sendReceivePacket<T>(QLatin1String(command), args...);
        } catch (const Error &error) {
            qCWarning(lcServer) << error.message();
            return failure;
        }
    }
    qint64 readBlocks(const char *command, char *data, qint64 maxlen, bool oneLine);

    mutable QFSFileEngine m_localEngine;
    mutable OpenedIn m_openedIn = OpenedIn::Nowhere;
    // The client's count when the engine was last given a name: a twin made
    // in a later state is given it too (a twin that replaces a lost
    // connection in the same state is not).
    mutable quint64 m_namedIn = 0;
};

} // namespace Tavlo

#endif // TAVLO_REMOTEFILEENGINE_H
