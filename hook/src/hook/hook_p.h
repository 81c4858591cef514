#ifndef WEXEL_HOOK_P_H
#define WEXEL_HOOK_P_H

#include "binarystream.h"
#include "binarytransmission.h"
#include "object.h"
#include "standardscreen.h"
#include "testdata.h"
#include "wrapper.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <memory>

namespace Wexel {

class PlatformPlugin;

// One diagnostic line on standard error, as the runner's operations write them.
void hookLogLine(const QString &text);
// A request that cannot be met: the line on standard error, and the reason
// for the runner, which asks for it once the request gave nothing.
void refuseCall(const QString &text);
// The image as PNG bytes.
QVariant imageToPng(const QImage &image);

// An object the runner holds: how often it was sent and not yet released,
// and the handle that keeps it alive meanwhile.
struct ObjectHandle
{
    qint64 count = 0;
    SharedPtr<Object> object;
    // Why the runner's last cast of the object was refused: the call after
    // it, meant for the class cast to, is refused with it.
    QString refusedCast;
};

class HookPrivate
{
public:
    QMap<int, ObjectHandle> objects;
    QList<Wrapper *> wrappers;
    QMap<QString, bool> eventCompression;
    qint64 asyncCallDepth = 0;
    std::shared_ptr<Screen> screen;
    PlatformPlugin *platformPlugin = nullptr;
    QMap<int, BinaryTransmission *> transmissions;
    TestData testData;
};

} // namespace Wexel

#endif // WEXEL_HOOK_P_H
