/*
 * Packs a small repository into a 7z archive, has the sample installer install from it, and checks
 * the target, the registry and the cleanup. writeArchive produces the archive, and run starts the
 * installer with its temporary folder redirected into m_dir, where leftovers can be looked for
 * afterwards. A second, table-driven test expects unusable option values to be refused before
 * anything is installed. The methods share m_dir, so the tests keep apart by using different
 * target folders.
 */
#include "libarchivearchive.h"
#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace TestSupport;

// The sample installer installs from a local archive of a whole repository
// given on its command line.
class tst_CompressedRepository : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString run(const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The unpacked repositories land in the case's folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QDir::tempPath follows TMPDIR on Unix. The rest of the system environment is kept, since
        // setProcessEnvironment replaces the child's whole environment.
        environment.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        process.setProcessEnvironment(environment);
        // A prompt that reads standard input meets its end at once instead of waiting for an
        // answer until the time limit.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), arguments);
        // A run that exceeds 50 seconds is killed and then waited for, which makes exitStatus
        // report a crash and the exit code -1.
        if (!process.waitForFinished(50000)) {
            process.kill();
            process.waitForFinished();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

    // The sample's tools, with content of their own, packed as repo.7z.
    QString writeArchive()
    {
        RepositoryPackage tools;
        tools.name = QStringLiteral("sample.tools");
        tools.displayName = QStringLiteral("Sample tools");
        // The archive does not contain sample.base, so the install succeeds only if dependencies
        // are also resolved outside the archive.
        tools.dependencies = { QStringLiteral("sample.base") };
        tools.archives.first().files = {
            { QStringLiteral("lib/libsample.so.1.0.0"), "archived library 1.0.0\n", 0644, {} },
            { QStringLiteral("share/sample/from-archive.txt"), "unpacked\n", 0644, {} } };
        RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        spec.packages = { tools };

        const QString source = m_dir.filePath(QStringLiteral("repo"));
        QString error;
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // QString; problems are logged here instead.
        if (!RepositoryBuilder::write(spec, source, &error))
            qWarning() << "Cannot write repository:" << error;
        QStringList paths;
        // Passes the entries of the folder, such as Updates.xml, rather than the folder itself.
        // Without NoDotAndDotDot the list would also include the folder and its parent.
        for (const QFileInfo &entry : QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            paths.append(entry.absoluteFilePath());
        // Placed beside the repo folder, not in it, so the archive is never among its own input.
        const QString archivePath = m_dir.filePath(QStringLiteral("repo.7z"));
        Tavlo::LibArchiveArchive archive(archivePath);
        if (!archive.create(paths))
            qWarning() << "Cannot pack repository:" << archive.errorString();
        return archivePath;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must exist before the first run, because the installer is pointed at it through TMPDIR.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    }

    void installFromArchive()
    {
        const QString archive = writeArchive();
        const QString root = m_dir.filePath(QStringLiteral("SampleSDK"));
        int code = -1;
        const QString out = run({ QStringLiteral("install"), QStringLiteral("sample.tools"),
                                  QStringLiteral("--install-compressed-repository"), archive,
                                  QStringLiteral("--root"), root,
                                  QStringLiteral("--cache-path"), m_dir.filePath(QStringLiteral("cache")),
                                  QStringLiteral("--accept-licenses"),
                                  QStringLiteral("--confirm-command") }, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Components installed successfully")), qPrintable(out));

        // The tools come from the archive, their dependency from the
        // installer's own repository.
        QVERIFY(QFileInfo(root + QLatin1String("/share/sample/from-archive.txt")).isFile());
        QFile library(root + QLatin1String("/lib/libsample.so.1.0.0"));
        QVERIFY(library.open(QIODevice::ReadOnly));
        // The content matters, not just the presence: the sample's own repository installs a file
        // at this path too, and only the archive's version has this text.
        QCOMPARE(library.readAll(), QByteArray("archived library 1.0.0\n"));
        // This file is not in the archive, so it shows that sample.base was really installed from
        // the other repository.
        QVERIFY(QFileInfo(root + QLatin1String("/bin/hello")).isFile());
        QFile registry(root + QLatin1String("/components.xml"));
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray packages = registry.readAll();
        QVERIFY(packages.contains("sample.base") && packages.contains("sample.tools"));

        // The archive belongs to the caller, so cleaning up must spare it.
        QVERIFY(QFile::exists(archive));
        // Nothing of the unpacking stays behind.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("tmp")))
                     .entryList({ QStringLiteral("compressedRepo-*") }, QDir::Dirs), QStringList());
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Passed on as an empty argument, so the option is present but has no value.
        QTest::newRow("empty") << QString()
            << QStringLiteral("Empty repository list for option 'installCompressedRepository'.");
        // The value and the expected message are built from the same path, so the message must
        // name exactly the file that was asked for.
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.7z"))
            << QStringLiteral("The file %1 does not exist.").arg(m_dir.filePath(QStringLiteral("missing.7z")));
    }

    void refusedOptions()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString root = m_dir.filePath(QStringLiteral("Refused"));
        int code = -1;
        const QString out = run({ QStringLiteral("install"), QStringLiteral("sample.tools"),
                                  QStringLiteral("--install-compressed-repository"), value,
                                  QStringLiteral("--root"), root,
                                  QStringLiteral("--confirm-command") }, &code);
        // Exactly 1 is a reported refusal; a crash or a timeout gives -1 and fails here.
        QVERIFY2(code == 1, qPrintable(out));
        QVERIFY2(out.contains(message), qPrintable(out));
        // The successful install writes this registry, so its absence shows that the refusal came
        // before anything was registered. Both rows use the same root, which therefore has to stay
        // without one.
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/components.xml")));
    }
};

QTEST_GUILESS_MAIN(tst_CompressedRepository)
#include "tst_compressedrepository.moc"
