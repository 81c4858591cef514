#include "memorycgroup.h"
#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "samplesite.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <unistd.h>
#include <zlib.h>

// The executable, as a user starts it inside a control group with a memory
// limit, decodes archives that declare a large dictionary as few at a time
// as the limit leaves room for, each counted by the data its window holds,
// and says in its log how many and why; one whose single decoder does not
// fit is decoded after a warning on standard error.
class tst_MemoryLimitedInstall : public QObject
{
    Q_OBJECT

    static constexpr int Components = 4;
    static constexpr quint64 MiB = 1024 * 1024;

    static QString name(int index) { return QStringLiteral("limited.c%1").arg(index); }

    // Sets the dictionary that the first block of an xz stream declares
    // (LZMA2's property: 34 is 512 MiB, 36 is 1 GiB): a decoder takes the
    // data of a smaller one as well.
    static bool declareDictionary(const QString &path, char property)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        // One filter, no sizes: LZMA2 (0x21) with its one property byte.
        if (bytes.size() < 24 || !bytes.startsWith(QByteArray::fromHex("fd377a585a00"))
            || bytes.at(12) != 2 || bytes.at(13) != 0 || bytes.at(14) != 0x21 || bytes.at(15) != 1) {
            return false;
        }
        bytes[16] = property;
        qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 8)),
                        bytes.data() + 20);
        return file.seek(0) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void install_data()
    {
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<char>("dictionary");
        QTest::addColumn<qsizetype>("largest");
        QTest::addColumn<QString>("decoders");
        QTest::addColumn<bool>("warns");

        // Windows of 512 MiB, the first archive's filled with 320 MiB: room
        // under 640 MiB for one such decoder and not for two, whatever the
        // process holds.
        QTest::newRow("one at a time") << 640 * MiB << char(34) << qsizetype(320 * MiB)
            << QStringLiteral(
            "Archives decoded at once: 1 of at most \\d+: each decoder of the largest archive takes "
            "32\\d\\.\\d\\d MB, and of the 640\\.00 MB this process may use [^ ]+ [KMG]?B is left, "
            "which less 32\\.00 MB kept for the rest of the run holds 1 \\(control group limit "
            "640\\.00 MB, held [^,]+, available [^)]+\\)\\.") << false;
        // Windows of 1 GiB over 64 KiB each: a decoder takes what it
        // decodes, which fits.
        QTest::newRow("small data in a large window") << 512 * MiB << char(36) << qsizetype(0)
            << QStringLiteral(
            "Archives decoded at once: [1-9]\\d* of at most \\d+: each decoder of the largest archive "
            "takes 2\\.\\d\\d MB, and of the 512\\.00 MB this process may use [^ ]+ [KMG]?B is "
            "left, which less 32\\.00 MB kept for the rest of the run holds [1-9]") << false;
        // A window of 1 GiB that 560 MiB fill, under 512 MiB: the warning
        // comes before the kernel stops the run.
        QTest::newRow("one does not fit") << 512 * MiB << char(36) << qsizetype(560 * MiB)
            << QString() << true;
    }

    void install()
    {
        QFETCH(quint64, limit);
        QFETCH(char, dictionary);
        QFETCH(qsizetype, largest);
        QFETCH(QString, decoders);
        QFETCH(bool, warns);

        if (geteuid() != 0)
            QSKIP("making a control group needs root");
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is needed");
        TestSupport::MemoryCgroup group(limit);
        if (!group.isValid())
            QSKIP(qPrintable(group.errorString()));

        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        // The first archive's file of the given size, the others' small.
        const auto sizeOf = [largest](int i) { return i == 0 && largest > 0 ? largest : 65536; };
        for (int i = 0; i < Components; ++i) {
            spec.packages.append(TestSupport::RepositoryBuilder::singleFilePackage(
                name(i), QStringLiteral("content.tar.xz"),
                QStringLiteral("data/%1/file.txt").arg(name(i)), QByteArray(sizeOf(i), char('a' + i))));
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, site.repository(), &error),
                 qPrintable(error));
        for (int i = 0; i < Components; ++i) {
            const QString archive = site.repository()
                + QStringLiteral("/%1/1.0.0content.tar.xz").arg(name(i));
            QVERIFY2(declareDictionary(archive, dictionary), qPrintable(archive));
            QFile sha1(archive + QStringLiteral(".sha1"));
            QVERIFY(sha1.open(QIODevice::WriteOnly));
            sha1.write(TestSupport::RepositoryBuilder::sha1Hex(archive));
        }

        NginxFixture nginx;
        QVERIFY2(nginx.start(site.servedRoot()), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        QProcess installer;
        QProcessEnvironment environment = site.environment();
        // A sanitized installer marks a freed window in its shadow, 128 MiB
        // for 1 GiB, a release one has no such cost: four such windows
        // freed at once would end the run under the limit for that alone.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("poison_heap=0"));
        installer.setProcessEnvironment(environment);
        const QStringList command = group.wrap({ site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        installer.start(command.constFirst(), command.mid(1));
        QVERIFY2(installer.waitForFinished(50000), "the installer did not end");
        const QString errors = QString::fromUtf8(installer.readAllStandardError());
        // The archive named, what its decoder needs, what the process may
        // use and what the user can do.
        const QString warning = QStringLiteral(
            "Warning: The decoder of the archive [^\\n]*/%1/1\\.0\\.0content\\.tar\\.xz needs "
            "562\\.\\d\\d MB, but (none|[^\\n]* [KMG]?B) of the 512\\.00 MB this process may use is left for "
            "decoders once the [^\\n]* it holds and 32\\.\\d\\d MB for the rest of the run are set aside\\. "
            "[^\\n]* run it again with a higher memory limit");
        const QRegularExpression named(warning.arg(QRegularExpression::escape(name(0))));
        if (warns) {
            // Decoded all the same, until the kernel stops it.
            QVERIFY2(errors.contains(named), qPrintable(errors));
            QCOMPARE(errors.count(QLatin1String("The decoder of the archive")), 1);
            QCOMPARE(installer.exitStatus(), QProcess::CrashExit);
            QCOMPARE(group.oomKills(), 1);
            return;
        }
        // QtTest cuts long messages: how it ended and stderr first.
        const QString report = QStringLiteral("exit %1 (%2), %3 killed by the kernel\n%4\n")
                                   .arg(installer.exitCode())
                                   .arg(installer.exitStatus() == QProcess::NormalExit ? "normal" : "crash")
                                   .arg(group.oomKills())
                                   .arg(errors.right(300))
            + QString::fromUtf8(installer.readAllStandardOutput()).right(600);
        QVERIFY2(installer.exitStatus() == QProcess::NormalExit && installer.exitCode() == 0,
                 qPrintable(report));
        QVERIFY2(!errors.contains(QLatin1String("The decoder of the archive")), qPrintable(errors));
        for (int i = 0; i < Components; ++i) {
            QCOMPARE(QFileInfo(site.target() + QStringLiteral("/data/%1/file.txt").arg(name(i))).size(),
                     qint64(sizeOf(i)));
        }

        QFile log(site.target() + QStringLiteral("/InstallationLog.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(!text.contains(QLatin1String("The decoder of the archive")), qPrintable(text.right(3000)));

        const QRegularExpression counted(QStringLiteral("Archives decoded at once: [^\\n]*"));
        QVERIFY2(text.contains(QRegularExpression(decoders)), qPrintable(counted.match(text).captured()));
    }
};

QTEST_GUILESS_MAIN(tst_MemoryLimitedInstall)
#include "tst_memorylimitedinstall.moc"
