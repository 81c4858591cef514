#ifndef WEXEL_QTWRAPPER_LOGQEVENT_H
#define WEXEL_QTWRAPPER_LOGQEVENT_H

#include <QtCore/QSet>

#include <string>

class QEvent;
class QObject;

namespace Wexel {
namespace QtWrapper {

// One info line for an event of a logged type: the receiver, the type and
// the event's own data, after "prefix: " unless the prefix is empty.
void logQEvent(QObject *receiver, QEvent *event, const std::string &prefix);
// The same for events whose type is in the set only.
void logQEvent(QObject *receiver, QEvent *event, const std::string &prefix, const QSet<int> &types);
// The line without the prefix; empty for a type that is not logged.
QString qEventLogLine(QObject *receiver, QEvent *event);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_LOGQEVENT_H
