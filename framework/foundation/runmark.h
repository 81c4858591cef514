#ifndef TAVLO_RUNMARK_H
#define TAVLO_RUNMARK_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// The mark a run puts in the names of the temporary folders it makes: its
// process id, the time the process started and the process-id namespace it
// runs in ("4711.123456.4026531836"). A killed run cannot remove its
// folders; the mark lets a later run tell them from those of a run that is
// still going, also when the process id has been given to another process
// since. A run of another namespace (a container that shares the temporary
// folder) cannot be looked up, so its folders stay.
class RunMark
{
public:
    // This process's mark.
    static QString current();
    // The mark of the process with that id, empty when none runs.
    static QString of(qint64 pid);
    // Whether the process that the mark names still runs (a zombie does not).
    // A mark that cannot be read counts as live: nothing of it is removed.
    static bool isLive(const QString &mark);

    // Removes the folders directly in directory whose names are one of the
    // prefixes, a mark of a run that is gone, "-" and anything, and that
    // belong to this user. Never follows a link. Returns their paths.
    static QStringList removeLeftovers(const QString &directory, const QStringList &prefixes);
};

} // namespace Tavlo

#endif // TAVLO_RUNMARK_H
