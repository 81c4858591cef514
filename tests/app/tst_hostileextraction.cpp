#include "hostilerepositoryfixture.h"
#include "privatetmpfs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace EntryTest;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

// Extractions that meet a full volume, or another package's link.
class tst_HostileExtraction : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = makeInstaller();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void fullVolume();
    void maintenanceToolDoesNotFit();
    void declaredSizeExceeded();
    void linkRaceBetweenPackages();
};

// On a volume that fills up, the roll-back removes the file begun even when
// the list of written files could not be written either.
void tst_HostileExtraction::fullVolume()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    QVERIFY(QDir().mkpath(root));
    // Room for the maintenance tool, which the space check counts, and 2 MiB;
    // the payload is larger.
    const qint64 tool = QFileInfo(InstallerUnderTest::executable()).size();
    const qint64 volumeSize = tool + 2 * 1024 * 1024;
    const Outcome mounted = runProgram(QStringLiteral("mount"), { QStringLiteral("-t"), QStringLiteral("tmpfs"),
        QStringLiteral("-o"), QStringLiteral("size=%1k").arg(volumeSize / 1024), QStringLiteral("tavlo-test"), root });
    if (mounted.exitCode != 0)
        QSKIP(qPrintable(QLatin1String("cannot mount a tmpfs here: ") + mounted.all()));
    const auto unmount = qScopeGuard([&root] {
        runProgram(QStringLiteral("umount"), { root });
    });

    // Bytes that pack quickly (random ones took seconds to pack) and are
    // written whole: no run of zeros a sparse write could skip.
    const QByteArray noise(int(tool) + 4 * 1024 * 1024, 'n');
    // Declared small, so that the disk-space check, which sees the tmpfs,
    // lets the extraction start and run into the full volume.
    QVERIFY(writeRepository({ package(QStringLiteral("large"), { { QStringLiteral("share/large.bin"), noise } }) },
                            QByteArray("UncompressedSize=\"") + QByteArray::number(noise.size()) + '"',
                            QByteArray("UncompressedSize=\"1024\"")));

    const Outcome outcome = install(m_installer, root, { QStringLiteral("large") });
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("No space left on device")), qPrintable(outcome.all()));
    QVERIFY2(!QFileInfo::exists(root + QLatin1String("/share/large.bin")),
             qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
    const QStorageInfo volume(root);
    QVERIFY2(volume.bytesAvailable() > volume.bytesTotal() / 2,
             qPrintable(entriesBelow(root).join(QLatin1Char(' '))));
    // The run stopped on an error, which its last lines name; no one canceled.
    QVERIFY2(!outcome.all().contains(QLatin1String("canceled by user")), qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QRegularExpression(QStringLiteral("Installation canceled: .*No space left on device"))),
             qPrintable(outcome.all().right(2000)));
}

// The payload fits, the maintenance tool written after it does not: the run
// fails and rolls back like at any other step, and never says it finished.
void tst_HostileExtraction::maintenanceToolDoesNotFit()
{
    // The tool is as large as the installer it is written from, which
    // differs much between builds (sanitized, plain, cross-built).
    const qint64 tool = QFileInfo(m_installer).size();
    // Room for the tool and a little more, so that the space check, which
    // believes the declared size, passes; room for the payload with half a
    // tool to spare, not for the payload and the tool.
    const QByteArray noise(int(4 * 1024 * 1024 + tool / 2), 'n');
    const PrivateTmpfs volume(m_dir->filePath(QStringLiteral("volume")),
                              QString::number((tool + 4 * 1024 * 1024) / 1024) + QLatin1Char('k'));
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNot()));
    QVERIFY(writeRepository({ package(QStringLiteral("large"), { { QStringLiteral("share/large.bin"), noise } }) },
                            QByteArray("UncompressedSize=\"") + QByteArray::number(noise.size()) + '"',
                            QByteArray("UncompressedSize=\"1024\"")));

    const QString root = volume.path() + QLatin1String("/Hostile");
    const Outcome outcome = install(m_installer, root, { QStringLiteral("large") });
    const QString all = outcome.all();
    QVERIFY2(outcome.exitCode != 0, qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Error writing Maintenance Tool")), qPrintable(all));
    // The reason names the file in quotes of its own, shown once and plain.
    const QString toolLines = all.split(QLatin1Char('\n')).filter(QLatin1String("Maintenance Tool")).join(u'\n');
    QVERIFY2(toolLines.contains(QLatin1String("Error writing Maintenance Tool: Copy failed: Cannot write "
                                              "\"maintenancetool.new\"")), qPrintable(toolLines));
    QVERIFY2(!toolLines.contains(QLatin1String("\\\"")), qPrintable(toolLines));
    QVERIFY2(!all.contains(QLatin1String("Installation finished!")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Installation aborted!")), qPrintable(all));
    QVERIFY2(entriesBelow(root).isEmpty(), qPrintable(entriesBelow(root).join(QLatin1Char(' '))));

    // The log outlives the roll-back, and the last line says where it is.
    const QRegularExpression kept(QStringLiteral("The log of this run is kept in (\\S+)\\.( |$)"));
    const QRegularExpressionMatch named = kept.match(outcome.out.trimmed().section(QLatin1Char('\n'), -1));
    QVERIFY2(named.hasMatch(), qPrintable(outcome.out.right(300) + QLatin1String("\n----\n") + outcome.err.right(300)));
    const QString log = named.captured(1);
    QVERIFY2(!log.startsWith(root), qPrintable(log));
    const QByteArray logged = fileBytes(log);
    QFile::remove(log);
    QVERIFY2(logged.contains("Error writing Maintenance Tool: Copy failed: Cannot write \"maintenancetool.new\""),
             logged.right(1500).constData());
    QVERIFY2(logged.contains("Installation aborted!"), logged.right(1500).constData());
}

// An archive that unpacks to far more than its package declares stops at
// twice the declared size and 64 MiB more, not at a full disk.
void tst_HostileExtraction::declaredSizeExceeded()
{
    const QByteArray zeros(80 * 1024 * 1024, '\0');
    RepositoryPackage bomb = package(QStringLiteral("bomb"), { { QStringLiteral("share/zeros.bin"), zeros } });
    QVERIFY(writeRepository({ bomb }, QByteArray("UncompressedSize=\"") + QByteArray::number(zeros.size()) + '"',
                            QByteArray("UncompressedSize=\"1024\"")));
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));

    const Outcome outcome = install(m_installer, root, { QStringLiteral("bomb") });
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QStringLiteral("The archive holds more data than its package declares: "
                                                   "extraction stopped after ")), qPrintable(outcome.all()));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/zeros.bin")));
}

// One package makes data/lnk a link to a folder outside, the other writes
// below data/lnk; both are extracted at the same time. Whichever comes
// first, nothing is written outside. TAVLO_RACE_RUNS=100 for the series.
void tst_HostileExtraction::linkRaceBetweenPackages()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QLatin1String("/victim"), "original"));

    QList<RepositoryFile> linking;
    for (int i = 0; i < 100; ++i)
        linking.append({ QStringLiteral("a/f%1").arg(i), "a" });
    linking.append({ QStringLiteral("data/lnk"), QByteArray(), 0777, outside });
    QList<RepositoryFile> writing;
    for (int i = 0; i < 100; ++i)
        writing.append({ QStringLiteral("data/lnk/x%1").arg(i), "b" });
    QVERIFY(writeRepository({ package(QStringLiteral("linking"), linking),
                              package(QStringLiteral("writing"), writing) }));

    const int runs = qMax(1, qEnvironmentVariableIntValue("TAVLO_RACE_RUNS") ?: 2);
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        const QString root = m_dir->filePath(QStringLiteral("run%1").arg(run));
        const Outcome outcome = install(m_installer, root,
                                        { QStringLiteral("linking"), QStringLiteral("writing") });
        QVERIFY2(outcome.exitCode != -1, "the run did not end");
        if (outcome.exitCode != 0)
            ++failed;
        QCOMPARE(entriesBelow(outside), QStringList{ QStringLiteral("victim") });
        QCOMPARE(fileBytes(outside + QLatin1String("/victim")), QByteArray("original"));
        QDir(root).removeRecursively();
    }
    qDebug("%d of %d runs failed, none wrote outside", failed, runs);
}

QTEST_GUILESS_MAIN(tst_HostileExtraction)
#include "tst_hostileextraction.moc"
