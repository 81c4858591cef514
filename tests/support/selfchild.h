#ifndef TAVLO_TESTS_SELFCHILD_H
#define TAVLO_TESTS_SELFCHILD_H

// Runs the test program again as a child, for what is fixed once per
// process (an environment switch, the platform, a scale factor): the child
// runs the named test functions with the extra variables and a marker
// variable set, so that its functions know they are the child's.
//
//     if (!qEnvironmentVariableIsSet(Marker)) {
//         const QByteArray output = TestSupport::runSelfChild(Marker, {"childCase"}, extra);
//         QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
//     }

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

namespace TestSupport {

// The child's output, or a text that says why it failed.
inline QByteArray runSelfChild(const char *marker, const QStringList &functions, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    if (!child.waitForFinished(50000))
        return "child did not finish";
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return "child failed:\n" + output;
    return output;
}

} // namespace TestSupport

#endif // TAVLO_TESTS_SELFCHILD_H
