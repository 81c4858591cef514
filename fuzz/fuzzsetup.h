#ifndef TAVLO_FUZZ_FUZZSETUP_H
#define TAVLO_FUZZ_FUZZSETUP_H

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

// What a fuzz target sets up once: the application object its code needs,
// no log output (a log line per input would cost more than the input), and
// a folder of the run's own, removed when the run ends.
namespace FuzzSetup {

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

template <typename Application>
QTemporaryDir *start(const char *name)
{
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = { program.data(), nullptr };
    new Application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler(quiet);
    static QTemporaryDir workDir;
    if (!workDir.isValid())
        std::abort();
    return &workDir;
}

} // namespace FuzzSetup

#endif // TAVLO_FUZZ_FUZZSETUP_H
