#ifndef TAVLO_METAFILENAMES_H
#define TAVLO_METAFILENAMES_H

#include "updatesinfo.h"

#include <QtCore/QList>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Tavlo {

// The meta files an Updates.xml names for each PackageUpdate child of its
// root that has a meta element, in one streamed pass: every Script text,
// then the children of the first Licenses (their file attribute),
// UserInterfaces and Translations elements. False where the document could
// read them otherwise: a type declaration, an entity, a text that is not
// plain characters, or an error.
bool readMetaFileNames(QIODevice *device, QList<LumoUpdater::PackageMetaFiles> *packages);

} // namespace Tavlo

#endif // TAVLO_METAFILENAMES_H
