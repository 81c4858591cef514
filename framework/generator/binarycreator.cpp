#include "binarycreator.h"

#include "binarycontent.h"
#include "fileio.h"

#include <QtCore/QFileDevice>

namespace TavloTools {

void createMTDatFile(QFileDevice &file)
{
    // Operations range (start, length), meta resource count, content size,
    // marker and cookie: a content with nothing in it.
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 32);
    Tavlo::appendInt64(&file, Tavlo::BinaryContent::UninstallerMarker);
    Tavlo::appendInt64(&file, qint64(Tavlo::BinaryContent::BinaryCookie));
}

} // namespace TavloTools
