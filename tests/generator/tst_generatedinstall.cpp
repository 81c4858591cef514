#include "generatorfixture.h"
#include "nginxfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace GeneratorFixture;

// A vendor's workflow: package directories, the installed generator, and
// the sample installer installing from the result over http.
class tst_GeneratedInstall : public QObject
{
    Q_OBJECT

private slots:
    void installsOverHttp_data();
    void installsOverHttp();
};

void tst_GeneratedInstall::installsOverHttp_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("per-component metadata") << QStringList();
    QTest::newRow("united metadata") << QStringList{ "--unite-metadata", "--no-component-metadata" };
}

void tst_GeneratedInstall::installsOverHttp()
{
    QFETCH(QStringList, options);
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");

    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    const QString repository = dir.filePath(QStringLiteral("repository"));
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/meta/package.xml"),
        "<Package><DisplayName>Base</DisplayName><Version>1.0.0</Version>"
        "<ReleaseDate>2024-05-01</ReleaseDate><Default>true</Default></Package>"));
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/data/bin/hello"), "hello\n"));
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/data/readme.txt"), "read me\n"));

    QByteArray output;
    QVERIFY(run(QStringLiteral(TAVLO_BINARY_DIR "/tools/repository-generator/repository-generator"),
                QStringList{ "-p", packages } + options + QStringList{ repository }, &output));

    NginxFixture nginx;
    QVERIFY2(nginx.start(dir.path()), qPrintable(nginx.errorString()));

    const QString root = dir.filePath(QStringLiteral("SampleSDK"));
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        { QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"), root,
          QStringLiteral("--cache-path"), dir.filePath(QStringLiteral("cache")),
          QStringLiteral("--set-temp-repository"), nginx.url(QStringLiteral("/repository")).toString(),
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
    QVERIFY(installer.waitForFinished(50000));
    const QString log = QString::fromUtf8(installer.readAll());
    QVERIFY2(installer.exitCode() == 0, qPrintable(log.right(2000)));

    QFile hello(root + QLatin1String("/bin/hello"));
    QVERIFY2(hello.open(QIODevice::ReadOnly), qPrintable(log.right(2000)));
    QCOMPARE(hello.readAll(), QByteArray("hello\n"));
    QFile readme(root + QLatin1String("/readme.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QCOMPARE(readme.readAll(), QByteArray("read me\n"));
}

QTEST_GUILESS_MAIN(tst_GeneratedInstall)
#include "tst_generatedinstall.moc"
