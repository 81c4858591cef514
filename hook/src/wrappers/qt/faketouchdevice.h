#ifndef WEXEL_QTWRAPPER_FAKETOUCHDEVICE_H
#define WEXEL_QTWRAPPER_FAKETOUCHDEVICE_H

class QPointingDevice;

namespace Wexel {
namespace QtWrapper {

// The touch screen that replayed touches come from; made on first use and
// again after it has been destroyed. Qt owns it.
QPointingDevice *fakeTouchDevice();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_FAKETOUCHDEVICE_H
