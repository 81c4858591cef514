
/*
 * Runs the installer's install command once per table row against a prepared target folder and
 * checks the exit code and the message it prints. One installer, built before the first row into a
 * shared folder, serves every row, while the fixture's own directory is reset before each and
 * filled again with the same set of folders and files. The expected text also steers the checks:
 * it decides which exit code is right and whether the run must have got as far as the search for
 * packages.
 */
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// The checks of the installation folder before anything is fetched.
class tst_TargetDirectory : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One installer for every row: none of them changes it.
        QVERIFY(m_shared.isValid());
        m_program = EntryTest::makeInstaller(m_shared.path(), QStringLiteral("sdk"), QStringLiteral("setup"),
                                             QStringLiteral("plain"), &m_error);
        // makeInstaller() reports through m_error, so an empty text means success. A failure here
        // keeps the rows from running at all.
        QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void targetDirectory_data();
    void targetDirectory();

private:
    // Kept apart from the fixture's directory, because init() resets that one before every row and
    // the installer has to outlast them all.
    QTemporaryDir m_shared;
    QString m_program;
};

void tst_TargetDirectory::targetDirectory_data()
{
    QTest::addColumn<QString>("root"); // relative to the fixture; "~" the home folder, "/" the root
    QTest::addColumn<QStringList>("options");
    // A fragment of the expected output. It may hold %ROOT%, which the test replaces, since the
    // fixture's path differs from run to run.
    QTest::addColumn<QString>("text");

    const QString notAllowed = QStringLiteral("The installation path must not contain \"%1\", please specify a "
                                              "valid directory.");
    const QString forbidden = QStringLiteral("As the install directory is completely deleted on uninstall, "
                                             "installing in %1 is forbidden.");
    // Accepted directories reach the search for the packages, which finds
    // nothing in this installer's configuration (it names no repository).
    const QString accepted = QStringLiteral("No components available with the current selection.");
    QTest::newRow("space") << "a b" << QStringList() << notAllowed.arg(" ");
    QTest::newRow("colon") << "a:b" << QStringList() << notAllowed.arg(":");
    QTest::newRow("hash") << "a#b" << QStringList() << notAllowed.arg("#");
    QTest::newRow("dot and underscore") << "a.b_c" << QStringList() << accepted;
    // Both exist and are not empty: the overwrite question comes first.
    const QStringList overwrite{ "--auto-answer", "OverwriteTargetDirectory=Yes" };
    QTest::newRow("root") << "/" << overwrite << forbidden.arg("/");
    QTest::newRow("home") << "~" << overwrite << forbidden.arg(QDir::homePath());
    // The leading dot makes the test pass this path on as it stands. Joined to the fixture's path
    // it would be absolute and miss the check.
    QTest::newRow("relative") << "./rel" << QStringList()
                              << "The installation path cannot be relative, please specify an absolute path.";
    QTest::newRow("a file") << "file" << QStringList()
        << "WrongTargetDirectory : Error : You have selected an existing file or symlink, please choose a "
           "different target for installation.";
    // An empty file named maintenancetool is enough to count as an installation. With an
    // installerResources folder beside it, as in "killedtool", the interrupted message is expected
    // instead.
    QTest::newRow("an installation") << "installed" << QStringList{ "--accept-messages" }
        << "TargetDirectoryInUse : Error : The directory you selected already exists and contains an "
           "installation. Choose a different target for installation.";
    // Only the start of the message is compared. With no answer given on the command line the run
    // must end with exit code 1.
    QTest::newRow("not empty, refused") << "full" << QStringList() << "OverwriteTargetDirectory : Warning : ";
    QTest::newRow("not empty, accepted") << "full"
                                         << QStringList{ "--auto-answer", "OverwriteTargetDirectory=Yes" }
                                         << "Automatic answer for \"OverwriteTargetDirectory\": \"Yes\"";
    // The folder holds nothing but .cache, which does not count as content, so no overwrite
    // question comes up.
    QTest::newRow("only hidden files") << "hidden" << QStringList() << accepted;
    // What a killed installation leaves: the installer's data, no registry
    // and no maintenance tool, or the tool without the registry.
    const QString interrupted = QStringLiteral("OverwriteTargetDirectory : Warning : The directory %1 holds "
                                               "what an interrupted installation left: the installer's data "
                                               "without %2.");
    QTest::newRow("killed install, refused") << "killed" << QStringList()
                                             << interrupted.arg("%ROOT%", "components.xml and maintenancetool");
    QTest::newRow("killed install, accepted") << "killed" << overwrite
                                              << "Automatic answer for \"OverwriteTargetDirectory\": \"Yes\"";
    QTest::newRow("killed before the registry") << "killedtool" << QStringList()
                                                << interrupted.arg("%ROOT%", "components.xml");
}

void tst_TargetDirectory::targetDirectory()
{
    QFETCH(QString, root);
    QFETCH(QStringList, options);
    QFETCH(QString, text);
    const QString program = m_program;
    QDir base(m_dir->path());
    // Every row gets all the layouts, whichever it uses. The parent folders come first because
    // QFile::open() does not create them.
    QVERIFY(base.mkpath(QStringLiteral("full/sub")) && base.mkpath(QStringLiteral("installed"))
            && base.mkpath(QStringLiteral("hidden/.cache"))
            && base.mkpath(QStringLiteral("killed/installerResources/sample.base"))
            && base.mkpath(QStringLiteral("killed/bin"))
            && base.mkpath(QStringLiteral("killedtool/installerResources/sample.base")));
    for (const char *file : { "file", "installed/maintenancetool", "killed/bin/hello",
                              "killedtool/maintenancetool" }) {
        QFile f(base.filePath(QLatin1String(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Other names become absolute paths below the fixture, for example "a b" turns into the
    // fixture's path followed by "/a b".
    if (root == QLatin1String("~"))
        root = QDir::homePath();
    else if (root != QLatin1String("/") && !root.startsWith(QLatin1Char('.')))
        root = base.filePath(root);

    const QStringList arguments = QStringList{ QStringLiteral("install"), QStringLiteral("sample.base"),
                                               QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
                                               base.filePath(QStringLiteral("cache")) } + options;
    // Has to follow the rewriting of root above, as the message names the absolute path.
    if (text.contains(QLatin1String("%ROOT%")))
        text.replace(QLatin1String("%ROOT%"), root);
    const Outcome outcome = runProgram(program, arguments);
    const QString searched = QStringLiteral("No components available with the current selection.");
    // Rows that expect the echoed answer count as accepted too. "root" and "home" give the same
    // answer but expect the forbidden text, so they need exit code 1.
    const bool accepted = text == searched || text.startsWith(QLatin1String("Automatic"));
    QCOMPARE(outcome.exitCode, accepted ? 3 : 1); // 3: canceled, nothing to install
    QVERIFY2(outcome.all().contains(text), qPrintable(outcome.all().left(3000)));
    // Works in both directions: a refused folder must stop the run before the search, and a row
    // that expects the echoed answer must still go on to it.
    QCOMPARE(outcome.all().contains(searched), accepted);
}

QTEST_GUILESS_MAIN(tst_TargetDirectory)
#include "tst_targetdirectory.moc"
