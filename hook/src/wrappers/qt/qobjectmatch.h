#ifndef WEXEL_QTWRAPPER_QOBJECTMATCH_H
#define WEXEL_QTWRAPPER_QOBJECTMATCH_H

#include "objectname.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// Whether the object matches every property of the name but the scope
// ones. While replaying a candidate is examined to the end and unmatched
// receives what it missed; it may miss as many as the best one before it.
bool qObjectMatches(QObject *object, const ObjectName &name, QList<QString> &unmatched);
// The value against a text: its own mode, then by translation.
bool propValueMatches(const PropertyValue &value, const QString &text, QObject *object);
// True when the mismatch is tolerated; it is noted in candidate then.
bool addPropertyIfReplaying(QList<QString> &candidate, const QString &property, const QList<QString> &caller);
// Whether a property is handled by the lookup's scope rather than matched.
bool isScopeProperty(const QString &name);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTMATCH_H
