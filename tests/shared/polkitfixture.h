#ifndef TAVLO_TESTS_POLKITFIXTURE_H
#define TAVLO_TESTS_POLKITFIXTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A private system bus and authorization daemon with rules of the test's
// own, for a subject that runs the real authorization tool.
//
// The test starts its own executable through run(); that second process
// lives in a mount namespace of its own, so the tmpfs over the bus folder
// and the rules bound over the system's never reach the host. There,
// fixtureMain() brings up the daemons, runs the subject (as nobody or as
// root), passes on its output and exit code, and stops the daemons by pid.
namespace PolkitFixture {

// The option that makes a test executable act as the fixture's inner part.
inline constexpr char Option[] = "--polkit-fixture";

// A rule that answers every exec request of nobody with result, a text
// such as "polkit.Result.YES".
QString ruleFor(const QString &result);
// A rule that refuses nobody's first exec request and grants the later ones.
QString ruleRefusingFirst();

// Empty when root, unshare, setpriv, the bus and the daemon are all there
// and "/" is a mount point; otherwise why the test must be skipped.
QString missingRequirement();
// Empty when user nobody can start program with every library it loads;
// otherwise why not, as when the build lies in a folder only its owner may
// enter (a clone below /root).
QString nobodyCannotStart(const QString &program);

struct Result {
    int exitCode = -1;
    QByteArray output; // the subject's standard output
    QByteArray errors; // the subject's standard error and the fixture's
};

// Runs self with subjectArguments as nobody (asNobody) or root. An empty
// rule starts no daemons; hideTool binds /dev/null over the tool.
Result run(const QString &self, const QString &rule, bool hideTool, bool asNobody,
           const QStringList &subjectArguments, int timeoutMs = 50000);

// Call first in main(): runs the inner part when argv asks for it and
// returns its exit code, or -1 when this is no fixture run.
int fixtureMain(int argc, char **argv);

} // namespace PolkitFixture

#endif // TAVLO_TESTS_POLKITFIXTURE_H
