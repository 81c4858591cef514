#ifndef TAVLO_TESTSUPPORT_INSTALLERCONTENT_H
#define TAVLO_TESTSUPPORT_INSTALLERCONTENT_H

// A program that carries installer content reads it as the application
// does: the meta resources registered under ":/metadata", every collection
// served as installer:// files. For subjects that build their core in
// process, as the wizard will.

#include "binarycontent.h"
#include "binaryformatenginehandler.h"
#include "fileio.h"

#include <QtCore/QFile>
#include <QtCore/QResource>

namespace TestSupport {

struct InstallerContent
{
    qint64 marker = 0;
    QList<Tavlo::OperationBlob> operations;
    QList<QByteArray> resources; // Qt reads registered resources from these bytes
};

inline InstallerContent registerInstallerContent(const QString &path, quint64 cookie)
{
    QFile file(path);
    Tavlo::openForRead(&file);
    InstallerContent content;
    Tavlo::ResourceCollectionManager manager;
    Tavlo::BinaryContent::readBinaryContent(&file, &content.operations, &manager, &content.marker,
                                            cookie);
    for (const QSharedPointer<Tavlo::Resource> &resource :
         manager.collectionByName("QResources").resources()) {
        if (!resource->open())
            continue;
        const QByteArray data = resource->readAll();
        resource->close();
        if (QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()),
                                        QStringLiteral(":/metadata"))) {
            content.resources.append(data);
        }
    }
    Tavlo::BinaryFormatEngineHandler::instance()->registerResources(manager.collections());
    return content;
}

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_INSTALLERCONTENT_H
