#ifndef TAVLO_REMOTEFILEENGINEHANDLER_H
#define TAVLO_REMOTEFILEENGINEHANDLER_H

#include <QtCore/private/qabstractfileengine_p.h>

namespace Tavlo {

// Asked by Qt for every file name. While the elevated-rights client is
// active, plain local paths are to go through the server; every other name,
// and every name while the client is inactive, is left to Qt's own engines.
// Registered with Qt for the handler's lifetime.
class RemoteFileEngineHandler : public QAbstractFileEngineHandler
{
    Q_DISABLE_COPY(RemoteFileEngineHandler)

public:
    RemoteFileEngineHandler() = default;
    ~RemoteFileEngineHandler() override = default;

    QAbstractFileEngine *create(const QString &fileName) const override;

    // Whether a name could be served through the server at all: not empty,
    // no resource path, no URL-like "scheme://".
    static bool isForwardable(const QString &fileName);
};

} // namespace Tavlo

#endif // TAVLO_REMOTEFILEENGINEHANDLER_H
