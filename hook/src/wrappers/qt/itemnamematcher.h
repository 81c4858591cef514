#ifndef WEXEL_QTWRAPPER_ITEMNAMEMATCHER_H
#define WEXEL_QTWRAPPER_ITEMNAMEMATCHER_H

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// One name matched against many item texts, as matchItemName(text, name,
// context) does: exact, by translation or as a wildcard pattern. The pattern
// is prepared once, so a walk over a large model costs a comparison per item.
class ItemNameMatcher
{
public:
    explicit ItemNameMatcher(const QString &name);

    bool matches(const QString &text, QObject *context) const;
    // Only the translation-aware step, for a second context.
    bool matchesTranslated(const QString &text, QObject *context) const;
    // Whether a second context can change the answer.
    static bool translationAware();

private:
    QString m_name;
    bool m_plain;
    QRegularExpression m_expression;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_ITEMNAMEMATCHER_H
