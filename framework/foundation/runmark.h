#ifndef TAVLO_RUNMARK_H
#define TAVLO_RUNMARK_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// The mark a run puts in the names of the temporary folders it makes: its
// process id, the time the process started, the process-id namespace it runs
// in and the machine's boot id without its dashes
// ("4711.123456.4026531836.417b8b1a917748ff8fea036c9b6f6620"). A killed run
// cannot remove its folders; the mark lets a later run tell them from those
// of a run that is still going, also when the process id has been given to
// another process since. A run of another namespace (a container that shares
// the temporary folder) cannot be looked up, nor one of another boot (another
// machine sharing the folder), nor one whose mark has no boot id: their
// folders stay.
class RunMark
{
public:
    // This process's mark.
    static QString current();
    // The mark of the process with that id, empty when none runs.
    static QString of(qint64 pid);
    // Whether the process that the mark names still runs (a zombie does not).
    // A mark that cannot be read, or that this machine cannot look up,
    // counts as live: nothing of it is removed.
    static bool isLive(const QString &mark);

    // A kind of folder the product makes: the prefix, then a mark, "-" and
    // what matches suffixPattern (a regular expression).
    struct Leftover
    {
        QString prefix;
        QString suffixPattern;
    };
    // The suffix of generateTemporaryDirectory(): five letters or digits
    // and a number from 1.
    static QString numberedSuffix();
    // The suffix of a QTemporaryDir whose template ends in "XXXXXX".
    static QString temporaryDirSuffix();

    // Removes the folders directly in directory whose names are of one of
    // the kinds, with a mark of a run that is gone, and that belong to this
    // user. Never follows a link, never enters another file system or mount:
    // a folder with one mounted inside stays, with what is mounted. Returns
    // the paths removed.
    static QStringList removeLeftovers(const QString &directory, const QList<Leftover> &kinds);
};

} // namespace Tavlo

#endif // TAVLO_RUNMARK_H
