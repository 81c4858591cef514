#include "nativeinterface.h"

namespace Wexel {

NativeInterface::~NativeInterface() = default;

void NativeInterface::desktopScreenshot(ResponseListener<Screenshot> *listener, const NativeRect &rect,
                                        int screen)
{
    listener->response(desktopScreenshot(rect, screen));
}

QStringList NativeInterface::getCapabilities() const
{
    return {};
}

void NativeInterface::recordScreen(unsigned, const QMap<QString, QVariant> &,
                                   ResponseListener<BinaryStream *> *listener)
{
    listener->error(QStringLiteral("Video streaming is not yet implemented on the current platform. "
                                   "You may experience performance problems"));
}

void NativeInterface::extraKeys(ResponseListener<ExtraKeyList> *listener)
{
    listener->success(ExtraKeyList());
}

} // namespace Wexel
