#ifndef WEXEL_QTWRAPPER_MATCHTEXT_H
#define WEXEL_QTWRAPPER_MATCHTEXT_H

#include <QtCore/QMap>
#include <QtCore/QString>

struct QMetaObject;
class QObject;

namespace Wexel {
namespace QtWrapper {

// The text without mnemonic markers: '&File' is 'File', 'a&&b&' is 'a&b'.
QString removeMnemonic(const QString &text);
// Where a name's occurrence suffix ('Open_2') starts, or -1.
int find_postfix(const QString &name);
// One item text against one name: exact, by translation or as a wildcard.
bool matchItemName(const QString &text, const QString &pattern, QObject *context);
// The same for one entry of a walk over a widget's entries: the shortcut
// after a tab is cut, equal texts are counted and 'name_n' selects the n-th.
bool matchItemName(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                   QObject *context);
// Menus, menu bars and tab bars: mnemonic markers of the entry do not count.
bool nameMatchesItemText(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                         QObject *context);
// Whether name, as an untranslated source text, is shown as text; only with
// WEXEL_TRANSLATION_AWARE_LOOKUP=1.
bool textMatchesWithTranslation(const QString &name, const QString &text, QObject *object);
bool matchWithBaseClasses(const QMetaObject *metaObject, const QString &name, const QString &text);
bool matchWithAmpersand(const char *context, const QString &name, const QString &text);
QString translated(const char *context, const QString &text);

} // namespace QtWrapper

namespace FString {
int findRev(const QString &string, const QChar &character, int from, bool caseSensitive);
}

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MATCHTEXT_H
