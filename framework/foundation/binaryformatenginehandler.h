/*
 * Declares the single handler that Qt consults when a file name needs an engine. Resources are
 * registered with it first; afterwards ordinary Qt file classes can open them by path.
 */
#ifndef TAVLO_BINARYFORMATENGINEHANDLER_H
#define TAVLO_BINARYFORMATENGINEHANDLER_H

#include "binaryformat.h"

#include <QtCore/QScopedPointer>
#include <QtCore/private/qabstractfileengine_p.h>

namespace Tavlo {

class BinaryFormatEngineHandlerPrivate;

// Makes the registered resource collections readable as installer:// files.
class BinaryFormatEngineHandler : public QAbstractFileEngineHandler
{
    Q_DECLARE_PRIVATE(BinaryFormatEngineHandler)
    Q_DISABLE_COPY_MOVE(BinaryFormatEngineHandler)

public:
    ~BinaryFormatEngineHandler() override;

    static BinaryFormatEngineHandler *instance();

    // Null means the name is not for this handler, and Qt goes on looking. Otherwise the caller
    // owns the engine.
    QAbstractFileEngine *create(const QString &fileName) const override;

    void registerResource(const QString &fileName, const QString &resourcePath);
    void registerResources(const QList<ResourceCollection> &collections);
    void clear();

private:
    // Private, which leaves instance() as the way to get a handler.
    BinaryFormatEngineHandler();

    QScopedPointer<BinaryFormatEngineHandlerPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_BINARYFORMATENGINEHANDLER_H
