#ifndef WEXEL_NATIVEINTERFACE_H
#define WEXEL_NATIVEINTERFACE_H

#include "functioncallresult.h"
#include "inputconstants.h"
#include "point.h"
#include "rect.h"
#include "screenshot.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <utility>
#include <vector>

namespace Wexel {

class BinaryStream;

// Native screen pixels.
using NativePoint = Point<1>;
using NativeRect = Rect<1>;

// The key-code table a raw key code belongs to, and the phase of a raw
// touch; both travel as the runner's numbers and reach the platform as sent.
enum class NativeKeyCodeSet : unsigned {};
enum class TouchType : unsigned {};

using ExtraKeyList = std::vector<std::pair<QString, int>>;

// Input injection and screen access below the toolkit, as one platform can
// do them. Every operation answers a result; an error text says why the
// platform could not do it.
class NativeInterface
{
public:
    NativeInterface() = default;
    virtual ~NativeInterface();
    NativeInterface(const NativeInterface &) = delete;
    NativeInterface &operator=(const NativeInterface &) = delete;

    // Answers the listener with the synchronous grab.
    virtual void desktopScreenshot(ResponseListener<Screenshot> *listener, const NativeRect &rect,
                                   int screen);
    // Empty unless the platform offers more than the common operations.
    virtual QStringList getCapabilities() const;
    virtual FunctionCallResult<Screenshot> desktopScreenshot(const NativeRect &rect, int screen) = 0;
    // Answers the listener with a stream of the recording or an error; the
    // listener takes the stream over.
    virtual void recordScreen(unsigned appId, const QMap<QString, QVariant> &configuration,
                              ResponseListener<BinaryStream *> *listener);
    virtual FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press,
                                                   const NativePoint &point, int clickCount) = 0;
    virtual FunctionCallResult<void> pointerMove(const NativePoint &point) = 0;
    virtual FunctionCallResult<void> pointerPress(MouseButton::Value button, bool pressed,
                                                  const NativePoint &point, int nativeModifiers,
                                                  int clickCount) = 0;
    virtual FunctionCallResult<void> wheelRoll(int steps) = 0;
    virtual FunctionCallResult<void> keyCode(unsigned code, unsigned modifiers, NativeKeyCodeSet set,
                                             bool press) = 0;
    virtual FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) = 0;
    virtual FunctionCallResult<void> pressReleaseModifiers(int nativeModifiers, bool press) = 0;
    // Answers an empty list: no platform of this program has extra keys.
    virtual void extraKeys(ResponseListener<ExtraKeyList> *listener);
    virtual FunctionCallResult<void> touch(TouchType type, const NativePoint &point, unsigned id,
                                           unsigned flags) = 0;
};

} // namespace Wexel

#endif // WEXEL_NATIVEINTERFACE_H
