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

// The executable, as a user starts it inside a control group limited to
// 1 GiB, decodes archives that declare a dictionary of 1 GiB one at a time
// and says in its log how many and why; the installation is whole.
class tst_MemoryLimitedInstall : public QObject
{
    Q_OBJECT

    static constexpr int Components = 4;
    static constexpr quint64 Limit = quint64(1) << 30;

    static QString name(int index) { return QStringLiteral("limited.c%1").arg(index); }

    // Sets the dictionary that the first block of an xz stream declares to
    // 1 GiB: a decoder takes the data of a smaller one as well.
    static bool declareLargeDictionary(const QString &path)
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
        bytes[16] = char(36);
        qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 8)),
                        bytes.data() + 20);
        return file.seek(0) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void install()
    {
        if (geteuid() != 0)
            QSKIP("making a control group needs root");
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is needed");
        TestSupport::MemoryCgroup group(Limit);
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
            QVERIFY2(declareLargeDictionary(archive), qPrintable(archive));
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
        installer.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = group.wrap({ site.installer(), QStringLiteral("install"),
            QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"), site.cache(),
            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        installer.start(command.constFirst(), command.mid(1));
        QVERIFY2(installer.waitForFinished(50000), "the installer did not end");
        const QString report = QString::fromUtf8(installer.readAll()).right(1500);
        QCOMPARE(installer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(installer.exitCode() == 0, qPrintable(report));
        for (int i = 0; i < Components; ++i) {
            QCOMPARE(QFileInfo(site.target() + QStringLiteral("/data/%1/file.txt").arg(name(i))).size(),
                     qint64(65536));
        }

        QFile log(site.target() + QStringLiteral("/InstallationLog.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QRegularExpression line(QStringLiteral(
            "Archives decoded at once: 1 of at most \\d+: each decoder of the largest archive takes "
            "1\\.00 GB, and a quarter of the 1\\.00 GB this process may use holds 0 "
            "\\(control group limit 1\\.00 GB, available [^)]+\\)\\."));
        QVERIFY2(text.contains(line), qPrintable(text.right(3000)));
    }
};

QTEST_GUILESS_MAIN(tst_MemoryLimitedInstall)
#include "tst_memorylimitedinstall.moc"
