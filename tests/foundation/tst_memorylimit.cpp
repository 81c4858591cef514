/*
 * Checks how the memory a process may use is worked out from the proc files and the control group
 * tree, in both cgroup versions. Each row of read_data() describes a small file tree and four
 * expected numbers in bytes. read() writes the tree into a temporary folder and points
 * MemoryLimit::read() at its "proc" and "cg" folders, so the results do not depend on the machine.
 * A value of 0 stands for no limit or for a number that could not be read.
 */
#include "memorylimit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::MemoryLimit;

namespace {

const quint64 MiB = 1024 * 1024;

// Files below the temporary folder: "path=content" each.
using Files = QList<std::pair<QString, QByteArray>>;

// Creates the parent folders of each path as needed and stops at the first failure, so a row is
// not tested against half a tree.
bool writeFiles(const QString &root, const Files &files)
{
    for (const auto &[path, content] : files) {
        const QString full = root + QLatin1Char('/') + path;
        QFile file(full);
        if (!QDir().mkpath(QFileInfo(full).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(content) != content.size()) {
            return false;
        }
    }
    return true;
}

// Version 2 has a single line with an empty controller list. The group's folder is the path below
// the root of the tree.
const QByteArray V2Self = "0::/user.slice/ci.scope\n";
// Version 1 has one line per hierarchy, as "id:controllers:path". The memory controller can share
// its line with others, so the middle field has to be split at the commas.
const QByteArray V1Self = "12:pids:/docker/abc\n4:cpu,memory:/docker/abc\n1:name=systemd:/docker/abc\n";
const QByteArray MemInfo = "MemTotal:       16384000 kB\nMemFree:  100 kB\n"
                           "MemAvailable:    8192000 kB\nBuffers: 10 kB\n";

} // namespace

class tst_MemoryLimit : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void tst_MemoryLimit::read_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<quint64>("cgroupLimit");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("usable");
    // What is used up already: the group's usage less its page cache. Shared memory is included in
    // "file" but cannot simply be dropped, so it is taken out of the cache first. With a usage of
    // 300 MiB, file 220 MiB and shmem 20 MiB, that is 300 - (220 - 20) = 100 MiB.
    QTest::addColumn<quint64>("held");

    // The MemAvailable value of MemInfo in bytes, 8000 MiB. Usable is the smaller of this and the
    // limit, as far as they are known.
    const quint64 available = 8192000ull * 1024;
    const Files v2 = { { "proc/self/cgroup", V2Self }, { "proc/meminfo", MemInfo } };
    QTest::newRow("v2 limit") << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "536870912\n" } })
                              << 512 * MiB << available << 512 * MiB << quint64(0);
    // The word "max" means that this group sets no limit, which is reported as 0.
    QTest::newRow("v2 max") << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "max\n" } })
                            << quint64(0) << available << available << quint64(0);
    // A parent's limit holds for the folders below it.
    QTest::newRow("v2 parent smaller")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "max\n" },
                        { "cg/user.slice/memory.max", "268435456\n" } })
        << 256 * MiB << available << 256 * MiB << quint64(0);
    // A container sees its own folder as the root.
    QTest::newRow("v2 namespace root")
        << Files{ { "proc/self/cgroup", "0::/\n" }, { "proc/meminfo", MemInfo },
                  { "cg/memory.max", "402653184" } }
        << 384 * MiB << available << 384 * MiB << quint64(0);
    // The limit of 64 GiB is reported as it stands, but usable stays at the 8000 MiB that are
    // there.
    QTest::newRow("v2 above available")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "68719476736\n" } })
        << 64 * 1024 * MiB << available << available << quint64(0);

    const Files v1 = { { "proc/self/cgroup", V1Self }, { "proc/meminfo", MemInfo } };
    // In version 1 the controller has its own folder, so the group's path is looked up below
    // "cg/memory".
    QTest::newRow("v1 limit")
        << (v1 + Files{ { "cg/memory/docker/abc/memory.limit_in_bytes", "1073741824\n" } })
        << 1024 * MiB << available << 1024 * MiB << quint64(0);
    // This is 2^63 - 4096, the number version 1 shows when no limit is set. It has to be read as
    // none and not as a huge limit.
    QTest::newRow("v1 unlimited")
        << (v1 + Files{ { "cg/memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n" } })
        << quint64(0) << available << available << quint64(0);
    // The host's path is not mounted inside the container: its root is.
    QTest::newRow("v1 mounted at the container")
        << (v1 + Files{ { "cg/memory/memory.limit_in_bytes", "134217728\n" } })
        << 128 * MiB << available << 128 * MiB << quint64(0);
    // With both versions mounted, the "0::" line is present too. The memory line of version 1
    // decides, giving 200 MiB.
    QTest::newRow("v1 under a v2 tree without memory")
        << Files{ { "proc/self/cgroup", V1Self + "0::/\n" }, { "proc/meminfo", MemInfo },
                  { "cg/memory/docker/abc/memory.limit_in_bytes", "209715200" } }
        << 200 * MiB << available << 200 * MiB << quint64(0);

    QTest::newRow("absent limit") << v2 << quint64(0) << available << available << quint64(0);
    QTest::newRow("absent everything") << Files{} << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    // An available value of 0 means unknown here. Taking the smaller number blindly would make
    // usable 0 instead of 1 MiB.
    QTest::newRow("absent meminfo")
        << Files{ { "proc/self/cgroup", V2Self }, { "cg/user.slice/ci.scope/memory.max", "1048576" } }
        << MiB << quint64(0) << MiB << quint64(0);

    QTest::newRow("garbage limit")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "lots\n" } })
        << quint64(0) << available << available << quint64(0);
    // Must not wrap around to a huge unsigned number.
    QTest::newRow("negative limit")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "-1\n" } })
        << quint64(0) << available << available << quint64(0);
    // None of these lines names a usable group: there are no fields, empty fields or no path. The
    // limit at the root is there to show that it is not picked up in that case.
    QTest::newRow("garbage cgroup lines")
        << Files{ { "proc/self/cgroup", "nonsense\n::\n4:memory\n" }, { "proc/meminfo", MemInfo },
                  { "cg/memory.max", "1048576" } }
        << quint64(0) << available << available << quint64(0);
    // A path that climbs out of the root is not followed.
    QTest::newRow("climbing path")
        << Files{ { "proc/self/cgroup", "0::/../outside\n" }, { "proc/meminfo", MemInfo },
                  { "outside/memory.max", "1048576" } }
        << quint64(0) << available << available << quint64(0);
    QTest::newRow("garbage meminfo")
        << Files{ { "proc/self/cgroup", V2Self }, { "proc/meminfo", "MemAvailable: many kB\n" } }
        << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    // A number with a unit other than kB is rejected, not taken as kilobytes.
    QTest::newRow("meminfo in pages")
        << Files{ { "proc/self/cgroup", V2Self }, { "proc/meminfo", "MemAvailable: 4 pages\n" } }
        << quint64(0) << quint64(0) << quint64(0) << quint64(0);

    // What the limit holds already: the usage of the group that sets it,
    // less the page cache, or the resident memory where that is larger.
    QTest::newRow("v2 usage less the page cache")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "536870912\n" },
                        { "cg/user.slice/ci.scope/memory.current", "314572800\n" },
                        { "cg/user.slice/ci.scope/memory.stat",
                          "anon 104857600\nfile 230686720\nkernel 1\nshmem 20971520\n" } })
        << 512 * MiB << available << 512 * MiB << 100 * MiB;
    // The parent sets the limit, so its usage of 200 MiB counts and not the 50 MiB of the group
    // below.
    QTest::newRow("v2 usage of the group that sets the limit")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "max\n" },
                        { "cg/user.slice/ci.scope/memory.current", "52428800\n" },
                        { "cg/user.slice/memory.max", "268435456\n" },
                        { "cg/user.slice/memory.current", "209715200\n" } })
        << 256 * MiB << available << 256 * MiB << 200 * MiB;
    // The totals include the groups below, so they are used and the plain "cache" is ignored: 150
    // - 50 = 100 MiB.
    QTest::newRow("v1 usage less the page cache")
        << (v1 + Files{ { "cg/memory/docker/abc/memory.limit_in_bytes", "1073741824\n" },
                        { "cg/memory/docker/abc/memory.usage_in_bytes", "157286400\n" },
                        { "cg/memory/docker/abc/memory.stat",
                          "cache 1\nrss 2\ntotal_cache 52428800\ntotal_shmem 0\n" } })
        << 1024 * MiB << available << 1024 * MiB << 100 * MiB;
    // The libraries' pages are page cache: only the anonymous and shared
    // memory of the process counts.
    QTest::newRow("resident memory larger")
        << (v2 + Files{ { "proc/self/status", "Name:\tinstaller\nVmRSS:\t  163840 kB\n"
                                              "RssAnon:\t  112640 kB\nRssFile:\t   40960 kB\n"
                                              "RssShmem:\t   10240 kB\n" },
                        { "cg/user.slice/ci.scope/memory.max", "536870912\n" },
                        { "cg/user.slice/ci.scope/memory.current", "52428800\n" } })
        << 512 * MiB << available << 512 * MiB << 120 * MiB;
    // Without RssAnon, the whole VmRSS is taken: 30720 kB are 30 MiB. The group's usage of 1 GiB
    // is left out, as no group sets a limit. In the row before, RssAnon and RssShmem give 110 + 10
    // = 120 MiB, which beats the group's 50 MiB.
    QTest::newRow("no limit: a kernel without RssAnon")
        << (v2 + Files{ { "proc/self/status", "VmRSS: 30720 kB\n" },
                        { "cg/user.slice/ci.scope/memory.current", "1073741824\n" } })
        << quint64(0) << available << available << 30 * MiB;
    // Read apart, the two may disagree.
    QTest::newRow("page cache above the usage")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "536870912\n" },
                        { "cg/user.slice/ci.scope/memory.current", "1048576\n" },
                        { "cg/user.slice/ci.scope/memory.stat", "file 2097152\n" } })
        << 512 * MiB << available << 512 * MiB << quint64(0);
    // Neither source of the usage can be read, so held is 0 while the limit itself stays valid.
    QTest::newRow("garbage usage")
        << (v2 + Files{ { "cg/user.slice/ci.scope/memory.max", "536870912\n" },
                        { "cg/user.slice/ci.scope/memory.current", "much\n" },
                        { "proc/self/status", "VmRSS: lots kB\n" } })
        << 512 * MiB << available << 512 * MiB << quint64(0);
}

void tst_MemoryLimit::read()
{
    QFETCH(Files, files);
    QFETCH(quint64, cgroupLimit);
    QFETCH(quint64, available);
    QFETCH(quint64, usable);
    QFETCH(quint64, held);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFiles(dir.path(), files));
    // Both folders lie inside the temporary one. The "outside" folder of the climbing row is
    // therefore a real neighbour of "cg" that a followed ".." would reach.
    const MemoryLimit limit = MemoryLimit::read(dir.filePath(QStringLiteral("proc")),
                                                dir.filePath(QStringLiteral("cg")));
    QCOMPARE(limit.cgroupLimit(), cgroupLimit);
    QCOMPARE(limit.available(), available);
    QCOMPARE(limit.usable(), usable);
    // The numbers are unsigned, so a page cache of 2 MiB above a usage of 1 MiB has to end at 0
    // and not wrap around.
    QCOMPARE(limit.held(), held);
}

QTEST_GUILESS_MAIN(tst_MemoryLimit)
#include "tst_memorylimit.moc"
