#include "faketouchdevice.h"

#include <QtCore/QPointer>
#include <QtGui/QPointingDevice>
#include <QtGui/qtestsupport_gui.h>

namespace Wexel {
namespace QtWrapper {

QPointingDevice *fakeTouchDevice()
{
    static QPointer<QPointingDevice> device;
    if (!device)
        device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen, QInputDevice::Capability::Position);
    return device;
}

} // namespace QtWrapper
} // namespace Wexel
