// bench_hookclasstable
// The installer's memory once a test runner has attached to its hook and
// read the class table ("allClasses"), as a user starts it with
// --wexel-port: this tree's installer (BENCH_INSTALLER names another)
// against a reference one (BENCH_REFERENCE, for example a build of a tree
// without the generated Qt classes), alternately, BENCH_RUNS pairs (default
// 3). Printed per installer: the resident memory before the runner attaches
// (the floor), a second after it attached, the peak and the resident memory
// a second after the table was read, and the growth of each over the
// reference.

#include "benchutils.h"
#include "runnerstandin.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Subject
{
    QString name;
    QString executable;
    std::unique_ptr<SampleSite> site;
    std::vector<double> floorMiB;
    std::vector<double> attachedMiB;
    std::vector<double> peakMiB;
    std::vector<double> steadyMiB;
    std::vector<double> firstReadMs;
    std::vector<double> againReadMs;
    qint64 tableBytes = 0;
};

// A field of /proc/PID/status in MiB.
double statusMiB(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool run(Subject *subject)
{
    QProcess installer;
    QProcessEnvironment environment = subject->site->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    installer.setProcessEnvironment(environment);
    installer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    installer.setStandardOutputFile(QProcess::nullDevice());
    const quint16 port = RunnerStandIn::unusedPort();
    installer.start(subject->site->installer(), {QStringLiteral("--wexel-port"), QString::number(port)});
    if (port == 0 || !installer.waitForStarted(10000))
        return false;
    const qint64 pid = installer.processId();
    std::unique_ptr<RunnerStandInThread> runner;
    // The port listens once the wizard is up; until then attaching fails.
    bool attached = false;
    for (int i = 0; i < 300 && !attached && installer.state() == QProcess::Running; ++i) {
        wait(100);
        const double floor = statusMiB(pid, "VmRSS");
        runner.reset(new RunnerStandInThread);
        attached = runner->attachAndHookUp(port, 20000);
        if (attached)
            subject->floorMiB.push_back(floor);
    }
    if (!attached)
        return false;
    wait(1000);
    subject->attachedMiB.push_back(statusMiB(pid, "VmRSS"));
    QElapsedTimer clock;
    clock.start();
    const auto table = runner->callAndWait(QStringLiteral("allClasses"), {}, 60000);
    if (table.isError() || table.value().isEmpty())
        return false;
    subject->firstReadMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    subject->tableBytes = table.value().first().toByteArray().size();
    // A runner that reads the table again, as one that attaches anew does.
    clock.restart();
    if (runner->callAndWait(QStringLiteral("allClasses"), {}, 60000).isError())
        return false;
    subject->againReadMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    wait(1000);
    subject->peakMiB.push_back(statusMiB(pid, "VmHWM"));
    subject->steadyMiB.push_back(statusMiB(pid, "VmRSS"));
    runner->closeConnections();
    runner.reset();
    installer.kill();
    installer.waitForFinished(10000);
    return true;
}

// The subject's own sample installer, made on its executable.
bool prepare(Subject *subject)
{
    subject->site.reset(new SampleSite);
    qputenv("TAVLO_TEST_INSTALLER", QFile::encodeName(subject->executable));
    if (QFileInfo(subject->executable).isExecutable() && subject->site->prepare()
        && subject->site->makeInstaller(QUrl::fromLocalFile(subject->site->repository())))
        return true;
    std::fprintf(stderr, "bench_hookclasstable: no sample installer on %s: %s\n", qPrintable(subject->executable),
                 qPrintable(subject->site->errorString()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsEmpty("BENCH_RUNS") ? 3 : qEnvironmentVariableIntValue("BENCH_RUNS");
    std::vector<Subject> subjects(1);
    subjects[0].name = QStringLiteral("classtable");
    subjects[0].executable = Bench::installerExecutable(TAVLO_INSTALLER);
    if (!qEnvironmentVariableIsEmpty("BENCH_REFERENCE")) {
        subjects.emplace_back();
        subjects[1].name = QStringLiteral("classtable_reference");
        subjects[1].executable = qEnvironmentVariable("BENCH_REFERENCE");
    }
    for (Subject &s : subjects) {
        if (!prepare(&s))
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < subjects.size(); ++k) {
            Subject &s = subjects[(k + size_t(i)) % subjects.size()];
            if (!run(&s)) {
                std::fprintf(stderr, "bench_hookclasstable: %s gave no class table\n", qPrintable(s.name));
                return 1;
            }
        }
    }
    for (const Subject &s : subjects) {
        std::printf("%s_bytes: %lld B\n", qPrintable(s.name), static_cast<long long>(s.tableBytes));
        std::printf("%s_first_read: %.0f ms\n", qPrintable(s.name), median(s.firstReadMs));
        std::printf("%s_second_read: %.0f ms\n", qPrintable(s.name), median(s.againReadMs));
        std::printf("%s_floor_rss: %.1f MiB\n", qPrintable(s.name), median(s.floorMiB));
        std::printf("%s_attached_rss: %.1f MiB\n", qPrintable(s.name), median(s.attachedMiB));
        std::printf("%s_peak_rss: %.1f MiB\n", qPrintable(s.name), median(s.peakMiB));
        std::printf("%s_steady_rss: %.1f MiB\n", qPrintable(s.name), median(s.steadyMiB));
        std::printf("%s_steady_over_floor: %.1f MiB\n", qPrintable(s.name), median(s.steadyMiB) - median(s.floorMiB));
    }
    if (subjects.size() == 2) {
        std::printf("classtable_peak_growth: %.1f MiB\n", median(subjects[0].peakMiB) - median(subjects[1].peakMiB));
        std::printf("classtable_steady_growth: %.1f MiB\n",
                    median(subjects[0].steadyMiB) - median(subjects[1].steadyMiB));
    }
    return 0;
}
