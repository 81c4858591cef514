// Sends arbitrary argument lists to every runner function, as a call and as
// a one-way message. No list, however short or oddly typed, may read past
// its end or crash a dispatcher. Functions that end the process or touch
// files are left out: their arguments are checked the same way.
#include "autprocess.h"
#include "hook.h"
#include "hookfunctionid.h"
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

class Forget : public ResponseListener<ArgumentList>
{
public:
    void response(FunctionCallResult<ArgumentList>) override {}
};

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
    switch (kind % 8) {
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
    default:
        return QByteArray(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 8)));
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
    if (size < 2)
        return 0;
    const QString name = names.at(data[0] % names.size());
    const int count = data[1] % 10;
    data += 2;
    size -= 2;
    if (leftOut(name))
        return 0;
    ArgumentList arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(valueFrom(data, size));

    // The diagnostics are expected; they would drown the fuzzer's output.
    std::FILE *saved = stderr;
    stderr = std::fopen("/dev/null", "w");
    Forget listener;
    hook()->handleCall(1, name, arguments, &listener);
    hook()->handleSend(1, name, arguments);
    std::fclose(stderr);
    stderr = saved;
    return 0;
}
