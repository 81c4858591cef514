#include "localpackagehub.h"
#include "update.h"
#include "updatefinder.h"
#include "updatesinfo.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <memory>

using LumoUpdater::LocalPackageHub;
using LumoUpdater::Update;
using LumoUpdater::UpdateFinder;
using Tavlo::PackageSource;

namespace {

struct Package
{
    QString name;
    QString version;
};

QByteArray updatesXml(const QString &applicationName, const QList<Package> &packages)
{
    QByteArray xml = "<Updates><ApplicationName>" + applicationName.toUtf8()
        + "</ApplicationName><ApplicationVersion>1.0</ApplicationVersion>";
    for (const Package &package : packages) {
        xml += "<PackageUpdate><Name>" + package.name.toUtf8() + "</Name><Version>"
            + package.version.toUtf8() + "</Version><ReleaseDate>2024-01-01</ReleaseDate>"
            "<DisplayName>" + package.name.toUtf8() + "</DisplayName></PackageUpdate>";
    }
    return xml + "</Updates>";
}

// name -> "version@source directory"
QMap<QString, QString> summary(const UpdateFinder &finder)
{
    QMap<QString, QString> result;
    const QList<Update *> updates = finder.updates();
    for (const Update *update : updates) {
        result.insert(update->data(QStringLiteral("Name")).toString(),
                      update->data(QStringLiteral("Version")).toString() + QLatin1Char('@')
                          + QFileInfo(update->packageSource().url.toLocalFile()).fileName());
    }
    return result;
}

} // namespace

class tst_UpdateFinder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<LocalPackageHub> m_hub;

    PackageSource source(const QString &name, int priority, const QList<Package> &packages,
                         const QString &applicationName = QStringLiteral("My App"))
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/Updates.xml"));
        const QByteArray content = updatesXml(applicationName, packages);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write fixture");
        return PackageSource(QUrl::fromLocalFile(path), priority);
    }

    void runFinder(UpdateFinder &finder, const QSet<PackageSource> &sources)
    {
        finder.setAutoDelete(false);
        finder.setLocalPackageHub(m_hub);
        finder.setPackageSources(sources);
        finder.run();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_hub = std::make_shared<LocalPackageHub>();
        m_hub->setApplicationName(QStringLiteral("My App"));
    }

    void refusedRuns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("no sources") << 0 << QStringLiteral("No package sources set for this application.");
        QTest::newRow("registry gone") << 1 << QStringLiteral("Cannot access the package information of this application.");
        QTest::newRow("registry invalid") << 2 << QStringLiteral("contains invalid content");
    }

    void refusedRuns()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        QSet<PackageSource> sources;
        if (kind != 0)
            sources.insert(source(QStringLiteral("refused"), 1, { { QStringLiteral("A"), QStringLiteral("1") } }));
        if (kind == 2) {
            const QString path = m_dir.filePath(QStringLiteral("broken-components.xml"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<packages/>");
            file.close();
            m_hub->setFileName(path);
            QVERIFY(!m_hub->isValid());
        }

        UpdateFinder finder;
        QSignalSpy errors(&finder, qOverload<int, const QString &>(&LumoUpdater::Task::error));
        if (kind == 1) {
            finder.setLocalPackageHub(m_hub);
            m_hub.reset();
            finder.setAutoDelete(false);
            finder.setPackageSources(sources);
            finder.run();
        } else {
            runFinder(finder, sources);
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(finder.error(), 5);
        QVERIFY2(finder.errorString().contains(error), qPrintable(finder.errorString()));
        QVERIFY(finder.updates().isEmpty());
        QVERIFY(!finder.isFinished());
    }

    void choosesOnePackagePerName_data()
    {
        QTest::addColumn<QList<QList<Package>>>("sources"); // source i has priority i + 1
        QTest::addColumn<QString>("expected");
        using L = QList<Package>;
        const auto p = [](const char *name, const char *version) {
            return Package{ QString::fromLatin1(name), QString::fromLatin1(version) };
        };
        QTest::newRow("higher version wins over priority")
            << QList<L>{ { p("A", "1.1") }, { p("A", "1.0") } } << QStringLiteral("1.1@s0");
        QTest::newRow("higher version wins, reversed")
            << QList<L>{ { p("A", "1.0") }, { p("A", "1.1") } } << QStringLiteral("1.1@s1");
        QTest::newRow("equal versions: higher priority")
            << QList<L>{ { p("A", "1.0") }, { p("A", "1.0") } } << QStringLiteral("1.0@s1");
        QTest::newRow("wildcard counts as equal")
            << QList<L>{ { p("A", "1.0") }, { p("A", "1.x") } } << QStringLiteral("1.x@s1");
        QTest::newRow("lower later record is ignored")
            << QList<L>{ { p("A", "1.0"), p("A", "0.9") } } << QStringLiteral("1.0@s0");
        QTest::newRow("higher later record replaces")
            << QList<L>{ { p("A", "1.0"), p("A", "2.0") } } << QStringLiteral("2.0@s0");
    }

    void choosesOnePackagePerName()
    {
        QFETCH(QList<QList<Package>>, sources);
        QFETCH(QString, expected);
        QSet<PackageSource> set;
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        for (int i = 0; i < sources.size(); ++i) {
            const QString name = tag + QStringLiteral("/s%1").arg(i);
            set.insert(source(name, i + 1, sources.at(i)));
        }
        if (sources.size() == 1) {
            const QString line = (expected.startsWith(QLatin1String("2.0")))
                ? QStringLiteral("Remove Package 'Name: A, Version: 1.0, Source: s0' found a package "
                                 "with higher version 'Name: A, Version: 2.0, Source: s0'")
                : QString();
            if (!line.isEmpty())
                QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        }
        UpdateFinder finder;
        runFinder(finder, set);
        QVERIFY(finder.isFinished());
        const QMap<QString, QString> found = summary(finder);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.value(QStringLiteral("A")), expected);
    }

    void applicationNames_data()
    {
        QTest::addColumn<QString>("applicationName");
        QTest::addColumn<bool>("used");
        QTest::newRow("other") << QStringLiteral("Other App") << false;
        QTest::newRow("list") << QStringLiteral("Other App, My App") << true;
        QTest::newRow("blank before comma") << QStringLiteral("My App ,Other App") << true;
        QTest::newRow("case differs") << QStringLiteral("my app") << false;
        QTest::newRow("any application") << QStringLiteral("{AnyApplication}") << true;
    }

    void applicationNames()
    {
        QFETCH(QString, applicationName);
        QFETCH(bool, used);
        const QString dir = QStringLiteral("names-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        const QSet<PackageSource> sources = {
            source(dir, 1, { { QStringLiteral("A"), QStringLiteral("1") }, { QStringLiteral("B"), QStringLiteral("1") } },
                   applicationName)
        };
        UpdateFinder finder;
        runFinder(finder, sources);
        QVERIFY(finder.isFinished());
        QCOMPARE(finder.error(), 0);
        QCOMPARE(finder.updates().size(), used ? 2 : 0);
    }

    void badSourceIsTolerated()
    {
        const PackageSource missing(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("nowhere"))), 9);
        const QSet<PackageSource> sources = {
            missing, source(QStringLiteral("good"), 1, { { QStringLiteral("A"), QStringLiteral("1") },
                                                        { QStringLiteral("B"), QStringLiteral("2") },
                                                        { QStringLiteral("C"), QStringLiteral("3") } })
        };
        UpdateFinder finder;
        QSignalSpy errors(&finder, qOverload<int, const QString &>(&LumoUpdater::Task::error));
        runFinder(finder, sources);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(1).toString(),
                 QStringLiteral("Cannot read \"%1\"").arg(m_dir.filePath(QStringLiteral("nowhere/Updates.xml"))));
        QVERIFY(finder.isFinished());
        QCOMPARE(finder.error(), 0);
        QCOMPARE(finder.updates().size(), 3);
        QCOMPARE(finder.progressPercent(), 100);
        QCOMPARE(finder.progressText(), QStringLiteral("3 update(s) found."));
    }

    void allSourcesInvalid()
    {
        const PackageSource missing(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("void"))), 1);
        UpdateFinder finder;
        runFinder(finder, { missing });
        QVERIFY(finder.updates().isEmpty());
        QVERIFY(!finder.isFinished());
        QCOMPARE(finder.error(), 5);
        QVERIFY(finder.errorString().startsWith(QLatin1String("Cannot read")));
    }

    void secondRunStartsEmpty()
    {
        UpdateFinder finder;
        runFinder(finder, { source(QStringLiteral("first"), 1, { { QStringLiteral("A"), QStringLiteral("1") } }) });
        QCOMPARE(finder.updates().size(), 1);
        finder.setPackageSources({ source(QStringLiteral("second"), 1, { { QStringLiteral("B"), QStringLiteral("1") } }) });
        finder.run();
        QVERIFY(finder.isFinished());
        QCOMPARE(summary(finder).keys(), QStringList({ QStringLiteral("B") }));
    }

    void stopWhileParsing()
    {
        QList<Package> many;
        for (int i = 0; i < 5000; ++i)
            many.append({ QStringLiteral("package%1").arg(i), QStringLiteral("1.%1").arg(i) });
        QSet<PackageSource> sources;
        for (int i = 0; i < 4; ++i)
            sources.insert(source(QStringLiteral("big%1").arg(i), i, many));

        UpdateFinder finder;
        QSignalSpy stopped(&finder, &LumoUpdater::Task::stopped);
        QSignalSpy finished(&finder, &LumoUpdater::Task::finished);
        // Delivered by the finder's wait loop, while the parse jobs run.
        QTimer::singleShot(0, &finder, &UpdateFinder::stop);
        runFinder(finder, sources);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(finder.isStopped());
        QVERIFY(finder.updates().isEmpty());
        QCOMPARE(finder.error(), 0);
    }

    // A description parsed before is taken instead of the file, which is
    // gone by now; one parsed for another file or script flag is not, and
    // the missing file is an error.
    void takesDescriptionsParsedBefore_data()
    {
        QTest::addColumn<bool>("otherFile");
        QTest::addColumn<bool>("postLoad");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same file and flag") << false << false << true;
        QTest::newRow("other file") << true << false << false;
        QTest::newRow("other script flag") << false << true << false;
    }

    void takesDescriptionsParsedBefore()
    {
        QFETCH(bool, otherFile);
        QFETCH(bool, postLoad);
        QFETCH(bool, taken);
        const PackageSource gone = source(QStringLiteral("parsed-before"), 1,
                                          { { QStringLiteral("A"), QStringLiteral("1") } });
        const QString path = gone.url.toLocalFile() + QStringLiteral("/Updates.xml");
        const PackageSource other = source(QStringLiteral("parsed-other"), 1, {});
        LumoUpdater::UpdatesInfo description(postLoad);
        description.setFileName(otherFile ? other.url.toLocalFile() + QStringLiteral("/Updates.xml") : path);
        description.parseFile();
        QVERIFY(description.isValid());
        QVERIFY(QFile::remove(path));

        UpdateFinder finder;
        finder.setParsedDescriptions({ description });
        runFinder(finder, { gone });
        if (taken) {
            QCOMPARE(summary(finder), (QMap<QString, QString>{ { QStringLiteral("A"), QStringLiteral("1@parsed-before") } }));
        } else {
            QVERIFY(finder.updates().isEmpty());
            QVERIFY2(finder.errorString().contains(QStringLiteral("Cannot read")), qPrintable(finder.errorString()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_UpdateFinder)
#include "tst_updatefinder.moc"
