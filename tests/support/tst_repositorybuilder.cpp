#include "libarchivearchive.h"
#include "repositorybuilder.h"
#include "updatesinfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace TestSupport;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs a peer tool and returns its standard output; empty on failure.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

QHash<QString, QHash<QString, QVariant>> packagesOf(const QString &repository)
{
    LumoUpdater::UpdatesInfo info;
    info.setFileName(repository + "/Updates.xml");
    info.parseFile();
    QHash<QString, QHash<QString, QVariant>> packages;
    if (!info.isValid() || info.applicationName() != "{AnyApplication}")
        return packages;
    for (const LumoUpdater::UpdateInfo &update : info.updatesInfo())
        packages.insert(update.data.value("Name").toString(), update.data);
    return packages;
}

RepositorySpec sampleSpec()
{
    RepositoryPackage alpha;
    alpha.name = "alpha";
    alpha.version = "2.1.0";
    alpha.displayName = "Alpha & Co";
    alpha.description = "The <first> one";
    alpha.releaseDate = "2024-05-06";
    alpha.isDefault = true;
    alpha.dependencies = { "beta" };
    alpha.scriptFile = "installscript.qs";
    alpha.scriptText = "function Component() {}";
    alpha.licenses = { { "Alpha License", "license.txt", "You may." } };
    alpha.archives = {
        { "content.7z", { { "bin/tool", "#!/bin/sh\necho hi\n", 0755, {} },
                          { "share/readme.txt", QByteArray(5000, 'r'), 0644, {} },
                          { "lib/libreal.so", "elf", 0644, {} },
                          { "lib/lib.so", {}, 0777, "libreal.so" } } },
        { "extra.7z", { { "doc/extra.txt", "extra", 0600, {} } } }
    };

    RepositoryPackage beta;
    beta.name = "beta";
    beta.isVirtual = true;
    beta.autoDependOn = { "alpha" };
    beta.extraElements = { { "SortingPriority", "5" } };
    beta.archives = { { "content.7z", { { "beta.txt", "b", 0644, {} } } } };

    RepositorySpec spec;
    spec.packages = { alpha, beta };
    return spec;
}

} // namespace

class tst_RepositoryBuilder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        if (QStandardPaths::findExecutable("bsdtar").isEmpty())
            QSKIP("bsdtar (libarchive-tools) is not installed");
    }

    void writesParsableRepository()
    {
        const QString repository = m_temp.filePath("repo");
        QString error;
        QList<WrittenPackage> written;
        QVERIFY2(RepositoryBuilder::write(sampleSpec(), repository, &error, &written), qPrintable(error));

        QVERIFY(readAll(repository + "/Updates.xml").contains("<Checksum>true</Checksum>"));
        const auto packages = packagesOf(repository);
        QCOMPARE(packages.size(), 2);

        const auto alpha = packages.value("alpha");
        QCOMPARE(alpha.value("DisplayName").toString(), QString("Alpha & Co"));
        QCOMPARE(alpha.value("Description").toString(), QString("The <first> one"));
        QCOMPARE(alpha.value("Version").toString(), QString("2.1.0"));
        QCOMPARE(alpha.value("ReleaseDate").toString(), QString("2024-05-06"));
        QCOMPARE(alpha.value("Default").toString(), QString("true"));
        QCOMPARE(alpha.value("Dependencies").toString(), QString("beta"));
        QCOMPARE(alpha.value("DownloadableArchives").toString(), QString("content.7z,extra.7z"));
        QCOMPARE(alpha.value("Script").toHash().value("installScript").toString(),
                 QString("installscript.qs"));
        QCOMPARE(alpha.value("Licenses").toHash().value("Alpha License").toMap().value("file").toString(),
                 QString("license.txt"));
        const QString alphaDir = repository + "/alpha/";
        QCOMPARE(alpha.value("CompressedSize").toLongLong(),
                 QFileInfo(alphaDir + "2.1.0content.7z").size() + QFileInfo(alphaDir + "2.1.0extra.7z").size());
        QCOMPARE(alpha.value("UncompressedSize").toLongLong(), 18 + 5000 + 3 + 5);
        QCOMPARE(alpha.value("SHA1").toString().toLatin1(),
                 run("sha1sum", { alphaDir + "2.1.0meta.7z" }).left(40));

        const auto beta = packages.value("beta");
        QCOMPARE(beta.value("Virtual").toString(), QString("true"));
        QCOMPARE(beta.value("AutoDependOn").toString(), QString("alpha"));
        QCOMPARE(beta.value("SortingPriority").toString(), QString("5"));
        QVERIFY(!beta.contains("SHA1"));
        QVERIFY(!QFile::exists(repository + "/beta/1.0.0meta.7z"));
        QVERIFY(written.at(1).metaArchive.isEmpty());
    }

    void archivesListAndChecksumsMatch_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("lines"); // expected in bsdtar -tvf output
        QTest::addColumn<bool>("hasSha1File");

        QTest::newRow("content") << "alpha/2.1.0content.7z"
            << QStringList{ "-rwxr-xr-x .* bin/tool$", "share/readme.txt$",
                            "^l.* lib/lib.so -> libreal.so$" } << true;
        QTest::newRow("second archive") << "alpha/2.1.0extra.7z"
            << QStringList{ "-rw------- .* doc/extra.txt$" } << true;
        QTest::newRow("meta unpacks into the package folder") << "alpha/2.1.0meta.7z"
            << QStringList{ " alpha/installscript.qs$", " alpha/license.txt$" } << false;
        QTest::newRow("package without meta") << "beta/1.0.0content.7z"
            << QStringList{ " beta.txt$" } << true;
    }

    void archivesListAndChecksumsMatch()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, lines);
        QFETCH(bool, hasSha1File);

        const QString repository = m_temp.filePath("listed");
        QString error;
        QVERIFY2(RepositoryBuilder::write(sampleSpec(), repository, &error), qPrintable(error));
        const QString path = repository + "/" + archive;

        const QString listing = QString::fromUtf8(run("bsdtar", { "-tvf", path }));
        QVERIFY2(!listing.isEmpty(), qPrintable(path));
        for (const QString &line : lines) {
            const QRegularExpression pattern(line, QRegularExpression::MultilineOption);
            QVERIFY2(pattern.match(listing).hasMatch(), qPrintable(line + " in\n" + listing));
        }

        QCOMPARE(QFile::exists(path + ".sha1"), hasSha1File);
        if (hasSha1File) {
            const QByteArray sha1 = readAll(path + ".sha1");
            QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(QString::fromLatin1(sha1)).hasMatch());
            QCOMPARE(sha1, run("sha1sum", { path }).left(40));
        }
    }

    void toolWritesRepositoryFromJson()
    {
        const QString description = m_temp.filePath("repository.json");
        QFile file(description);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({ "applicationVersion": "3.0",
            "packages": [ { "name": "sdk", "version": "1.2", "default": true,
                "licenses": [ { "name": "L", "file": "l.txt", "text": "ok" } ],
                "archives": [ { "files": [ { "path": "bin/run", "text": "x", "mode": "755" },
                                           { "path": "data.bin", "base64": "AAEC" } ] } ] } ] })");
        file.close();

        const QString tool = QStringLiteral(TAVLO_BINARY_DIR "/tools/make-repository/make-repository");
        const QString repository = m_temp.filePath("from-json");
        QProcess process;
        process.start(tool, { description, repository });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);

        const auto packages = packagesOf(repository);
        QCOMPARE(packages.value("sdk").value("Version").toString(), QString("1.2"));
        Tavlo::LibArchiveArchive archive(repository + "/sdk/1.2content.7z");
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString out = m_temp.filePath("from-json-out");
        QVERIFY2(archive.extract(out), qPrintable(archive.errorString()));
        QCOMPARE(readAll(out + "/data.bin"), QByteArray("\x00\x01\x02", 3));
        QVERIFY(QFileInfo(out + "/bin/run").isExecutable());
        QVERIFY(QFile::exists(repository + "/sdk/1.2meta.7z"));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{ nope");
        QTest::newRow("file outside the archive")
            << QByteArray(R"({ "packages": [ { "name": "p", "archives": [ { "files": [ { "path": "../x" } ] } ] } ] })");
        QTest::newRow("package name with a path")
            << QByteArray(R"({ "packages": [ { "name": "../p" } ] })");
        QTest::newRow("absolute licence file")
            << QByteArray(R"({ "packages": [ { "name": "p", "licenses": [ { "file": "/etc/x" } ] } ] })");
    }

    void refusesBadInput()
    {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString description = dir.filePath("bad.json");
        QFile file(description);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();

        QProcess process;
        process.start(QStringLiteral(TAVLO_BINARY_DIR "/tools/make-repository/make-repository"),
                      { description, dir.filePath("repo") });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(!process.readAllStandardError().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("x")));
        QVERIFY(!QFile::exists(dir.filePath("p")));
    }
};

QTEST_GUILESS_MAIN(tst_RepositoryBuilder)
#include "tst_repositorybuilder.moc"
