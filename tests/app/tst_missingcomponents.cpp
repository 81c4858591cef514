/*
 * Runs an installer from the command line with component names and checks its exit code, its
 * messages and the files it leaves. The installer is built once, before the rows run: a repository
 * with one extra package is written, a configuration naming it is packed into a resource file, and
 * both go into a new executable. Each row then installs into a freshly reset directory, so no row
 * sees the root or cache of another.
 */
#include "entrytestutils.h"

#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

using namespace EntryTest;

// Names that the enabled repositories lack: the installer searches once more
// with every repository category of its configuration enabled.
class tst_MissingComponents : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void fallback_data();
    void fallback();

private:
    // Kept apart from the directory that init() resets: the installer and the extra repository, to
    // which its configuration points by file URL, must last through every row.
    QTemporaryDir m_fixture;
    QString m_installer;
};

namespace {

// True only if the file opened and every byte was accepted. The file closes on return, so the
// program started next can read it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// An installer with the sample repository enabled and a category, not
// preselected, whose repository holds one more package.
void tst_MissingComponents::initTestCase()
{
    QVERIFY(m_fixture.isValid());
    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    TestSupport::RepositoryPackage extra;
    extra.name = QStringLiteral("sample.extra");
    extra.displayName = QStringLiteral("Sample extra");
    // Relies on a new package already having one archive, since first() on an empty list is
    // invalid. The path is the one the first row expects under the installation root.
    extra.archives.first().files.append({ QStringLiteral("share/extra.txt"), QByteArray("extra\n") });
    spec.packages.append(extra);
    const QString extras = m_fixture.filePath(QStringLiteral("extras"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, extras, &error), qPrintable(error));

    QVERIFY(QDir().mkpath(m_fixture.filePath(QStringLiteral("installer-config"))));
    // The sample repository's path is a compile-time literal, while the extra one lies in a
    // temporary directory and is added at run time, encoded so that special characters keep the
    // URL valid. Preselected must stay false: otherwise the first search would cover the category
    // too and the fallback would not be needed.
    const QByteArray config = "<?xml version=\"1.0\"?>\n<Installer>\n<Name>Sample SDK</Name>\n<Version>1.0.0</Version>\n"
        "<TargetDir>@HomeDir@/SampleSDK</TargetDir>\n"
        "<RemoteRepositories><Repository><Url>file://" TAVLO_SAMPLE_DIR "/repository</Url></Repository>"
        "</RemoteRepositories>\n<RepositoryCategories><RemoteRepositories><DisplayName>Extras</DisplayName>"
        "<Preselected>false</Preselected><Repository><Url>" + QUrl::fromLocalFile(extras).toEncoded()
        + "</Url></Repository></RemoteRepositories></RepositoryCategories>\n</Installer>\n";
    QVERIFY(writeFile(m_fixture.filePath(QStringLiteral("installer-config/config.xml")), config));
    // rcc resolves the file name relative to the .qrc file, so both must stay under the same
    // directory. With the prefix "/" the resource is :/installer-config/config.xml.
    QVERIFY(writeFile(m_fixture.filePath(QStringLiteral("config.qrc")),
                      "<RCC><qresource prefix=\"/\"><file>installer-config/config.xml</file></qresource></RCC>\n"));
    const QString rcc = m_fixture.filePath(QStringLiteral("config.rcc"));
    // With --binary rcc writes a resource file that can be loaded at run time, instead of C++
    // source.
    Outcome made = runProgram(QStringLiteral(TAVLO_RCC), { QStringLiteral("--binary"),
                                                         m_fixture.filePath(QStringLiteral("config.qrc")),
                                                         QStringLiteral("-o"), rcc });
    QVERIFY2(made.exitCode == 0, qPrintable(made.all()));
    m_installer = m_fixture.filePath(QStringLiteral("setup"));
    made = runProgram(QStringLiteral(TAVLO_MAKE_INSTALLER), { QStringLiteral(TAVLO_INSTALLER), m_installer, rcc });
    QVERIFY2(made.exitCode == 0, qPrintable(made.all()));
}

void tst_MissingComponents::fallback_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("texts"); // in this order
    QTest::addColumn<QString>("installed"); // a file the run leaves, or none
    QTest::addColumn<QStringList>("reasons"); // standard error's lines

    const QString searching = QStringLiteral("Components not found with the current selection. "
                                             "Searching from additional repositories");
    const QString none = QStringLiteral("No components available with the current selection.");
    QTest::newRow("found in the category") << QStringList{ "sample.extra" } << 0
        << QStringList{ "Cannot select sample.extra. Component(s) not found.", searching,
                        "Components installed successfully" }
        << "share/extra.txt" << QStringList();
    // The same sentence is expected twice, before and after the second search. Standard error must
    // hold only the second one.
    QTest::newRow("found nowhere") << QStringList{ "x" } << 3
        << QStringList{ "Cannot select x. Component(s) not found.", searching,
                        "Cannot select x. Component(s) not found.", none }
        << QString() << QStringList { "Cannot select x. Component(s) not found.", none };
    // The first message names both components, the second only x, because the category supplied
    // sample.extra. One missing name still fails the whole run: exit code 3 and nothing installed.
    QTest::newRow("one of two found nowhere") << QStringList{ "sample.extra", "x" } << 3
        << QStringList{ "Cannot select sample.extra, x. Component(s) not found.", searching,
                        "Cannot select x. Component(s) not found.", none }
        << QString() << QStringList { "Cannot select x. Component(s) not found.", none };
    // The control case: the name is found without the category, so the searching line must not
    // appear at all.
    QTest::newRow("found at once") << QStringList{ "sample.docs" } << 0
        << QStringList{ "Components installed successfully" } << "share/doc/sample/index.txt"
        << QStringList();
}

void tst_MissingComponents::fallback()
{
    QFETCH(QStringList, names);
    QFETCH(int, exitCode);
    QFETCH(QStringList, texts);
    QFETCH(QString, installed);
    QFETCH(QStringList, reasons);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    // The names become separate arguments after the command. The last two options answer the
    // licence and confirmation questions beforehand, as nobody is there to reply.
    const Outcome outcome = runProgram(m_installer, QStringList{ QStringLiteral("install") } + names
        + QStringList{ QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
                       m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--accept-licenses"),
                       QStringLiteral("--confirm-command") },
        60000);
    const QString all = outcome.all();
    QCOMPARE(outcome.exitCode, exitCode);
    // Standard error says only what the search with the categories left
    // missing (a name it found gives no reason), and names the kept log.
    QStringList said = outcome.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    said.removeIf([](const QString &line) { return line.startsWith(QLatin1String("The log of this run is kept in ")); });
    // Joined into one string, a mismatch shows all lines at once. An empty list joins to an empty
    // string, so a successful row allows nothing on standard error but the log line.
    QCOMPARE(said.join(QLatin1String(" / ")), reasons.join(QLatin1String(" / ")));
    qsizetype at = 0;
    for (const QString &text : texts) {
        // Each search starts behind the previous match, which enforces the order and makes a
        // repeated text count twice. For "found nowhere", the second "Cannot select x." must come
        // after the searching line.
        const qsizetype found = all.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QLatin1String(" missing in ") + all.mid(at)));
        at = found + text.size();
    }
    // The loop above would accept extra occurrences, so this demands exactly one search with the
    // categories where the row lists it, and none otherwise.
    QCOMPARE(all.count(QLatin1String("Searching from additional repositories")), texts.contains(
        QStringLiteral("Components not found with the current selection. Searching from additional repositories"))
        ? 1 : 0);
    // An empty path marks a row that must fail, and then components.xml, the record of installed
    // components, must not exist either.
    if (installed.isEmpty())
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/components.xml")));
    else
        QVERIFY2(QFileInfo::exists(root + QLatin1Char('/') + installed), qPrintable(all));
}

QTEST_GUILESS_MAIN(tst_MissingComponents)
#include "tst_missingcomponents.moc"
