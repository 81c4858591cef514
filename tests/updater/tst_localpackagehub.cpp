#include "localpackagehub.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QRandomGenerator>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <signal.h>

using LumoUpdater::LocalPackage;
using LumoUpdater::LocalPackageHub;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Lowers the soft file-size limit for the current scope, so that writes
// beyond it fail with EFBIG instead of killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

void addSimple(LocalPackageHub &hub, const QString &name, const QString &version = QStringLiteral("1.0"))
{
    hub.addPackage(name, version, name + QStringLiteral(" title"), { QString(), false }, QString(), 0,
                   {}, {}, false, false, 0, QString(), false, false, QString());
}

const char journalWriterVariable[] = "TAVLO_JOURNAL_WRITER";
const int journalWriterPackages = 300;

QString journalPackage(int index)
{
    return QStringLiteral("p%1").arg(index, 4, 10, QLatin1Char('0'));
}

// The second process of the kill trials: registers packages one by one as a
// run does, a line on standard output after each write, then folds.
int runJournalWriter(const QString &path)
{
    LocalPackageHub hub;
    hub.setFileName(path);
    hub.setApplicationName(QStringLiteral("App"));
    hub.setJournaled(true);
    for (int i = 0; i < journalWriterPackages; ++i) {
        addSimple(hub, journalPackage(i));
        if (!hub.writeToDisk())
            return 1;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    std::printf("fold\n");
    std::fflush(stdout);
    return hub.setJournaled(false) ? 0 : 1;
}

} // namespace

class tst_LocalPackageHub : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    QString freshPath()
    {
        return m_dir.filePath(QStringLiteral("components%1.xml").arg(++m_counter));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void noFileName()
    {
        LocalPackageHub hub;
        QCOMPARE(hub.error(), int(LocalPackageHub::NotRead));
        hub.refresh();
        QCOMPARE(hub.error(), int(LocalPackageHub::NotRead));
        QCOMPARE(hub.errorString(), QStringLiteral("The file  does not exist."));
        QVERIFY(hub.isValid());
        QVERIFY(hub.writeToDisk());
    }

    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file; "dir": a directory
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("missing") << QByteArray() << int(LocalPackageHub::NotRead)
                                 << QStringLiteral("^The file .*missing\\.xml does not exist\\.$");
        QTest::newRow("directory") << QByteArray("dir") << int(LocalPackageHub::CannotOpen)
                                   << QStringLiteral("^Cannot open .*directory\\.xml\\.$");
        QTest::newRow("malformed") << QByteArray("<Packages>\n<Package></Packages>")
                                   << int(LocalPackageHub::ParseError)
                                   << QStringLiteral("^Parse error in .*malformed\\.xml at 2, \\d+: .+$");
        QTest::newRow("lower-case root") << QByteArray("<packages><ApplicationName>x</ApplicationName></packages>")
                                         << int(LocalPackageHub::InvalidContent)
                                         << QStringLiteral("^.*lower-case root\\.xml contains invalid content: "
                                                           "Root element packages unexpected, should be 'Packages'\\.$");
    }

    void readErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        QFETCH(QString, pattern);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".xml"));
        if (content == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isNull())
            QVERIFY(writeFile(path, content));

        LocalPackageHub hub;
        hub.setFileName(path);
        QCOMPARE(hub.error(), error);
        QVERIFY2(QRegularExpression(pattern).match(hub.errorString()).hasMatch(), qPrintable(hub.errorString()));
        QCOMPARE(hub.isValid(), error < 2);
        QCOMPARE(hub.packageInfoCount(), 0);
        QVERIFY(hub.applicationName().isEmpty());
    }

    void readingRules()
    {
        const QString path = freshPath();
        QVERIFY(writeFile(path,
            "<?xml version=\"1.0\"?>\n<Packages>\n  <!-- comment -->\n"
            "  <ApplicationVersion>2.0</ApplicationVersion><Unknown>x</Unknown>\n"
            "  <ApplicationName>old</ApplicationName><ApplicationName>My App</ApplicationName>\n"
            "  <Package><Name>b</Name><Title>first</Title></Package>\n"
            "  <Package><Version inheritVersionFrom=\"base\">1.5</Version><Name>b</Name>"
            "<Title>second</Title><Virtual>TRUE</Virtual><Checkable>yes</Checkable>"
            "<TreeName moveChildren=\"yes\">a</TreeName><Dependencies>a, b,,c</Dependencies>"
            "<AutoDependOn>z</AutoDependOn><SortingPriority>nope</SortingPriority><Size>123</Size>"
            "<LastUpdateDate>2024-02-30</LastUpdateDate><InstallDate>2023-05-06</InstallDate>"
            "<ForcedInstallation>true</ForcedInstallation><ExpandedByDefault>True</ExpandedByDefault>"
            "<ContentSha1>abc</ContentSha1><Other>o</Other></Package>\n"
            "  <Package>   </Package>\n"
            "  <Package><!-- no name --></Package>\n"
            "  <Package><Name>a</Name><TreeName>t</TreeName><SortingPriority>-4</SortingPriority>"
            "<Size>-1</Size></Package>\n"
            "</Packages>\n"));
        LocalPackageHub hub;
        hub.setFileName(path);
        QCOMPARE(hub.error(), int(LocalPackageHub::NoError));
        QVERIFY(hub.errorString().isEmpty());
        QCOMPARE(hub.applicationName(), QStringLiteral("My App"));
        QCOMPARE(hub.applicationVersion(), QStringLiteral("2.0"));
        QCOMPARE(hub.packageNames(), QStringList({ QString(), QStringLiteral("a"), QStringLiteral("b") }));

        const LocalPackage b = hub.packageInfo(QStringLiteral("b"));
        QCOMPARE(b.title, QStringLiteral("second"));
        QCOMPARE(b.version, QStringLiteral("1.5"));
        QCOMPARE(b.inheritVersionFrom, QStringLiteral("base"));
        QVERIFY(b.isVirtual);
        QVERIFY(!b.checkable);
        QVERIFY(b.forcedInstallation);
        QVERIFY(b.expandedByDefault);
        QCOMPARE(b.treeName, std::make_pair(QStringLiteral("a"), true));
        QCOMPARE(b.dependencies, QStringList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
        QCOMPARE(b.autoDependencies, QStringList({ QStringLiteral("z") }));
        QCOMPARE(b.sortingPriority, 0);
        QCOMPARE(b.uncompressedSize, quint64(123));
        QVERIFY(!b.lastUpdateDate.isValid());
        QCOMPARE(b.installDate, QDate(2023, 5, 6));
        QCOMPARE(b.contentSha1, QStringLiteral("abc"));

        const LocalPackage a = hub.packageInfo(QStringLiteral("a"));
        QCOMPARE(a.treeName, std::make_pair(QStringLiteral("t"), false));
        QCOMPARE(a.sortingPriority, -4);
        QCOMPARE(a.uncompressedSize, quint64(0));
        QVERIFY(a.version.isEmpty());

        const LocalPackage none = hub.packageInfo(QStringLiteral("none"));
        QVERIFY(none.name.isEmpty());
        QVERIFY(!none.installDate.isValid());
    }

    void writeFormat()
    {
        const QString path = freshPath();
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            hub.setApplicationName(QStringLiteral("App"));
            hub.setApplicationVersion(QStringLiteral("1.0.0"));
            hub.addPackage(QStringLiteral("zeta"), QStringLiteral("2.0"), QStringLiteral("Zeta & co"),
                           { QStringLiteral("tree"), true }, QStringLiteral("desc"), 7,
                           { QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("c") },
                           true, true, 1234, QStringLiteral("base"), true, true, QStringLiteral("sha"));
            addSimple(hub, QStringLiteral("alpha"));
        }
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QByteArray expected = QStringLiteral(
            "<Packages>\n"
            "    <ApplicationName>App</ApplicationName>\n"
            "    <ApplicationVersion>1.0.0</ApplicationVersion>\n"
            "    <Package>\n"
            "        <Name>alpha</Name>\n"
            "        <Title>alpha title</Title>\n"
            "        <Description></Description>\n"
            "        <SortingPriority>0</SortingPriority>\n"
            "        <TreeName moveChildren=\"false\"></TreeName>\n"
            "        <Version>1.0</Version>\n"
            "        <LastUpdateDate></LastUpdateDate>\n"
            "        <InstallDate>%1</InstallDate>\n"
            "        <Size>0</Size>\n"
            "    </Package>\n"
            "    <Package>\n"
            "        <Name>zeta</Name>\n"
            "        <Title>Zeta &amp; co</Title>\n"
            "        <Description>desc</Description>\n"
            "        <SortingPriority>7</SortingPriority>\n"
            "        <TreeName moveChildren=\"true\">tree</TreeName>\n"
            "        <Version inheritVersionFrom=\"base\">2.0</Version>\n"
            "        <LastUpdateDate></LastUpdateDate>\n"
            "        <InstallDate>%1</InstallDate>\n"
            "        <Size>1234</Size>\n"
            "        <Dependencies>a,b</Dependencies>\n"
            "        <AutoDependOn>c</AutoDependOn>\n"
            "        <ForcedInstallation>true</ForcedInstallation>\n"
            "        <Virtual>true</Virtual>\n"
            "        <Checkable>true</Checkable>\n"
            "        <ExpandedByDefault>true</ExpandedByDefault>\n"
            "        <ContentSha1>sha</ContentSha1>\n"
            "    </Package>\n"
            "</Packages>\n").arg(today).toUtf8();
        QCOMPARE(readAll(path), expected);
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                     | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);

        // And it reads back as written.
        LocalPackageHub again;
        again.setFileName(path);
        const LocalPackage zeta = again.packageInfo(QStringLiteral("zeta"));
        QCOMPARE(zeta.title, QStringLiteral("Zeta & co"));
        QCOMPARE(zeta.installDate, QDate::currentDate());
        QVERIFY(!zeta.lastUpdateDate.isValid());
        QVERIFY(zeta.checkable && zeta.isVirtual && zeta.forcedInstallation && zeta.expandedByDefault);
    }

    void roundTripNormalizes()
    {
        const QString path = freshPath();
        QVERIFY(writeFile(path, "<Packages><Package><Name>p</Name><TreeName moveChildren=\"yes\">a</TreeName>"
                                "<Dependencies>a, b,,c</Dependencies></Package></Packages>"));
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            addSimple(hub, QStringLiteral("q"));
        }
        const QByteArray written = readAll(path);
        QVERIFY(written.contains("<TreeName moveChildren=\"true\">a</TreeName>"));
        QVERIFY(written.contains("<Dependencies>a,b,c</Dependencies>"));
        QVERIFY(written.contains("<ApplicationName></ApplicationName>"));
    }

    void addExistingChangesOnlyVersion()
    {
        const QString path = freshPath();
        QVERIFY(writeFile(path, "<Packages><Package><Name>p</Name><Title>old</Title><Version>1</Version>"
                                "<InstallDate>2020-01-02</InstallDate></Package></Packages>"));
        LocalPackageHub hub;
        hub.setFileName(path);
        hub.addPackage(QStringLiteral("p"), QStringLiteral("2"), QStringLiteral("new"), { QStringLiteral("t"), true },
                       QStringLiteral("d"), 9, { QStringLiteral("x") }, {}, true, true, 5, QString(), true, true,
                       QStringLiteral("s"));
        const LocalPackage p = hub.packageInfo(QStringLiteral("p"));
        QCOMPARE(p.title, QStringLiteral("old"));
        QCOMPARE(p.version, QStringLiteral("2"));
        QCOMPARE(p.lastUpdateDate, QDate::currentDate());
        QCOMPARE(p.installDate, QDate(2020, 1, 2));
        QVERIFY(p.dependencies.isEmpty());
        QVERIFY(!p.isVirtual);
    }

    // The mark of an entry whose files a run is changing: written with the
    // rest, kept when the old entry is put back, cleared by a new version.
    void pendingEntry()
    {
        const QString path = freshPath();
        QVERIFY(writeFile(path, "<Packages><Package><Name>p</Name><Title>old</Title><Version>1</Version>"
                                "</Package><Package><Name>q</Name><Version>1</Version></Package></Packages>"));
        LocalPackage before;
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            before = hub.packageInfo(QStringLiteral("p"));
            QVERIFY(!hub.markPending(QStringLiteral("absent")));
            QVERIFY(hub.markPending(QStringLiteral("p")));
            QVERIFY(hub.writeToDisk());
        }
        const QByteArray written = readAll(path);
        QCOMPARE(written.count("<Pending>true</Pending>"), 1);
        QVERIFY(written.indexOf("<Pending>") > written.indexOf("<Name>p</Name>"));
        QVERIFY(written.indexOf("<Pending>") < written.indexOf("<Name>q</Name>"));

        LocalPackageHub hub;
        hub.setFileName(path);
        QVERIFY(hub.packageInfo(QStringLiteral("p")).pending);
        QVERIFY(!hub.packageInfo(QStringLiteral("q")).pending);
        QCOMPARE(hub.packageInfo(QStringLiteral("p")).title, QStringLiteral("old"));
        hub.restorePackage(before);
        QVERIFY(hub.packageInfo(QStringLiteral("p")).pending);
        addSimple(hub, QStringLiteral("p"), QStringLiteral("2"));
        QVERIFY(!hub.packageInfo(QStringLiteral("p")).pending);
        QVERIFY(hub.writeToDisk());
        QVERIFY(!readAll(path).contains("<Pending>"));
    }

    // The same version installed again over a pending entry repairs it and
    // is no update: the date of the last update stays, so that a later
    // version released after it is still offered.
    void pendingEntryRepairedKeepsUpdateDate()
    {
        const QString path = freshPath();
        QVERIFY(writeFile(path, "<Packages><Package><Name>p</Name><Version>1</Version>"
                                "<LastUpdateDate>2024-01-05</LastUpdateDate></Package></Packages>"));
        LocalPackageHub hub;
        hub.setFileName(path);
        QVERIFY(hub.markPending(QStringLiteral("p")));
        addSimple(hub, QStringLiteral("p"), QStringLiteral("1"));
        QCOMPARE(hub.packageInfo(QStringLiteral("p")).lastUpdateDate, QDate(2024, 1, 5));
        QVERIFY(!hub.packageInfo(QStringLiteral("p")).pending);
        QVERIFY(hub.markPending(QStringLiteral("p")));
        addSimple(hub, QStringLiteral("p"), QStringLiteral("2"));
        QCOMPARE(hub.packageInfo(QStringLiteral("p")).lastUpdateDate, QDate::currentDate());
    }

    // Written after every change, the registry holds the same bytes as one
    // written once from the same entries: no entry is written as it was.
    void writtenAfterEveryChange_data()
    {
        QTest::addColumn<bool>("keepsPreviousFile");
        QTest::newRow("committed file") << false;
        QTest::newRow("previous file kept") << true;
    }

    void writtenAfterEveryChange()
    {
        QFETCH(bool, keepsPreviousFile);
        LocalPackage restored;
        restored.name = QStringLiteral("b");
        restored.title = QStringLiteral("b <restored>");
        restored.version = QStringLiteral("0.9");
        restored.dependencies = { QStringLiteral("c") };
        const QList<std::function<void(LocalPackageHub &)>> steps = {
            [](LocalPackageHub &hub) { addSimple(hub, QStringLiteral("a")); },
            [](LocalPackageHub &hub) { addSimple(hub, QStringLiteral("c")); },
            [](LocalPackageHub &hub) { addSimple(hub, QStringLiteral("b")); },
            [](LocalPackageHub &hub) { addSimple(hub, QStringLiteral("a"), QStringLiteral("2.0")); },
            [](LocalPackageHub &hub) { hub.markPending(QStringLiteral("c")); },
            [&restored](LocalPackageHub &hub) { hub.restorePackage(restored); },
            [](LocalPackageHub &hub) { addSimple(hub, QStringLiteral("c"), QStringLiteral("3.0")); },
            [](LocalPackageHub &hub) { hub.removePackage(QStringLiteral("a")); },
            [](LocalPackageHub &hub) { hub.setApplicationVersion(QStringLiteral("2.0")); },
            [](LocalPackageHub &hub) {
                hub.clearPackageInfos();
                addSimple(hub, QStringLiteral("b"), QStringLiteral("4.0"));
            },
        };
        const QString path = freshPath();
        LocalPackageHub hub;
        hub.setFileName(path);
        hub.setKeepsPreviousFile(keepsPreviousFile);
        hub.setApplicationName(QStringLiteral("App"));
        for (int done = 0; done < steps.size(); ++done) {
            steps.at(done)(hub);
            if (done == 8) // not a package change: written with the next one
                addSimple(hub, QStringLiteral("d"));
            QVERIFY(hub.writeToDisk());

            const QString once = freshPath();
            {
                LocalPackageHub fresh;
                fresh.setFileName(once);
                fresh.setApplicationName(QStringLiteral("App"));
                for (int step = 0; step <= done; ++step) {
                    steps.at(step)(fresh);
                    if (step == 8)
                        addSimple(fresh, QStringLiteral("d"));
                }
            }
            QCOMPARE(readAll(path), readAll(once));
        }
        QVERIFY(readAll(path).contains("<Version>4.0</Version>"));
        hub.setKeepsPreviousFile(false);
        QVERIFY(!QFile::exists(path + QStringLiteral(".previous")));
    }

    void writesOnlyWhenModified()
    {
        const QString path = freshPath();
        const QByteArray original = "<Packages><Package><Name>p</Name></Package></Packages>";
        QVERIFY(writeFile(path, original));
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            hub.setApplicationName(QStringLiteral("changed but not a package change"));
            QVERIFY(!hub.removePackage(QStringLiteral("absent")));
        }
        QCOMPARE(readAll(path), original);

        {
            LocalPackageHub hub;
            hub.setFileName(path);
            QVERIFY(hub.removePackage(QStringLiteral("p")));
            addSimple(hub, QStringLiteral("unsaved"));
            hub.setFileName(path); // same path: no reread, the change survives
            QCOMPARE(hub.packageNames(), QStringList({ QStringLiteral("unsaved") }));
            hub.clearPackageInfos();
            QVERIFY(hub.writeToDisk());
        }
        const QByteArray cleared = readAll(path);
        QVERIFY(cleared.contains("<ApplicationName>"));
        QVERIFY(cleared.contains("<ApplicationVersion>"));
        QVERIFY(!cleared.contains("<Package>"));

        const QString never = freshPath();
        {
            LocalPackageHub hub;
            hub.setFileName(never);
            addSimple(hub, QStringLiteral("x"));
            hub.clearPackageInfos();
        }
        QVERIFY(!QFile::exists(never));
    }

    void failedOpenKeepsChanges()
    {
        const QString dir = m_dir.filePath(QStringLiteral("later"));
        const QString path = dir + QStringLiteral("/components.xml");
        LocalPackageHub hub;
        hub.setFileName(path);
        addSimple(hub, QStringLiteral("p"));
        QVERIFY(!hub.writeToDisk());
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(hub.writeToDisk());
        QVERIFY(readAll(path).contains("<Name>p</Name>"));
    }

    void shortWriteLeavesOldFile_data()
    {
        QTest::addColumn<bool>("keepsPreviousFile");
        QTest::newRow("committed file") << false;
        QTest::newRow("previous file kept") << true;
    }

    void shortWriteLeavesOldFile()
    {
        QFETCH(bool, keepsPreviousFile);
        const QString path = freshPath();
        QByteArray original;
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            addSimple(hub, QStringLiteral("p"));
            QVERIFY(hub.writeToDisk());
            original = readAll(path);
        }

        LocalPackageHub hub;
        hub.setFileName(path);
        hub.setKeepsPreviousFile(keepsPreviousFile);
        for (int i = 0; i < 50; ++i)
            addSimple(hub, QStringLiteral("package%1").arg(i));
        {
            FileSizeLimit limit(1024);
            if (!limit.isActive())
                QSKIP("cannot lower the file-size limit");
            QVERIFY(!hub.writeToDisk());
        }
        QCOMPARE(readAll(path), original);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QFileInfo(path).fileName()),
                 QStringList({ QFileInfo(path).fileName() }));
        // The changes were kept and go out on the next try, and the next.
        QVERIFY(hub.writeToDisk());
        QVERIFY(readAll(path).contains("<Name>package49</Name>"));
        QVERIFY(hub.removePackage(QStringLiteral("package0")));
        QVERIFY(hub.writeToDisk());
        addSimple(hub, QStringLiteral("package2"), QStringLiteral("2.0"));
        QVERIFY(hub.writeToDisk());
        const QString once = freshPath();
        {
            LocalPackageHub fresh;
            fresh.setFileName(once);
            addSimple(fresh, QStringLiteral("p"));
            for (int i = 1; i < 50; ++i)
                addSimple(fresh, QStringLiteral("package%1").arg(i));
            addSimple(fresh, QStringLiteral("package2"), QStringLiteral("2.0"));
        }
        QCOMPARE(readAll(path), readAll(once));
    }

    // Journaled writes append, a reader applies the journal, and ending it
    // leaves the bytes of a whole write and no journal.
    void journalAppendsAndFolds()
    {
        const QString path = freshPath();
        LocalPackageHub hub;
        hub.setFileName(path);
        hub.setApplicationName(QStringLiteral("App"));
        QVERIFY(hub.setJournaled(true));
        addSimple(hub, QStringLiteral("b"));
        QVERIFY(hub.writeToDisk());
        const QByteArray first = readAll(path);
        QVERIFY(first.contains("<Name>b</Name>"));
        addSimple(hub, QStringLiteral("a"));
        QVERIFY(hub.writeToDisk());
        addSimple(hub, QStringLiteral("c"));
        addSimple(hub, QStringLiteral("b"), QStringLiteral("2.0"));
        QVERIFY(hub.writeToDisk());
        QCOMPARE(readAll(path), first);
        QVERIFY(QFile::exists(hub.journalFileName()));
        {
            LocalPackageHub reader;
            reader.setFileName(path);
            QVERIFY(reader.isValid());
            QCOMPARE(reader.packageNames(), QStringList({ "a", "b", "c" }));
            QCOMPARE(reader.packageInfo(QStringLiteral("b")).version, QStringLiteral("2.0"));
        }
        // A removal is written whole and empties the journal.
        QVERIFY(hub.removePackage(QStringLiteral("c")));
        QVERIFY(hub.writeToDisk());
        QVERIFY(!QFile::exists(hub.journalFileName()));
        addSimple(hub, QStringLiteral("d"));
        QVERIFY(hub.writeToDisk());
        QVERIFY(QFile::exists(hub.journalFileName()));
        QVERIFY(hub.setJournaled(false));
        QVERIFY(!QFile::exists(hub.journalFileName()));

        const QString once = freshPath();
        {
            LocalPackageHub whole;
            whole.setFileName(once);
            whole.setApplicationName(QStringLiteral("App"));
            addSimple(whole, QStringLiteral("a"));
            addSimple(whole, QStringLiteral("b"));
            addSimple(whole, QStringLiteral("b"), QStringLiteral("2.0"));
            addSimple(whole, QStringLiteral("d"));
        }
        QCOMPARE(readAll(path), readAll(once));
    }

    void journalCutShort_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("whole") << 0 << QStringList({ "a", "b", "c" });
        QTest::newRow("last entry's end") << 1 << QStringList({ "a", "b" });
        QTest::newRow("last entry half") << 60 << QStringList({ "a", "b" });
        QTest::newRow("all but a byte") << -1 << QStringList({ "a" });
    }
    // A journal that a kill cut short gives its whole entries; the next write
    // folds them in.
    void journalCutShort()
    {
        QFETCH(int, cut);
        QFETCH(QStringList, names);
        const QString path = freshPath();
        QString journal;
        qint64 entrySize = 0;
        {
            LocalPackageHub hub;
            hub.setFileName(path);
            hub.setApplicationName(QStringLiteral("App"));
            hub.setJournaled(true);
            addSimple(hub, QStringLiteral("a"));
            QVERIFY(hub.writeToDisk());
            addSimple(hub, QStringLiteral("b"));
            QVERIFY(hub.writeToDisk());
            journal = hub.journalFileName();
            entrySize = QFileInfo(journal).size();
            addSimple(hub, QStringLiteral("c"));
            QVERIFY(hub.writeToDisk());
            QFile::copy(journal, journal + QStringLiteral(".kept"));
        }
        // What a process killed before its fold leaves behind.
        QVERIFY(QFile::remove(journal) || !QFile::exists(journal));
        QVERIFY(QFile::rename(journal + QStringLiteral(".kept"), journal));
        const QByteArray bytes = readAll(journal);
        QVERIFY(writeFile(journal, bytes.left(cut < 0 ? entrySize - 1 : bytes.size() - cut)));

        LocalPackageHub reader;
        reader.setFileName(path);
        QVERIFY(reader.isValid());
        QCOMPARE(reader.packageNames(), names);
        QVERIFY(reader.writeToDisk());
        QVERIFY(!QFile::exists(journal));
        LocalPackageHub again;
        again.setFileName(path);
        QCOMPARE(again.packageNames(), names);
    }

    // SIGKILL at many moments of a journaled run and of its fold: the
    // registry reads back with the packages reported so far, in order, and
    // the next write repairs it.
    void journalKillTrials()
    {
        QRandomGenerator random(7);
        for (int trial = 0; trial < 24; ++trial) {
            const QString path = freshPath();
            QProcess writer;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(journalWriterVariable), path);
            writer.setProcessEnvironment(environment);
            writer.setProgram(QCoreApplication::applicationFilePath());
            // The last trials kill while the journal is folded in.
            const bool inFold = trial >= 20;
            const int killAfter = inFold ? journalWriterPackages : random.bounded(journalWriterPackages);
            writer.start();
            QVERIFY(writer.waitForStarted());
            int reported = -1;
            QByteArray pending;
            while (writer.state() == QProcess::Running) {
                writer.waitForReadyRead(5000);
                pending += writer.readAllStandardOutput();
                bool stop = false;
                for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                    const QByteArray line = pending.left(end);
                    pending.remove(0, end + 1);
                    if (line == "fold") {
                        stop = inFold;
                    } else {
                        reported = line.toInt();
                        stop = stop || (!inFold && reported >= killAfter);
                    }
                }
                if (stop) {
                    // Some trials kill a little later, in the middle of a write.
                    if (trial % 2)
                        QThread::usleep(random.bounded(2000));
                    ::kill(pid_t(writer.processId()), SIGKILL);
                    break;
                }
            }
            writer.waitForFinished(10000);

            LocalPackageHub reader;
            reader.setFileName(path);
            if (reported < 0 && !QFile::exists(path))
                continue;
            QVERIFY2(reader.isValid(), qPrintable(reader.errorString()));
            const QStringList names = reader.packageNames();
            QVERIFY2(names.size() >= reported + 1, qPrintable(QString::number(trial)));
            for (int i = 0; i < names.size(); ++i)
                QCOMPARE(names.at(i), journalPackage(i));
            QVERIFY(reader.writeToDisk());
            QVERIFY(!QFile::exists(reader.journalFileName()));
            LocalPackageHub repaired;
            repaired.setFileName(path);
            QCOMPARE(repaired.packageNames(), names);
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(journalWriterVariable))
        return runJournalWriter(qEnvironmentVariable(journalWriterVariable));
    QCoreApplication app(argc, argv);
    tst_LocalPackageHub test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localpackagehub.moc"
