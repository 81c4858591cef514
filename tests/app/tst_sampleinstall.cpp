#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The README's main job, from the real executables: install the sample SDK,
// then list, remove and purge it with the maintenance tool it wrote.
class tst_SampleInstall : public QObject
{
    Q_OBJECT

private:
    QString run(const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(50000)) {
            process.kill();
            process.waitForFinished();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

private Q_SLOTS:
    void installListRemovePurge()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("SampleSDK"));
        int code = -1;
        QString out = run(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                          { QStringLiteral("install"), QStringLiteral("--root"), root,
                            QStringLiteral("--cache-path"), dir.filePath(QStringLiteral("cache")),
                            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
                          &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Components installed successfully")), qPrintable(out));

        // The content of both default components, as their archives hold it.
        const QFileInfo hello(root + QLatin1String("/bin/hello"));
        QVERIFY(hello.isFile());
        QVERIFY(hello.permissions() & QFileDevice::ExeOwner);
        QVERIFY(QFileInfo(root + QLatin1String("/share/sample/readme.txt")).isFile());
        const QFileInfo library(root + QLatin1String("/lib/libsample.so.1"));
        QVERIFY(library.isSymLink());
        QVERIFY(!QFileInfo(library.symLinkTarget()).isAbsolute()
                || library.symLinkTarget().startsWith(root));
        QVERIFY(library.exists());
        for (const char *file : { "/components.xml", "/maintenancetool", "/maintenancetool.dat",
                                  "/maintenancetool.ini", "/network.xml" }) {
            QVERIFY2(QFile::exists(root + QLatin1String(file)), file);
        }
        QFile registry(root + QLatin1String("/components.xml"));
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray packages = registry.readAll();
        QVERIFY(packages.contains("sample.base") && packages.contains("sample.tools"));
        QVERIFY(!packages.contains("sample.docs"));

        const QString tool = root + QLatin1String("/maintenancetool");
        out = run(tool, { QStringLiteral("list") }, &code);
        QVERIFY2(code == 0 && out.contains(QLatin1String("name=\"sample.tools\"")), qPrintable(out));

        out = run(tool, { QStringLiteral("remove"), QStringLiteral("sample.tools"),
                          QStringLiteral("--confirm-command") }, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1")));
        QVERIFY(QFileInfo(root + QLatin1String("/bin/hello")).isFile());

        out = run(tool, { QStringLiteral("purge"), QStringLiteral("--confirm-command") }, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/bin/hello")));
        QVERIFY(!QFileInfo::exists(tool));
    }
};

QTEST_GUILESS_MAIN(tst_SampleInstall)
#include "tst_sampleinstall.moc"
