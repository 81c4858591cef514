// bench_wizardstart
// The wizard started as a user starts it with the test hook's port open
// (--wexel-port), until its first page, and its resident memory while it
// idles there: this tree's installer (BENCH_INSTALLER names another) against
// a reference one (BENCH_REFERENCE, for example a build of the branch before
// a change), alternately, BENCH_RUNS pairs (default 7). A control script
// cancels on the first page after a fixed hold; the figure is the time to
// the exit less the hold, the memory the last sample before the cancel.

#include "benchutils.h"
#include "samplesite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Used twice, as the delay in the control script and as the amount taken off the measured time, so
// both must come from this constant.
constexpr int scHoldMs = 1500;

// HOLD is replaced by the number of milliseconds before the script is written. The answer to the
// cancel question is set before the click, so that the question does not keep the installer
// waiting.
const char scControlScript[] = R"(
function Controller() {}
Controller.prototype.WelcomePageCallback = function() {
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CancelButton, HOLD);
}
)";

// One installer under measurement with its samples. The site is owned here and has to outlive the
// runs, which take their environment and the installer's path from it.
struct Subject
{
    QString name;
    std::unique_ptr<SampleSite> site;
    std::vector<double> firstPageMs;
    std::vector<double> idleMiB;
};

// Reads the kernel's figure, given in kB: "VmRSS: 204800 kB" becomes 200 MiB. Returns 0 when the
// process is gone or has no such line.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The file is read in one go because files under /proc report a size of 0, which makes atEnd()
    // unreliable for them.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Listening without a port lets the system choose a free one. The server closes on return, which
// releases the port for the installer; 0 means that listening failed.
quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// False when the installer does not start, takes over a minute or crashes. The exit code is not
// looked at, since every run ends in a cancel.
bool run(Subject *subject, const QString &script)
{
    QProcess installer;
    QProcessEnvironment environment = subject->site->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    installer.setProcessEnvironment(environment);
    installer.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    installer.start(subject->site->installer(), {QStringLiteral("--script"), script, QStringLiteral("--wexel-port"),
                                                 QString::number(freePort())});
    if (!installer.waitForStarted(10000))
        return false;
    double last = 0;
    // The wait also sets the pace of the sampling, one reading about every 20 ms, yet it returns
    // as soon as the process ends, so the exit time is not rounded up.
    while (!installer.waitForFinished(20)) {
        if (clock.elapsed() > 60000) {
            installer.kill();
            installer.waitForFinished();
            return false;
        }
        const double now = residentMiB(installer.processId());
        // A process on its way out can read as 0, which must not replace the last real sample.
        if (now > 0)
            last = now;
    }
    // The clock started before the launch, so process startup counts: an exit after 2300 ms gives
    // 800 ms.
    subject->firstPageMs.push_back(double(clock.elapsed() - scHoldMs));
    subject->idleMiB.push_back(last);
    return installer.exitStatus() == QProcess::NormalExit;
}

// The variable applies to the whole process, so it is set anew for each subject before its
// installer is made. The site exists even after a failure, which lets main ask it for the error
// text.
bool prepare(Subject *subject, const QString &executable)
{
    subject->site.reset(new SampleSite);
    qputenv("TAVLO_TEST_INSTALLER", QFile::encodeName(executable));
    return subject->site->prepare() && subject->site->makeInstaller(QUrl::fromLocalFile(subject->site->repository()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsEmpty("BENCH_RUNS") ? 7 : qEnvironmentVariableIntValue("BENCH_RUNS");
    const QString reference = qEnvironmentVariable("BENCH_REFERENCE");
    std::vector<Subject> subjects(reference.isEmpty() ? 1 : 2);
    subjects[0].name = QStringLiteral("wizardstart");
    if (!prepare(&subjects[0], Bench::installerExecutable(TAVLO_INSTALLER))) {
        std::fprintf(stderr, "bench_wizardstart: %s\n", qPrintable(subjects[0].site->errorString()));
        return 1;
    }
    if (!reference.isEmpty()) {
        subjects[1].name = QStringLiteral("wizardstart_reference");
        if (!QFileInfo(reference).isExecutable() || !prepare(&subjects[1], reference)) {
            std::fprintf(stderr, "bench_wizardstart: %s is no installer to set against\n", qPrintable(reference));
            return 1;
        }
    }
    // Both subjects run the same script, kept beside the first one's target.
    const QString script = subjects[0].site->target() + QStringLiteral(".qs");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray(scControlScript).replace("HOLD", QByteArray::number(scHoldMs)));
    file.close();
    for (int i = 0; i < runs; ++i) {
        for (size_t k = 0; k < subjects.size(); ++k) {
            // Rotates the order: round 0 runs subjects 0 and 1, round 1 runs 1 and 0. Without a
            // reference the index is always 0.
            Subject &s = subjects[(k + size_t(i)) % subjects.size()];
            if (!run(&s, script)) {
                std::fprintf(stderr, "bench_wizardstart: %s did not reach its first page\n", qPrintable(s.name));
                return 1;
            }
        }
    }
    for (const Subject &s : subjects) {
        std::printf("%s_first_page: %.0f ms\n", qPrintable(s.name), median(s.firstPageMs));
        std::printf("%s_idle_rss: %.1f MiB\n", qPrintable(s.name), median(s.idleMiB));
    }
    // A ratio below 1 means this tree's wizard is the faster one. Memory is given as a difference,
    // positive when this tree uses more.
    if (subjects.size() == 2) {
        std::printf("wizardstart_first_page_ratio: %.3f\n",
                    median(subjects[0].firstPageMs) / median(subjects[1].firstPageMs));
        std::printf("wizardstart_idle_rss_growth: %.1f MiB\n", median(subjects[0].idleMiB) - median(subjects[1].idleMiB));
    }
    return 0;
}
