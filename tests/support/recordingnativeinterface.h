/*
 * Stands in for the platform layer, so that tests can check which input operations were asked for
 * and choose their outcome. Overrides turn their arguments into values and pass them to record(),
 * which logs one line and looks up a failure text; an empty text means success. Synchronous
 * operations hand that text back inside their result, while asynchronous ones either report it to
 * the listener at once or queue the listener until an answer method or the destructor reaches it.
 * The plug-in at the end owns the interface together with a highlighter that logs in the same
 * style.
 */
#ifndef TAVLO_TESTS_RECORDINGNATIVEINTERFACE_H
#define TAVLO_TESTS_RECORDINGNATIVEINTERFACE_H

// A native interface that records every operation as one line, such as
// "pointerButton 4 1 10 20 1" (the values in argument order, bools as 0/1),
// and succeeds unless a line's operation was told to fail. The asynchronous
// operations keep their listeners until the test answers them:
//
//     TestSupport::RecordingPlatformPlugin plugin;
//     plugin.native()->failWith("wheelRoll", "no wheel");
//     ... plugin.native()->calls() == QStringList{"wheelRoll 3"}
//     plugin.native()->answerScreenshot(Wexel::Screenshot(...));
//
// pointerPress, pointerClick, doubleClick, tap and touchAndDrag record as
// one line each; after useDefaultComposites() they run the interface's own
// composites, so only their primitives record.

#include "binarystream.h"
#include "nativeinterface.h"
#include "platformplugin.h"
#include "widgethighlighter.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <utility>

namespace TestSupport {

// No lock guards the log, the failures or the listener queues, so one object belongs to one thread
// at a time; threadSafeCopy() hands out a separate object instead of sharing this one.
class RecordingNativeInterface : public Wexel::NativeInterface
{
public:
    ~RecordingNativeInterface() override
    {
        // A listener nobody answered would leak; it hears the end instead.
        for (auto *listener : std::exchange(screenshotListeners, {}))
            listener->error(QStringLiteral("Native interface gone"));
        // The exchange empties the member before the first listener is told, so a listener that
        // reaches back into the queue from error() does not change the list being walked.
        for (auto *listener : std::exchange(extraKeysListeners, {}))
            listener->error(QStringLiteral("Native interface gone"));
        for (auto *listener : std::exchange(recordListeners, {}))
            listener->error(QStringLiteral("Native interface gone"));
    }

    // The operation answers the text as its error from now on; an empty
    // text makes it succeed again.
    void failWith(const QString &operation, const QString &text) { m_failures.insert(operation, text); }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // There is no way back: once switched, the object keeps running the base composites.
    void useDefaultComposites() { m_defaultComposites = true; }
    // Only this setter changes what pointerPosition() answers; pointerMove() and pointerWarp() are
    // recorded but leave the position alone.
    void setPointerPosition(const Wexel::NativePoint &point) { m_position = point; }
    // Prepares the clipboard without adding a line, unlike setClipboardText().
    void setClipboard(const QString &text) { m_clipboard = text; }
    // The setting the last supressFlush left.
    bool flushSuppressed() const { return m_flushSuppressed; }

    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    // What the synchronous grab answers.
    void setScreenshot(const Wexel::Screenshot &screenshot) { m_screenshot = screenshot; }

    // Each answers the oldest pending listener; false when none waits.
    bool answerScreenshot(const Wexel::FunctionCallResult<Wexel::Screenshot> &result)
    {
        if (screenshotListeners.isEmpty())
            return false;
        // The listener leaves the queue before it hears the result. If it asks for another
        // screenshot from response(), the new request joins the end and waits for the next answer.
        screenshotListeners.takeFirst()->response(result);
        return true;
    }
    bool answerExtraKeys(const Wexel::FunctionCallResult<Wexel::ExtraKeyList> &result)
    {
        if (extraKeysListeners.isEmpty())
            return false;
        extraKeysListeners.takeFirst()->response(result);
        return true;
    }
    // The listener takes a successful stream over.
    bool answerRecording(const Wexel::FunctionCallResult<Wexel::BinaryStream *> &result)
    {
        if (recordListeners.isEmpty())
            return false;
        recordListeners.takeFirst()->response(result);
        return true;
    }

    void desktopScreenshot(Wexel::ResponseListener<Wexel::Screenshot> *listener,
                           const Wexel::NativeRect &rect, int screen) override
    {
        // Recorded under a name of its own, so that a test can tell it from the synchronous grab
        // and fail either one alone. A rectangle 0, 0, 100, 50 on screen 1 gives
        // "desktopScreenshotAsync 0 0 100 50 1".
        const QString failure = record(QStringLiteral("desktopScreenshotAsync"),
                                       {rect.x, rect.y, rect.width, rect.height, screen});
        // A failing request is answered during the call itself and never queued, so each listener
        // is either told here or kept, not both.
        if (!failure.isEmpty())
            listener->error(failure);
        else
            screenshotListeners.append(listener);
    }
    QStringList getCapabilities() const override { return m_capabilities; }
    Wexel::FunctionCallResult<Wexel::Screenshot> desktopScreenshot(const Wexel::NativeRect &rect,
                                                                   int screen) override
    {
        const QString failure = record(QStringLiteral("desktopScreenshot"),
                                       {rect.x, rect.y, rect.width, rect.height, screen});
        // The failure text doubles as the error of the result, so the prepared screenshot goes out
        // only when that text is empty.
        return {failure.isEmpty() ? m_screenshot : Wexel::Screenshot(), failure};
    }
    void recordScreen(unsigned appId, const QMap<QString, QVariant> &configuration,
                      Wexel::ResponseListener<Wexel::BinaryStream *> *listener) override
    {
        // Only the keys of the configuration are recorded, not their values. QMap returns them
        // sorted, so keys "fps" and "codec" for application 7 give "recordScreen 7 codec,fps"
        // whatever the order of insertion; an empty configuration leaves a trailing space.
        const QString failure = record(QStringLiteral("recordScreen"),
                                       {appId, QStringList(configuration.keys()).join(QLatin1Char(','))});
        if (!failure.isEmpty())
            listener->error(failure);
        else
            recordListeners.append(listener);
    }
    Wexel::FunctionCallResult<void> pointerButton(Wexel::MouseButton::Value button, bool press,
                                                  const Wexel::NativePoint &point, int clickCount) override
    {
        QVariantList values{int(button), press};
        // Appending a list to a list adds its elements one by one, so the coordinates become
        // separate fields. Button 4 pressed at 10, 20 with one click gives "pointerButton 4 1 10
        // 20 1"; with an unset point it is "pointerButton 4 1 - 1".
        values << pointValues(point) << clickCount;
        return result(QStringLiteral("pointerButton"), values);
    }
    Wexel::FunctionCallResult<void> pointerMove(const Wexel::NativePoint &point) override
    {
        return result(QStringLiteral("pointerMove"), pointValues(point));
    }
    Wexel::FunctionCallResult<void> pointerPress(Wexel::MouseButton::Value button, bool pressed,
                                                 const Wexel::NativePoint &point, int nativeModifiers,
                                                 int clickCount) override
    {
        // The qualified call runs the base version directly; an unqualified one would come back
        // here without end. In this mode the composite adds no line of its own and a failure set
        // for "pointerPress" has no effect, so failures must be set on the primitives. The other
        // composites follow the same pattern.
        if (m_defaultComposites)
            return NativeInterface::pointerPress(button, pressed, point, nativeModifiers, clickCount);
        QVariantList values{int(button), pressed};
        values << pointValues(point) << nativeModifiers << clickCount;
        return result(QStringLiteral("pointerPress"), values);
    }
    using NativeInterface::pointerClick;
    Wexel::FunctionCallResult<void> pointerClick(Wexel::MouseButton::Value button, const Wexel::NativePoint &point,
                                                 int nativeModifiers, int clickCount) override
    {
        if (m_defaultComposites)
            return NativeInterface::pointerClick(button, point, nativeModifiers, clickCount);
        // The braces build a list with the button as its single element, to which the remaining
        // arguments are added in order.
        QVariantList values{int(button)};
        values << pointValues(point) << nativeModifiers << clickCount;
        return result(QStringLiteral("pointerClick"), values);
    }
    Wexel::FunctionCallResult<void> doubleClick(Wexel::MouseButton::Value button, const Wexel::NativePoint &point,
                                                int nativeModifiers) override
    {
        if (m_defaultComposites)
            return NativeInterface::doubleClick(button, point, nativeModifiers);
        QVariantList values{int(button)};
        values << pointValues(point) << nativeModifiers;
        return result(QStringLiteral("doubleClick"), values);
    }
    Wexel::FunctionCallResult<QString> getClipboardText() override
    {
        const QString failure = record(QStringLiteral("getClipboardText"), {});
        return {failure.isEmpty() ? m_clipboard : QString(), failure};
    }
    Wexel::FunctionCallResult<void> setClipboardText(const QString &text) override
    {
        const auto set = result(QStringLiteral("setClipboardText"), {text});
        // A refused write keeps the old text, so a later getClipboardText() still answers what was
        // there before.
        if (!set.isError())
            m_clipboard = text;
        return set;
    }
    Wexel::FunctionCallResult<Wexel::NativePoint> pointerPosition() override
    {
        const QString failure = record(QStringLiteral("pointerPosition"), {});
        return {failure.isEmpty() ? m_position : Wexel::NativePoint(), failure};
    }
    // At the pointer's position: no point is recorded.
    Wexel::FunctionCallResult<void> pointerButton(Wexel::MouseButton::Value button, bool press,
                                                  int clickCount) override
    {
        // Shares its operation name with the overload that takes a point, so one
        // failWith("pointerButton") fails both. The lines differ in length: "pointerButton 4 1 1"
        // here, against "pointerButton 4 1 - 1" for an unset point there.
        return result(QStringLiteral("pointerButton"), {int(button), press, clickCount});
    }
    Wexel::FunctionCallResult<void> pointerWarp(const Wexel::NativePoint &point) override
    {
        return result(QStringLiteral("pointerWarp"), pointValues(point));
    }
    using NativeInterface::wheelRoll;
    Wexel::FunctionCallResult<void> wheelRoll(int steps) override
    {
        // The sign is kept, so rolling by -3 records "wheelRoll -3".
        return result(QStringLiteral("wheelRoll"), {steps});
    }
    Wexel::FunctionCallResult<void> pointerDragAndDropBegin(const Wexel::NativePoint &point,
                                                            Wexel::MouseButton::Value button,
                                                            int stepFactor) override
    {
        // The point comes first here because the arguments do: 10, 20 with button 1 and factor 5
        // gives "pointerDragAndDropBegin 10 20 1 5".
        QVariantList values = pointValues(point);
        values << int(button) << stepFactor;
        return result(QStringLiteral("pointerDragAndDropBegin"), values);
    }
    Wexel::FunctionCallResult<void> pointerDragAndDropEnd(const Wexel::NativePoint &point,
                                                          Wexel::MouseButton::Value button, int nativeModifiers,
                                                          bool drop) override
    {
        QVariantList values = pointValues(point);
        values << int(button) << nativeModifiers << drop;
        return result(QStringLiteral("pointerDragAndDropEnd"), values);
    }
    Wexel::FunctionCallResult<void> typeCharacter(QChar character, int flags) override
    {
        // Fields are joined without quotes, so a typed space shows up as three spaces in a row
        // before the flags.
        return result(QStringLiteral("typeCharacter"), {QString(character), flags});
    }
    bool isValidSpecialKey(const QString &name) override
    {
        // The answer is false whatever was set with failWith(), since a bool has no room for the
        // text; isModifierPressed() behaves alike.
        record(QStringLiteral("isValidSpecialKey"), {name});
        return false;
    }
    bool isModifierPressed(ModifierKey key) override
    {
        record(QStringLiteral("isModifierPressed"), {int(key)});
        return false;
    }
    Wexel::FunctionCallResult<KeyStroke> charToKeyStroke(QChar character, bool shifted) override
    {
        const QString failure = record(QStringLiteral("charToKeyStroke"), {QString(character), shifted});
        // Even on success the key stroke is a default one; only the error part can be steered.
        return {KeyStroke(), failure};
    }
    Wexel::FunctionCallResult<void> tap(const Wexel::NativePoint &point, int nativeModifiers) override
    {
        if (m_defaultComposites)
            return NativeInterface::tap(point, nativeModifiers);
        QVariantList values = pointValues(point);
        values << nativeModifiers;
        return result(QStringLiteral("tap"), values);
    }
    Wexel::FunctionCallResult<void> touchAndDrag(const Wexel::NativePoint &start, const Wexel::NativePoint &end,
                                                 int nativeModifiers) override
    {
        if (m_defaultComposites)
            return NativeInterface::touchAndDrag(start, end, nativeModifiers);
        QVariantList values = pointValues(start);
        // Start and end are flattened one after the other, so 10, 20 to 30, 40 without modifiers
        // gives "touchAndDrag 10 20 30 40 0".
        values << pointValues(end) << nativeModifiers;
        return result(QStringLiteral("touchAndDrag"), values);
    }
    Wexel::FunctionCallResult<void> sendTextToWindow(const QString &window, const QString &text) override
    {
        return result(QStringLiteral("sendTextToWindow"), {window, text});
    }
    Wexel::FunctionCallResult<void> sendKeyEventToFocusWindow(const QString &text) override
    {
        return result(QStringLiteral("sendKeyEventToFocusWindow"), {text});
    }
    Wexel::FunctionCallResult<void> sendKeys(const QString &keys, bool press) override
    {
        return result(QStringLiteral("sendKeys"), {keys, press});
    }
    // A copy of the failures and settings that records on its own.
    Wexel::NativeInterface *threadSafeCopy() override
    {
        // The copy's lines do not show up in this object's calls(), and failures set here later do
        // not reach it. Clipboard, capabilities, screenshot, flush state and listener queues start
        // out at their defaults. This object keeps no pointer to the copy and does not delete it.
        auto *copy = new RecordingNativeInterface;
        copy->m_failures = m_failures;
        copy->m_defaultComposites = m_defaultComposites;
        copy->m_position = m_position;
        return copy;
    }
    // Records the request; answers what the previous request set.
    bool supressFlush(bool suppress) override
    {
        record(QStringLiteral("supressFlush"), {suppress});
        // Returning the previous setting lets a caller put it back afterwards: on a new object
        // supressFlush(true) answers false, and a following supressFlush(false) answers true.
        return std::exchange(m_flushSuppressed, suppress);
    }
    Wexel::FunctionCallResult<void> keyCode(unsigned code, unsigned modifiers, Wexel::NativeKeyCodeSet set,
                                            bool press) override
    {
        // The key code set is recorded as its number, not by name.
        return result(QStringLiteral("keyCode"), {code, modifiers, unsigned(set), press});
    }
    Wexel::FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) override
    {
        return result(QStringLiteral("keyboardPressRelease"), {key, press});
    }
    Wexel::FunctionCallResult<void> pressReleaseModifiers(int nativeModifiers, bool press) override
    {
        return result(QStringLiteral("pressReleaseModifiers"), {nativeModifiers, press});
    }
    void extraKeys(Wexel::ResponseListener<Wexel::ExtraKeyList> *listener) override
    {
        const QString failure = record(QStringLiteral("extraKeys"), {});
        if (!failure.isEmpty())
            listener->error(failure);
        else
            extraKeysListeners.append(listener);
    }
    Wexel::FunctionCallResult<void> touch(Wexel::TouchType type, const Wexel::NativePoint &point,
                                          unsigned id, unsigned flags) override
    {
        // The touch type, too, is recorded as a number, ahead of the point, the id and the flags.
        QVariantList values{unsigned(type)};
        values << pointValues(point) << id << flags;
        return result(QStringLiteral("touch"), values);
    }

    // Pending listeners, oldest first. The queues are public, so a test can inspect them; one that
    // takes a listener out takes over the duty to answer it, as the destructor reaches only those
    // still queued.
    QList<Wexel::ResponseListener<Wexel::Screenshot> *> screenshotListeners;
    QList<Wexel::ResponseListener<Wexel::ExtraKeyList> *> extraKeysListeners;
    QList<Wexel::ResponseListener<Wexel::BinaryStream *> *> recordListeners;

private:
    // An unset point records as "-".
    static QVariantList pointValues(const Wexel::NativePoint &point)
    {
        // One field replaces two, so every field after an unset point moves one place to the left.
        if (!point.isValid())
            return {QStringLiteral("-")};
        return {point.x, point.y};
    }
    QString record(const QString &operation, const QVariantList &values)
    {
        QStringList line{operation};
        for (const QVariant &value : values) {
            // QVariant would spell a bool as "true" or "false", so bools are turned into 1 and 0
            // by hand.
            if (value.userType() == QMetaType::Bool)
                line << QString::number(value.toBool() ? 1 : 0);
            else
                line << value.toString();
        }
        // The line is added before the failure is looked up, so refused operations appear in
        // calls() as well.
        m_calls.append(line.join(QLatin1Char(' ')));
        // An operation without an entry yields an empty string, the same as one whose text was
        // cleared. The key must match the first word of the recorded line exactly; a misspelled
        // name in failWith() goes unnoticed.
        return m_failures.value(operation);
    }
    Wexel::FunctionCallResult<void> result(const QString &operation, const QVariantList &values)
    {
        return Wexel::FunctionCallResult<void>(record(operation, values));
    }

    QStringList m_calls;
    QHash<QString, QString> m_failures;
    bool m_defaultComposites = false;
    bool m_flushSuppressed = false;
    Wexel::NativePoint m_position = Wexel::NativePoint(0, 0, -1);
    QString m_clipboard;
    QStringList m_capabilities;
    Wexel::Screenshot m_screenshot;
};

// A highlighter that draws nothing and keeps one line per call
// ("setGeometry 1 2 3 4", "setToolTip text", "updateToolTip", "show", "hide").
class RecordingWidgetHighlighter : public Wexel::NullWidgetHighlighter
{
public:
    void setGeometry(const Wexel::Rect<1> &rectangle) override
    {
        m_calls.append(QStringLiteral("setGeometry %1 %2 %3 %4")
                           .arg(rectangle.x)
                           .arg(rectangle.y)
                           .arg(rectangle.width)
                           .arg(rectangle.height));
    }
    void setToolTip(const QString &text) override { m_calls.append(QStringLiteral("setToolTip ") + text); }
    void updateToolTip() override { m_calls.append(QStringLiteral("updateToolTip")); }
    void show() override
    {
        // Visibility calls also go to the base class, before the line is added, whereas geometry
        // and tool tip calls are only recorded.
        NullWidgetHighlighter::show();
        m_calls.append(QStringLiteral("show"));
    }
    void hide() override
    {
        NullWidgetHighlighter::hide();
        m_calls.append(QStringLiteral("hide"));
    }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    QStringList m_calls;
};

// A plug-in named "recording" that owns one recording interface and one
// recording highlighter.
class RecordingPlatformPlugin : public Wexel::PlatformPlugin
{
public:
    QString name() const override { return QStringLiteral("recording"); }
    Wexel::NativeInterface *nativeInterface() const override { return native(); }
    Wexel::WidgetHighlighter *widgetHighlighter() const override { return &m_highlighter; }
    // The same object as nativeInterface(), but with its concrete type, so a test can reach
    // failWith(), calls() and the answer methods without a cast.
    RecordingNativeInterface *native() const { return &m_native; }
    RecordingWidgetHighlighter *highlighter() const { return &m_highlighter; }

private:
    // Mutable, because the const accessors hand out non-const pointers. Both objects live inside
    // the plug-in, so those pointers end with it and must not be deleted. Destroying the plug-in
    // also tells the listeners still queued, which therefore have to be alive at that point.
    mutable RecordingNativeInterface m_native;
    mutable RecordingWidgetHighlighter m_highlighter;
};

} // namespace TestSupport

#endif // TAVLO_TESTS_RECORDINGNATIVEINTERFACE_H
