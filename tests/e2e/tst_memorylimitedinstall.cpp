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
// as the limit leaves room for and says in its log how many and why; one
// whose single decoder does not fit is decoded after a warning on standard
// error and in the log. The installation is whole.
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
        QTest::addColumn<QString>("decoders");
        QTest::addColumn<bool>("warns");

        // Room for one decoder of 512 MiB and not for two.
        QTest::newRow("one at a time") << 1024 * MiB << char(34) << QStringLiteral(
            "Archives decoded at once: 1 of at most \\d+: each decoder of the largest archive takes "
            "514\\.\\d\\d MB, and of the 1\\.00 GB this process may use [^ ]+ [KMG]?B is left, "
            "which less 32\\.00 MB kept for the rest of the run holds 1 \\(control group limit "
            "1\\.00 GB, held [^,]+, available [^)]+\\)\\.") << false;
        // A decoder of 1 GiB under 512 MiB: the data are small, so it
        // completes after the warning (also where the sanitizers' shadow
        // of the freed window takes 128 MiB).
        QTest::newRow("one does not fit") << 512 * MiB << char(36) << QStringLiteral(
            "Archives decoded at once: 1 of at most \\d+: each decoder of the largest archive takes "
            "1\\.00 GB, and of the 512\\.00 MB this process may use [^ ]+ [KMG]?B is left, which "
            "less 32\\.00 MB kept for the rest of the run holds 0 \\(control group limit "
            "512\\.00 MB, held [^,]+, available [^)]+\\)\\.") << true;
    }

    void install()
    {
        QFETCH(quint64, limit);
        QFETCH(char, dictionary);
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
        for (int i = 0; i < Components; ++i) {
            spec.packages.append(TestSupport::RepositoryBuilder::singleFilePackage(
                name(i), QStringLiteral("content.tar.xz"),
                QStringLiteral("data/%1/file.txt").arg(name(i)), QByteArray(65536, char('a' + i))));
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
        installer.setProcessEnvironment(site.environment());
        const QStringList command = group.wrap({ site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        installer.start(command.constFirst(), command.mid(1));
        QVERIFY2(installer.waitForFinished(50000), "the installer did not end");
        const QString errors = QString::fromUtf8(installer.readAllStandardError());
        const QString report = QString::fromUtf8(installer.readAllStandardOutput()).right(1500) + errors;
        QVERIFY2(installer.exitStatus() == QProcess::NormalExit && installer.exitCode() == 0,
                 qPrintable(report));
        for (int i = 0; i < Components; ++i) {
            QCOMPARE(QFileInfo(site.target() + QStringLiteral("/data/%1/file.txt").arg(name(i))).size(),
                     qint64(65536));
        }

        QFile log(site.target() + QStringLiteral("/InstallationLog.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Every archive is named, with what it declares, what the process
        // may use and what the user can do.
        const QString warning = QStringLiteral(
            "Warning: The decoder of the archive [^\\n]*/%1/1\\.0\\.0content\\.tar\\.xz declares "
            "1\\.00 GB, more than the 512\\.00 MB this process may use leaves for decoders, once the "
            "[^\\n]* it holds and 32\\.00 MB for the rest of the run are set aside\\. [^\\n]* run it "
            "again with a higher memory limit");
        for (int i = 0; i < Components; ++i) {
            const QRegularExpression named(warning.arg(QRegularExpression::escape(name(i))));
            QVERIFY2(errors.contains(named) == warns, qPrintable(errors));
            QVERIFY2(text.contains(named) == warns, qPrintable(text.right(3000)));
        }
        if (!warns)
            QVERIFY2(!errors.contains(QLatin1String("declares")), qPrintable(errors));

        const QRegularExpression counted(QStringLiteral("Archives decoded at once: [^\\n]*"));
        QVERIFY2(text.contains(QRegularExpression(decoders)), qPrintable(counted.match(text).captured()));
    }
};

QTEST_GUILESS_MAIN(tst_MemoryLimitedInstall)
#include "tst_memorylimitedinstall.moc"
