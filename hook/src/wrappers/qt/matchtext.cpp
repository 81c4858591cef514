#include "matchtext.h"

#include "environment.h"
#include "propertyvalue.h"
#include "qtevents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>

namespace Wexel {
namespace QtWrapper {

namespace {

bool translationAwareLookup()
{
    static const bool on = Environment::getVariable("WEXEL_TRANSLATION_AWARE_LOOKUP") == "1";
    return on;
}

// Item lookups compare the same few patterns against every entry, so each
// pattern is compiled once.
const QRegularExpression &compiledWildcard(const QString &pattern)
{
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 1024)
        cache.clear();
    QRegularExpression expression(QRegularExpression::anchoredPattern(wildcard2regex(pattern)));
    expression.optimize();
    return *cache.insert(pattern, expression);
}

} // namespace

QString removeMnemonic(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result = text;
    for (qsizetype i = 0; i < result.size();) {
        if (result.at(i) == QLatin1Char('&')) {
            result.remove(i, 1);
            if (i < result.size() && result.at(i) == QLatin1Char('&'))
                ++i;
        } else {
            ++i;
        }
    }
    return result;
}

int find_postfix(const QString &name)
{
    const int at = FString::findRev(name, QLatin1Char('_'), -1, true);
    if (at >= 1 && name.at(at - 1) == QLatin1Char('\\'))
        return -1;
    return at;
}

bool matchItemName(const QString &text, const QString &pattern, QObject *context)
{
    QString name = pattern;
    name.replace(QLatin1String("\\_"), QLatin1String("_"));
    if (name == text)
        return true;
    if (textMatchesWithTranslation(name, text, context))
        return true;
    const QRegularExpression &expression = compiledWildcard(name);
    return expression.isValid() && expression.match(text).hasMatch();
}

bool matchItemName(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                   QObject *context)
{
    const qsizetype tab = itemText.lastIndexOf(QLatin1Char('\t'));
    const QString text = tab >= 0 ? itemText.left(tab) : itemText;
    const int count = ++occurrences[text];
    if (matchItemName(text, name, context))
        return true;
    const int at = find_postfix(name);
    if (at < 0)
        return false;
    const int number = name.mid(at + 1).toInt();
    return matchItemName(text, name.left(at), context) && number == count;
}

bool nameMatchesItemText(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                         QObject *context)
{
    return matchItemName(name, removeMnemonic(itemText), occurrences, context);
}

bool textMatchesWithTranslation(const QString &name, const QString &text, QObject *object)
{
    if (!translationAwareLookup() || name.isNull() || text.isNull())
        return false;
    if (!object)
        return matchWithAmpersand("", name, text);
    for (QObject *level = object; level; level = level->parent()) {
        if (matchWithBaseClasses(level->metaObject(), name, text))
            return true;
        if (matchWithAmpersand(level->objectName().toUtf8().constData(), name, text))
            return true;
    }
    return false;
}

bool matchWithBaseClasses(const QMetaObject *metaObject, const QString &name, const QString &text)
{
    for (const QMetaObject *meta = metaObject; meta; meta = meta->superClass()) {
        if (matchWithAmpersand(meta->className(), name, text))
            return true;
        if (!languageChangeEventSeen())
            return false;
    }
    return false;
}

bool matchWithAmpersand(const char *context, const QString &name, const QString &text)
{
    if (translated(context, name) == text)
        return true;
    if (!languageChangeEventSeen())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        QString marked = name;
        marked.insert(i, QLatin1Char('&'));
        if (removeMnemonic(translated(context, marked)) == text)
            return true;
    }
    return false;
}

QString translated(const char *context, const QString &text)
{
    return QCoreApplication::translate(context, text.toUtf8().constData(), nullptr, -1);
}

} // namespace QtWrapper

int FString::findRev(const QString &string, const QChar &character, int from, bool caseSensitive)
{
    return int(string.lastIndexOf(character, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

} // namespace Wexel
