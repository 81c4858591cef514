#include "stringtokeyandstate.h"

#include "keyeventinfo.h"

#include <QtGui/QKeySequence>

namespace Wexel {
namespace QtWrapper {

bool stringToKeyAndState(const QString &text, int *key, int *state)
{
    const QString name = normalizeSpecialKeyText(text).first;
    if (name.isEmpty())
        return false;
    // A lone modifier is a key of its own, which the sequence parser does
    // not take for one.
    std::vector<KeyEventInfo> modifier;
    if (singleModifierKeyToKeyEventInfo(name, modifier)) {
        *key = modifier.front().key;
        *state = int(Qt::NoModifier);
        return true;
    }
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return false;
    const int combined = sequence[0].toCombined();
    const Qt::Key parsed = keyFromSequence(combined);
    if (parsed == Qt::Key_unknown)
        return false;
    *key = int(parsed);
    *state = int(modifiersFromSequence(combined));
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
