#ifndef WEXEL_NATIVEINTERFACE_H
#define WEXEL_NATIVEINTERFACE_H

#include "functioncallresult.h"
#include "inputconstants.h"
#include "point.h"
#include "rect.h"
#include "screenshot.h"

#include <QtCore/QChar>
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
enum class TouchType : unsigned { TouchPress = 0, TouchMove = 1, TouchRelease = 2 };

using ExtraKeyList = std::vector<std::pair<QString, int>>;

// Whatever can grab the desktop asynchronously.
class ScreenshotSource
{
public:
    virtual void desktopScreenshot(ResponseListener<Screenshot> *listener, const NativeRect &rect,
                                   int screen) = 0;

protected:
    ScreenshotSource() = default;
    ~ScreenshotSource() = default;
};

// Input injection and screen access below the toolkit, as one platform can
// do them. Every operation answers a result; an error text says why the
// platform could not do it. The primitives are each platform's; the
// composites are built from them here and fix the order of the steps, which
// failure ends a sequence and which result is reported.
class NativeInterface : public ScreenshotSource
{
public:
    using TouchType = Wexel::TouchType;
    enum ModifierKey { ShiftKey, ControlKey, AltKey, CommandKey };

    struct KeyStroke
    {
        KeyStroke() = default;
        KeyStroke(int key, int modifiers) : key(key), modifiers(modifiers) {}
        int key = 0;
        int modifiers = 0;
    };

    NativeInterface() = default;
    virtual ~NativeInterface();
    NativeInterface(const NativeInterface &) = delete;
    NativeInterface &operator=(const NativeInterface &) = delete;

    // Answers the listener with the synchronous grab before returning.
    void desktopScreenshot(ResponseListener<Screenshot> *listener, const NativeRect &rect, int screen) override;
    // Empty unless the platform offers more than the common operations.
    virtual QStringList getCapabilities() const;
    // Grabs the primary screen through Qt; a negative side grabs all of it.
    virtual FunctionCallResult<Screenshot> desktopScreenshot(const NativeRect &rect, int screen);
    // Answers the listener with a stream of the recording or an error; the
    // listener takes the stream over.
    virtual void recordScreen(unsigned appId, const QMap<QString, QVariant> &configuration,
                              ResponseListener<BinaryStream *> *listener);
    virtual FunctionCallResult<QString> getClipboardText() = 0;
    virtual FunctionCallResult<void> setClipboardText(const QString &text) = 0;
    virtual FunctionCallResult<NativePoint> pointerPosition() = 0;
    // At the pointer's current position.
    virtual FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press, int clickCount) = 0;
    virtual FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press,
                                                   const NativePoint &point, int clickCount) = 0;
    // The window system sees the motion.
    virtual FunctionCallResult<void> pointerMove(const NativePoint &point) = 0;
    // The pointer is placed there.
    virtual FunctionCallResult<void> pointerWarp(const NativePoint &point) = 0;
    // Moves first when the point is valid; a release lets go of the
    // modifiers even when the button failed.
    virtual FunctionCallResult<void> pointerPress(MouseButton::Value button, bool pressed,
                                                  const NativePoint &point, int nativeModifiers,
                                                  int clickCount);
    virtual FunctionCallResult<void> pointerClick(MouseButton::Value button, const NativePoint &point,
                                                  int nativeModifiers, int clickCount);
    // A second click, with count 2, only after a first that worked.
    virtual FunctionCallResult<void> doubleClick(MouseButton::Value button, const NativePoint &point,
                                                 int nativeModifiers);
    virtual FunctionCallResult<void> wheelRoll(int steps) = 0;
    virtual FunctionCallResult<void> pointerDragAndDropBegin(const NativePoint &point, MouseButton::Value button,
                                                             int stepFactor) = 0;
    virtual FunctionCallResult<void> pointerDragAndDropEnd(const NativePoint &point, MouseButton::Value button,
                                                           int nativeModifiers, bool drop) = 0;
    virtual FunctionCallResult<void> pointerDrag(const NativePoint &point, int dx, int dy, int button);
    virtual FunctionCallResult<void> keyCode(unsigned code, unsigned modifiers, NativeKeyCodeSet set,
                                             bool press) = 0;
    virtual FunctionCallResult<void> typeCharacter(QChar character, int flags) = 0;
    virtual FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) = 0;
    virtual bool isValidSpecialKey(const QString &name) = 0;
    virtual FunctionCallResult<void> pressReleaseModifiers(int nativeModifiers, bool press) = 0;
    virtual bool isModifierPressed(ModifierKey key) = 0;
    virtual FunctionCallResult<KeyStroke> charToKeyStroke(QChar character, bool shifted) = 0;
    // Answers an empty list: no platform of this program has extra keys.
    virtual void extraKeys(ResponseListener<ExtraKeyList> *listener);
    virtual FunctionCallResult<void> touch(TouchType type, const NativePoint &point, unsigned id,
                                           unsigned flags) = 0;
    // Every step runs, the modifiers coming up last; the first error counts.
    virtual FunctionCallResult<void> tap(const NativePoint &point, int nativeModifiers);
    // Halves the remaining distance per move; failed moves are not reported.
    virtual FunctionCallResult<void> touchAndDrag(const NativePoint &start, const NativePoint &end,
                                                  int nativeModifiers);
    virtual FunctionCallResult<void> sendTextToWindow(const QString &window, const QString &text) = 0;
    virtual FunctionCallResult<void> sendKeyEventToFocusWindow(const QString &text) = 0;
    virtual FunctionCallResult<void> sendKeys(const QString &keys, bool press) = 0;
    // A new instance for another thread; the caller owns it.
    virtual NativeInterface *threadSafeCopy() = 0;
    // The previous setting; this default has none and does nothing.
    virtual bool supressFlush(bool suppress);

    // A move and a press and release there, all attempted, without
    // modifiers; the point's valid flag is not looked at.
    FunctionCallResult<void> pointerClick(MouseButton::Value button, const NativePoint &point);
    // The modifiers are pressed and released around the roll in any case.
    FunctionCallResult<void> wheelRoll(int steps, int nativeModifiers);
    // Begins at the point and drops at the point moved by (dx, dy).
    FunctionCallResult<void> pointerDragAndDrop(const NativePoint &point, int dx, int dy,
                                                MouseButton::Value button, int nativeModifiers);
};

} // namespace Wexel

#endif // WEXEL_NATIVEINTERFACE_H
