#ifndef WEXEL_QTWRAPPER_FAKETOUCHDEVICESTANDIN_H
#define WEXEL_QTWRAPPER_FAKETOUCHDEVICESTANDIN_H

// Stand-in for the native input layer's synthetic touch screen until its own
// code lands: one device made on first use and kept for the process.
// Replace by the native input layer's fakeTouchDevice, then drop this file.

#include <QtGui/QPointingDevice>

namespace Wexel {
namespace QtWrapper {

inline const QPointingDevice *fakeTouchDevice()
{
    static const QPointingDevice *device = new QPointingDevice(
        QStringLiteral("wexel synthetic touch"), 0x7e7e, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position | QInputDevice::Capability::Area,
        10, 0);
    return device;
}

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_FAKETOUCHDEVICESTANDIN_H
