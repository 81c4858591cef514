#ifndef TAVLO_BENCH_BENCHUTILS_H
#define TAVLO_BENCH_BENCHUTILS_H

// Fresh-process measurement shared by the benchmarks: each run is a new
// process, its wall time, CPU time and peak resident memory taken by wait4,
// and pairs against a peer tool are run alternately and reported as medians,
// always as ours / peer.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Bench {

struct Run
{
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

inline double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs program with arguments, stdout to /dev/null unless keepOutput.
// Writes back what earlier steps left in the page cache, off the clock:
// a side that writes gigabytes would otherwise pay for the writeback of
// the repository made before it or of the other side's run.
inline void settleDisk()
{
    ::sync();
}

// The peak is taken by /usr/bin/time where it is installed: a process
// started straight from this one inherits this one's peak as its floor at
// exec, while time's child starts from time's small image.
inline Run runProcess(const QStringList &command, bool keepOutput = false)
{
    const QString peakFile = QStringLiteral("/tmp/bench-peak-%1").arg(getpid());
    const bool timed = access("/usr/bin/time", X_OK) == 0;
    QStringList full = command;
    if (timed) {
        full = QStringList{ QStringLiteral("/usr/bin/time"), QStringLiteral("-f"), QStringLiteral("%M"),
                            QStringLiteral("-o"), peakFile } + command;
    }
    std::vector<QByteArray> storage;
    for (const QString &part : full)
        storage.push_back(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!keepOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    Run run;
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = nowMs() - start;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (timed) {
        if (FILE *file = std::fopen(peakFile.toLocal8Bit().constData(), "r")) {
            // time writes a status line first when the command failed.
            char line[256];
            double kib = -1;
            while (std::fgets(line, sizeof line, file))
                std::sscanf(line, "%lf", &kib);
            std::fclose(file);
            if (kib >= 0)
                run.peakMiB = kib / 1024.0;
        }
        unlink(peakFile.toLocal8Bit().constData());
    }
    return run;
}

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// False, with a line naming the first one missing, unless every tool is on
// the path.
inline bool haveTools(std::initializer_list<const char *> tools)
{
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is needed\n", tool);
            return false;
        }
    }
    return true;
}

// The proxy variables of the caller would send loopback traffic elsewhere.
inline void unsetProxyVariables()
{
    for (const char *name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                              "ALL_PROXY", "no_proxy", "NO_PROXY" }) {
        unsetenv(name);
    }
}

inline int runsFromEnvironment(int fallback)
{
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS");
    return runs > 0 ? runs : fallback;
}

inline void print(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

// Medians of alternating pairs; false when any run failed.
struct Pairs
{
    QList<double> oursWall, peerWall, oursCpu, peerCpu, oursPeak, peerPeak;
    bool ok = true;

    void add(const Run &ours, const Run &peer)
    {
        ok = ok && ours.ok && peer.ok;
        oursWall.append(ours.wallMs);
        peerWall.append(peer.wallMs);
        oursCpu.append(ours.cpuMs);
        peerCpu.append(peer.cpuMs);
        oursPeak.append(ours.peakMiB);
        peerPeak.append(peer.peakMiB);
    }

    // name_ours, name_<peer>, name_ratio (ours / peer) and name_runs.
    void printTime(const QString &name, const QString &peerName) const
    {
        printRatio(name, peerName, oursWall, peerWall, "ms");
    }
    void printCpu(const QString &name, const QString &peerName) const
    {
        printRatio(name + QStringLiteral("_cpu"), peerName, oursCpu, peerCpu, "ms");
    }
    void printPeak(const QString &name, const QString &peerName) const
    {
        printRatio(name + QStringLiteral("_peak"), peerName, oursPeak, peerPeak, "MiB");
    }
    void printRatio(const QString &name, const QString &peerName, const QList<double> &ours,
                    const QList<double> &peer, const char *unit) const
    {
        const double a = median(ours);
        const double b = median(peer);
        print(name + QStringLiteral("_ours"), a, unit);
        print(name + QLatin1Char('_') + peerName, b, unit);
        print(name + QStringLiteral("_ratio"), b > 0 ? a / b : 0, "x (ours / peer)");
        print(name + QStringLiteral("_runs"), double(ours.size()), "pairs");
    }
};

// Text-like content from a small vocabulary, compressible as sources are.
inline QByteArray textContent(int size, quint32 seed)
{
    static const char *const words[] = { "archive", "entry", "install", "package", "data",
        "component", "return", "const", "value", "string", "path", "file", "the", "of", "if",
        "for", "while", "error", "include", "namespace", "class", "struct", "void", "int" };
    const int wordCount = int(sizeof(words) / sizeof(words[0]));
    QByteArray data;
    data.reserve(size + 16);
    quint32 state = 2463534242u ^ (seed * 2654435761u);
    while (data.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        data.append(words[state % wordCount]);
        data.append((state >> 8) % 11 == 0 ? '\n' : ' ');
    }
    data.truncate(size);
    return data;
}

// Files of text-like content below root, fileSize bytes each but the last,
// totalBytes in all; the bytes written, or -1.
inline qint64 makeTextTree(const QString &root, qint64 totalBytes, int fileSize = 4 * 1024 * 1024)
{
    QDir().mkpath(root);
    qint64 written = 0;
    for (int i = 0; written < totalBytes; ++i) {
        const int size = int(qMin<qint64>(fileSize, totalBytes - written));
        QFile file(root + QStringLiteral("/part%1.txt").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(textContent(size, quint32(i))) != size)
            return -1;
        written += size;
    }
    return written;
}

// Seconds one extraction into target takes with a fresh handler of the
// archive type; -1, with the handler's text, when it fails.
template<typename Archive>
double timedExtract(const QString &archivePath, const QString &target, quint64 count,
                    const char *label)
{
    Archive archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return -1;
    QElapsedTimer timer;
    timer.start();
    const bool ok = archive.extract(target, count);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(archive.errorString()));
    return ok ? seconds : -1;
}

// Runs of two ways of doing the same work, alternating which goes first so
// that neither always finds the other's pages in the cache. seconds(first)
// times one pass, cleanUp follows each; the rates are amount / seconds.
// False when a pass failed.
template<typename Seconds, typename CleanUp>
bool alternateRates(int runs, double amount, Seconds seconds, CleanUp cleanUp,
                    QList<double> *firstRates, QList<double> *secondRates)
{
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool first = (pass == 0) == (i % 2 == 1);
            const double taken = seconds(first);
            cleanUp();
            if (taken <= 0) {
                ok = false;
                continue;
            }
            (first ? firstRates : secondRates)->append(amount / taken);
        }
    }
    return ok;
}

// The installer executable a benchmark wraps: the one built beside it, or
// BENCH_INSTALLER's, so that two builds can be measured with one benchmark.
inline QString installerExecutable(const char *built)
{
    const QByteArray chosen = qgetenv("BENCH_INSTALLER");
    return QString::fromLocal8Bit(chosen.isEmpty() ? QByteArray(built) : chosen);
}

// Peak resident memory of this process so far.
inline double ownPeakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace Bench

#endif // TAVLO_BENCH_BENCHUTILS_H
