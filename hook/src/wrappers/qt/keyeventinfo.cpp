#include "keyeventinfo.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeySequence>

namespace Wexel {
namespace QtWrapper {

FunctionCallResult<void> textToKeyEventInfo(const QString &text, std::vector<KeyEventInfo> &out)
{
    out.clear();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
        const auto normalized = normalizeSpecialKeyText(text.mid(1, text.size() - 2));
        return specialKeyTextToKeyEventInfo(normalized.first, normalized.second, out);
    }
    return plainTextToKeyEventInfo(text, out);
}

FunctionCallResult<void> plainTextToKeyEventInfo(const QString &text, std::vector<KeyEventInfo> &out)
{
    out.reserve(out.size() + size_t(text.size()));
    for (const QChar c : text) {
        const Qt::KeyboardModifiers modifiers =
            c.category() == QChar::Letter_Uppercase ? Qt::ShiftModifier : Qt::NoModifier;
        out.emplace_back(Qt::Key(c.toUpper().unicode()), modifiers, QString(c));
    }
    return FunctionCallResult<void>::success();
}

QPair<QString, Qt::KeyboardModifiers> normalizeSpecialKeyText(const QString &text)
{
    const QString command = QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta)
                                ? QStringLiteral("Meta")
                                : QStringLiteral("Ctrl");
    QString name = text;
    name.replace(QLatin1String("Control"), QLatin1String("Ctrl"));
    name.replace(QLatin1String("Command"), command);
    name.replace(QLatin1String("Cmd"), command);
    Qt::KeyboardModifiers modifiers;
    tryHandleNumPad(name, modifiers);
    return qMakePair(name, modifiers);
}

void tryHandleNumPad(QString &name, Qt::KeyboardModifiers &modifiers)
{
    for (const QLatin1String prefix : {QLatin1String("NumPad"), QLatin1String("Keypad_")}) {
        if (name.startsWith(prefix)) {
            name.remove(0, prefix.size());
            modifiers |= Qt::KeypadModifier;
            return;
        }
    }
}

bool singleModifierKeyToKeyEventInfo(const QString &name, std::vector<KeyEventInfo> &out)
{
    static const struct
    {
        const char *name;
        Qt::Key key;
    } modifierKeys[] = {
        {"Ctrl", Qt::Key_Control}, {"Shift", Qt::Key_Shift}, {"Alt", Qt::Key_Alt}, {"Meta", Qt::Key_Meta}};
    for (const auto &entry : modifierKeys) {
        if (name == QLatin1String(entry.name)) {
            out.emplace_back(entry.key, Qt::NoModifier, QString());
            return true;
        }
    }
    return false;
}

Qt::Key keyFromSequence(int combined)
{
    const int key = combined & 0x01FFFFFF;
    return key == 0 ? Qt::Key_unknown : Qt::Key(key);
}

Qt::KeyboardModifiers modifiersFromSequence(int combined)
{
    return Qt::KeyboardModifiers(uint(combined) & 0xFE000000u);
}

FunctionCallResult<void> specialKeyTextToKeyEventInfo(const QString &name, Qt::KeyboardModifiers modifiers,
                                                      std::vector<KeyEventInfo> &out)
{
    if (name.isEmpty())
        return FunctionCallResult<void>::success();
    if (singleModifierKeyToKeyEventInfo(name, out))
        return FunctionCallResult<void>::success();

    const QKeySequence sequence(name, QKeySequence::NativeText);
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (sequence.count() != 1)
        return FunctionCallResult<void>::error(
            QStringLiteral("Qt failed to parse key sequence for shortcut text ") + quoted);
    const int combined = sequence[0].toCombined();
    const Qt::Key key = keyFromSequence(combined);
    if (key == Qt::Key_unknown)
        return FunctionCallResult<void>::error(QStringLiteral("Qt failed to parse shortcut text ") + quoted);

    const Qt::KeyboardModifiers all = modifiers | modifiersFromSequence(combined);
    QString text;
    if (key <= 0xFFFF && (all == Qt::NoModifier || all == Qt::KeypadModifier)) {
        const QChar c{char16_t(key)};
        if (c.isPrint())
            text = c;
    }
    out.emplace_back(key, all, text);
    return FunctionCallResult<void>::success();
}

Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace QtWrapper
} // namespace Wexel
