#ifndef TAVLO_BINARYMARKER_H
#define TAVLO_BINARYMARKER_H

#include <QtCore/QtGlobal>

namespace Tavlo {

// The run mode; the same values end a binary content.
namespace BinaryMarker {
enum : qint64 {
    Installer = 0x12023233,
    Uninstaller = 0x12023234,
    Updater = 0x12023235,
    PackageManager = 0x12023236
};
} // namespace BinaryMarker

// Refines the run mode.
namespace BinaryMarkerSupplement {
enum : int {
    NoSupplement = 0,
    OfflineGenerator = 1,
    PackageViewer = 2
};
} // namespace BinaryMarkerSupplement

} // namespace Tavlo

#endif // TAVLO_BINARYMARKER_H
