// Sends a few arbitrary argument lists to the runner functions, each as a
// call and as a one-way message. No list, however short or oddly typed, may
// read past its end or crash a dispatcher. Arguments may be the ids of
// objects the earlier calls of the same input answered, and texts may be
// real class names, so that casts, conversions and members reach real
// objects and types. Functions that end the process or touch files are left
// out: their arguments are checked the same way.
#include "autprocess.h"
#include "class.h"
#include "hook.h"
#include "hookfunctionid.h"
#include "inspector.h"
#include "ipc.h"
#include "nativeinterface.h"
#include "nullmessagechannel.h"
#include "platformplugin.h"
#include "widgethighlighter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Wexel;

namespace {

// Does everything it is asked and answers asynchronous requests at once.
class AgreeingInterface : public NativeInterface
{
public:
    FunctionCallResult<Screenshot> desktopScreenshot(const NativeRect &, int) override { return {}; }
    using NativeInterface::desktopScreenshot;
    FunctionCallResult<QString> getClipboardText() override { return {}; }
    FunctionCallResult<void> setClipboardText(const QString &) override { return {}; }
    FunctionCallResult<NativePoint> pointerPosition() override { return {}; }
    FunctionCallResult<void> pointerButton(MouseButton::Value, bool, int) override { return {}; }
    FunctionCallResult<void> pointerButton(MouseButton::Value, bool, const NativePoint &, int) override { return {}; }
    FunctionCallResult<void> pointerMove(const NativePoint &) override { return {}; }
    FunctionCallResult<void> pointerWarp(const NativePoint &) override { return {}; }
    FunctionCallResult<void> wheelRoll(int) override { return {}; }
    FunctionCallResult<void> pointerDragAndDropBegin(const NativePoint &, MouseButton::Value, int) override
    {
        return {};
    }
    FunctionCallResult<void> pointerDragAndDropEnd(const NativePoint &, MouseButton::Value, int, bool) override
    {
        return {};
    }
    FunctionCallResult<void> keyCode(unsigned, unsigned, NativeKeyCodeSet, bool) override { return {}; }
    FunctionCallResult<void> typeCharacter(QChar, int) override { return {}; }
    FunctionCallResult<void> keyboardPressRelease(const QString &, bool) override { return {}; }
    bool isValidSpecialKey(const QString &) override { return false; }
    FunctionCallResult<void> pressReleaseModifiers(int, bool) override { return {}; }
    bool isModifierPressed(ModifierKey) override { return false; }
    FunctionCallResult<KeyStroke> charToKeyStroke(QChar, bool) override { return {}; }
    FunctionCallResult<void> touch(TouchType, const NativePoint &, unsigned, unsigned) override { return {}; }
    FunctionCallResult<void> sendTextToWindow(const QString &, const QString &) override { return {}; }
    FunctionCallResult<void> sendKeyEventToFocusWindow(const QString &) override { return {}; }
    FunctionCallResult<void> sendKeys(const QString &, bool) override { return {}; }
    NativeInterface *threadSafeCopy() override { return new AgreeingInterface; }
};

class AgreeingPlugin : public PlatformPlugin
{
public:
    QString name() const override { return QStringLiteral("agreeing"); }
    NativeInterface *nativeInterface() const override { return &m_native; }
    WidgetHighlighter *widgetHighlighter() const override { return &m_highlighter; }

private:
    mutable AgreeingInterface m_native;
    mutable NullWidgetHighlighter m_highlighter;
};

// The object ids ("id,classId") among the answers of this input's calls.
std::vector<int> answeredIds;

void noteIds(const QVariant &value)
{
    const QStringList texts = value.toStringList();
    for (const QString &text : texts) {
        const int comma = text.indexOf(QLatin1Char(','));
        bool ok = false;
        const int id = comma > 0 ? QStringView(text).left(comma).toInt(&ok) : 0;
        if (ok)
            answeredIds.push_back(id);
    }
}

class NoteIds : public ResponseListener<ArgumentList>
{
public:
    void response(FunctionCallResult<ArgumentList> result) override
    {
        for (const QVariant &value : result.value())
            noteIds(value);
    }
};

// Every class name the inspector knows, and the spellings the runner uses
// for primitives.
const QStringList &typeNames()
{
    static const QStringList names = [] {
        QStringList all{QStringLiteral("char*"), QStringLiteral("Int"), QString()};
        Inspector *inspector = Inspector::self();
        for (int i = 0; i < inspector->numClasses(); ++i) {
            if (const Class *c = inspector->type(i))
                all.append(c->className());
        }
        return all;
    }();
    return names;
}

bool leftOut(const QString &name)
{
    static const QStringList names{QStringLiteral("kill"), QStringLiteral("close"),
                                   QStringLiteral("endRecordAndExit"), QStringLiteral("testDataPut"),
                                   QStringLiteral("testDataGet"), QStringLiteral("testDataRemove"),
                                   QStringLiteral("testDataExists"), QStringLiteral("testDataCleanup")};
    return names.contains(name);
}

Hook *hook()
{
    static int argc = 1;
    static char name[] = "fuzz_hookdispatch";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    static AgreeingPlugin *plugin = new AgreeingPlugin;
    static Hook *instance = new Hook(new IPC(new NullMessageChannel, {}), -1, nullptr, new AUTProcess, plugin, 0);
    Q_UNUSED(application);
    return instance;
}

QVariant valueFrom(const uint8_t *&data, size_t &size)
{
    if (size == 0)
        return QVariant();
    const uint8_t kind = *data++;
    --size;
    const int small = size ? int(int8_t(*data)) : 0;
    switch (kind % 11) {
    case 0:
        return QVariant();
    case 1:
        return small;
    case 2:
        return small != 0;
    case 3:
        return QString::number(small);
    case 4:
        return QStringList{QString::number(small)};
    case 5:
        return QStringList();
    case 6:
        return QVariantMap{{QStringLiteral("k"), small}};
    case 7:
        return QByteArray(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 8)));
    case 8:
        return typeNames().at(int(uint8_t(small)) % typeNames().size());
    case 9: {
        const int length = int(qMin<size_t>(size, 16));
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), length);
        data += length;
        size -= size_t(length);
        return text;
    }
    default:
        if (answeredIds.empty())
            return small;
        return answeredIds.at(size_t(uint8_t(small)) % answeredIds.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> all;
        for (const auto &entry : knownFunctionNamesMap())
            all.push_back(entry.first);
        return all;
    }();
    Hook *target = hook();
    // The diagnostics are expected; they would drown the fuzzer's output.
    std::FILE *saved = stderr;
    stderr = std::fopen("/dev/null", "w");
    NoteIds listener;
    for (int call = 0; call < 4 && size >= 2; ++call) {
        const QString name = names.at(data[0] % names.size());
        const int count = data[1] % 10;
        data += 2;
        size -= 2;
        ArgumentList arguments;
        for (int i = 0; i < count; ++i)
            arguments.append(valueFrom(data, size));
        if (leftOut(name))
            continue;
        target->handleCall(1, name, arguments, &listener);
        target->handleSend(1, name, arguments);
    }
    // Each input starts from an empty dictionary, as a new runner would.
    target->clearObjectDict();
    answeredIds.clear();
    std::fclose(stderr);
    stderr = saved;
    return 0;
}
