/*
 * Checks the path, permission, directory, temporary name and desktop helpers on real files. The
 * binary also serves as its own child process: main looks for a helper switch first and runs that
 * one helper in place of the tests. This is how cases run under another user, where mode bits
 * count, or with another screen scale, which is fixed when the application starts. The child
 * answers through its exit code and its printed text, which the parent test compares. Tests that
 * change environment variables put them back before they check results, because a failed check
 * leaves the test at once.
 */
#include "nobodyaccess.h"
#include "errors.h"
#include "fileutils.h"
#include "runmark.h"

#include "childprocess.h"
#include "testfiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <cstring>

#include <sys/stat.h>

using namespace Tavlo;

using TestFiles::writeFile;

namespace {

// Empty if setpriv is not in the PATH; the tests that need another user skip themselves then.
QString runnerAsNobody()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

// Runs this binary as user nobody; the helper's exit code is returned.
int runAsNobody(const QStringList &helperArgs, QByteArray *output = nullptr)
{
    QProcess process;
    // Warnings go to stderr and printf to stdout; merging them lets the caller find either kind in
    // one output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The supplementary groups are cleared too, since they could still grant access that nobody
    // should not have.
    process.start(runnerAsNobody(), QStringList{ QStringLiteral("--reuid=nobody"),
        QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
        QCoreApplication::applicationFilePath() } + helperArgs);
    // Also false if the program could not be started. -1 stands for every run without a regular
    // exit code, so it cannot be mistaken for the helpers' 0.
    if (!process.waitForFinished())
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The exit code is turned round: 0 means that the change was refused, which is what the calling
// test expects.
int permissionHelper(const QString &file)
{
    return setDefaultFilePermissions(file, RegularFile) ? 1 : 0;
}

// Succeeds, with 0, only if an Error is thrown. Its message is printed so that the parent process
// can check the text.
int temporaryFileHelper(const QString &templ)
{
    try {
        generateTemporaryFileName(templ);
        return 1;
    } catch (const Error &error) {
        printf("%s\n", error.message().toLocal8Bit().constData());
        return 0;
    }
}

// Needs a process of its own because Qt reads the scale factor when the application object is
// created. The path is changed in place and printed for the parent.
int highDpiHelper(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QString path = QString::fromLocal8Bit(argv[2]);
    replaceHighDpiImage(path);
    printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}

} // namespace

class tst_FileUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathFromUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("file") << QUrl(QStringLiteral("file:///tmp/x")) << QStringLiteral("/tmp/x");
        QTest::newRow("FILE") << QUrl(QStringLiteral("FILE:///tmp/x")) << QStringLiteral("/tmp/x");
        // Local-file form: QUrl gives none without the file scheme.
        QTest::newRow("no scheme") << QUrl(QStringLiteral("/tmp/y")) << QString();
        // The scheme becomes the leading colon of a Qt resource path, so "resource:/a" turns into
        // ":/a".
        QTest::newRow("resource") << QUrl(QStringLiteral("resource:/a")) << QStringLiteral(":/a");
        QTest::newRow("resource images") << QUrl(QStringLiteral("resource:/images/logo.png"))
                                         << QStringLiteral(":/images/logo.png");
        // QUrl stores every scheme in lower case.
        QTest::newRow("Resource") << QUrl(QStringLiteral("Resource:/a")) << QStringLiteral(":/a");
        // Other schemes come back as the whole URL in readable form, with the space not
        // percent-encoded.
        QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/a b"))
                              << QStringLiteral("http://example.com/a b");
    }
    void pathFromUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(Tavlo::pathFromUrl(url), path);
        // A URL without a scheme counts as local here, although pathFromUrl gives an empty path
        // for it.
        QCOMPARE(isLocalUrl(url), url.scheme().isEmpty() || url.scheme() == QLatin1String("file"));
    }

    void replacePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << "/opt/app/lib" << "/opt/app" << "/home/u/app" << true << "/home/u/app/lib";
        // Cutting "/opt/app" off "/opt/appx/lib" leaves "x/lib", and "/x" in front of that makes
        // "/xx/lib".
        QTest::newRow("characters, not components") << "/opt/appx/lib" << "/opt/app" << "/x" << true
                                                    << "/xx/lib";
        QTest::newRow("empty prefix") << "/opt//app" << "" << "/x" << true << "/opt//app";
        QTest::newRow("empty path") << "" << "/opt" << "/x" << true << "";
        // Without a match the path is returned exactly as given, even though cleaning was asked
        // for.
        QTest::newRow("outside, uncleaned") << "/usr//lib/../lib" << "/opt/app" << "/x" << true
                                            << "/usr//lib/../lib";
        // All three arguments are cleaned first: "/opt/app/lib" loses "/opt/app" and gets
        // "/home/u" in front.
        QTest::newRow("cleaned") << "/opt//app/./lib/" << "/opt/app/" << "/home//u/" << true
                                 << "/home/u/lib";
        // The replacement is joined as it stands, so its trailing slash and the one before "lib"
        // both remain.
        QTest::newRow("flag clear keeps forms") << "/opt/app/lib" << "/opt/app" << "/home//u/" << false
                                                << "/home//u//lib";
        // The cleaned path matches, but the eight characters of the prefix are cut from the raw
        // one: "/opt/./a" goes, "pp/lib" stays, and "X" is put in front.
        QTest::newRow("flag clear, cleaned test") << "/opt/./app/lib" << "/opt/app" << "X" << false
                                                  << "Xpp/lib";
    }
    void replacePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, clean);
        QFETCH(QString, expected);
        QCOMPARE(Tavlo::replacePath(path, before, after, clean), expected);
    }

    void defaultPermissions()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("data"));
        QVERIFY(writeFile(name, "x"));
        // Starts with read access for the owner only, so that the default mode cannot be there by
        // chance.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QVERIFY(setDefaultFilePermissions(name, ExecutableFile));
        // Qt keeps one hex digit each for owner, current user, group and others; 7 is read, write
        // and execute, 5 is read and execute. This is mode 0755.
        QCOMPARE(int(QFile::permissions(name)), 0x7755);
        QVERIFY(setDefaultFilePermissions(name, ExecutableFile)); // already so
        QFile file(name);
        // The overload for a file object works here on a file that has not been opened.
        QVERIFY(setDefaultFilePermissions(&file, RegularFile));
        QCOMPARE(int(QFile::permissions(name)), 0x6644);

        const QString missing = dir.filePath(QStringLiteral("missing"));
        // Has to come before the call. Qt Test also fails the test if the announced warning never
        // appears, so the pattern must follow the function's wording exactly.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Target \".*missing\" does not exists\\.$")));
        QVERIFY(!setDefaultFilePermissions(missing, RegularFile));
    }

    void defaultPermissionsRefused()
    {
        if (runnerAsNobody().isEmpty())
            QSKIP("setpriv is needed to run the case as an unprivileged user");
        if (const QString why = TestSupport::nobodyCannotStart(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        // A QTemporaryDir is open to its owner only; without this, nobody could not even reach the
        // file and the case would fail for another reason.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        const QString name = dir.filePath(QStringLiteral("root-owned"));
        QVERIFY(writeFile(name, "x"));
        QVERIFY(QFile::setPermissions(name, QFileDevice::Permissions(0x6600)));
        QByteArray output;
        // Only the owner or a privileged user may change a file's mode, so the call has to fail in
        // the child; 0 is the helper's code for that.
        QCOMPARE(runAsNobody({ QStringLiteral("--permission-helper"), name }, &output), 0);
        QVERIFY2(output.contains("Cannot set default permissions for target"), output.constData());
        QCOMPARE(int(QFile::permissions(name)), 0x6600);
    }

    void createDirectoryWithParents()
    {
        QTemporaryDir dir;
        QVERIFY(!Tavlo::createDirectoryWithParents(QString()));
        // A directory that already exists counts as success, as the root does here and the
        // repeated call does below.
        QVERIFY(Tavlo::createDirectoryWithParents(QStringLiteral("/")));
        const QString deep = dir.filePath(QStringLiteral("a/b/c"));
        QVERIFY(Tavlo::createDirectoryWithParents(deep));
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(Tavlo::createDirectoryWithParents(deep));

        const QString file = dir.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(file, "x"));
        // A plain file stands where a parent directory would be needed, so nothing can be created
        // below it.
        QVERIFY(!Tavlo::createDirectoryWithParents(file + QStringLiteral("/sub/dir")));
    }

    void makeDirectories_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("withParents");
        QTest::addColumn<int>("error");
        QTest::newRow("mkpath existing") << "exists" << true << 0;
        // The two functions differ here: mkdir insists on creating the directory, while mkpath
        // accepts one that is already there.
        QTest::newRow("mkdir existing") << "exists" << false << EEXIST;
        QTest::newRow("mkpath new levels") << "n1/n2/n3" << true << 0;
        QTest::newRow("mkdir missing parent") << "n1/n2/n3" << false << ENOENT;
        QTest::newRow("mkdir one level") << "single" << false << 0;
        QTest::newRow("mkpath below a file") << "file/sub" << true << ENOTDIR;
    }
    void makeDirectories()
    {
        QFETCH(QString, relative);
        QFETCH(bool, withParents);
        QFETCH(int, error);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("exists")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
        const QString path = dir.filePath(relative);
        try {
            // The QString argument selects the overloads that throw, not the system call of the
            // same name.
            withParents ? mkpath(path) : mkdir(path);
            // Reached only if nothing was thrown, so a row that expects an error fails here; the
            // check in the handler covers the opposite case.
            QCOMPARE(error, 0);
            QVERIFY(QFileInfo(path).isDir());
        } catch (const Error &e) {
            QVERIFY2(error != 0, qPrintable(e.message()));
            // The system's text for the expected error number has to end the message, so the
            // number must survive until the message is built.
            const QString expected = QStringLiteral("Cannot create directory \"%1\": %2")
                                         .arg(QDir::toNativeSeparators(path),
                                              QString::fromLocal8Bit(strerror(error)));
            QCOMPARE(e.message(), expected);
        }
    }

    void fileSizeOfLinks()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("abc"));
        QVERIFY(writeFile(target, QByteArray(1000, 'x')));
        // The link text is the relative name "abc", three characters long, while the file it leads
        // to has 1000 bytes.
        QVERIFY(QFile::link(QStringLiteral("abc"), dir.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(QStringLiteral("xyz"), dir.filePath(QStringLiteral("dangling"))));
        QCOMPARE(fileSize(QFileInfo(dir.filePath(QStringLiteral("link")))), qint64(3));
        // The target "xyz" does not exist, so the 3 can only be the length of the link text: links
        // are not followed.
        QCOMPARE(fileSize(QFileInfo(dir.filePath(QStringLiteral("dangling")))), qint64(3));
        QCOMPARE(fileSize(QFileInfo(target)), qint64(1000));
    }

    void temporaryFileNames()
    {
        const QRegularExpression suffix(QStringLiteral("^[a-zA-Z0-9]{5}$"));
        QVERIFY(suffix.match(generateSuffix()).hasMatch());

        QTemporaryDir dir;
        const QString templ = dir.filePath(QStringLiteral("maintenancetool"));
        const QString name = generateTemporaryFileName(templ);
        // The name is the template, ".tmp.", five random characters and the counter ".1". The
        // template is escaped because the path may contain characters with a meaning in patterns.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(templ)
                                    + QStringLiteral("\\.tmp\\.[a-zA-Z0-9]{5}\\.1$"))
                     .match(name).hasMatch(), qPrintable(name));
        QVERIFY(!QFile::exists(name));
        // Only a name is handed out: no file is left in the directory, and creating one is up to
        // the caller.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        const QString system = generateTemporaryFileName();
        QVERIFY(!system.isEmpty());
        // Without a template the name lies in the system's temporary directory.
        QCOMPARE(QFileInfo(system).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(!QFile::exists(system));

        try {
            generateTemporaryFileName(dir.filePath(QStringLiteral("missing/tool")));
            // Reached only if the call returned a name even though the template's directory does
            // not exist.
            QFAIL("no exception");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot open temporary file for template %1: ")
                                                .arg(dir.filePath(QStringLiteral("missing/tool")))),
                     qPrintable(e.message()));
        }
    }

    void temporaryFileNameInUnwritableDirectory()
    {
        if (runnerAsNobody().isEmpty())
            QSKIP("setpriv is needed to run the case as an unprivileged user");
        if (const QString why = TestSupport::nobodyCannotStart(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        // Others may enter and list the directory but not create files in it. Root could write
        // regardless of the mode, hence the child process under another user.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        const QString templ = dir.filePath(QStringLiteral("tool"));
        QByteArray output;
        QCOMPARE(runAsNobody({ QStringLiteral("--temporary-file-helper"), templ }, &output), 0);
        QVERIFY2(output.startsWith(QStringLiteral("Cannot open temporary file for template %1: ")
                                       .arg(templ).toLocal8Bit()), output.constData());
    }

    void temporaryDirectory()
    {
        const QDir created = generateTemporaryDirectory(QStringLiteral("remoterepo-"));
        QVERIFY(created.exists());
        // A QDir describes a directory without owning it, so the test has to remove this one
        // itself at the end.
        const QString path = created.path();
        // The run's mark first, so that a later run can tell whether this one is gone.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QDir::tempPath())
                                    + QStringLiteral("/remoterepo-") + QRegularExpression::escape(RunMark::current())
                                    + QStringLiteral("-[a-zA-Z0-9]{5}1$"))
                     .match(path).hasMatch(), qPrintable(path));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits; what remains must give access to the owner alone.
        QCOMPARE(int(info.st_mode & 07777), 0700);
        QVERIFY(QDir(path).rmdir(path));
    }

    void temporaryDirectoryThatCannotBeCreated()
    {
        QTemporaryDir dir;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // A file in place of the temporary directory: every creation fails, not with EEXIST.
        const QString notADirectory = dir.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(notADirectory, "x"));
        // QDir::tempPath looks at this variable on every call, so the change takes effect at once.
        qputenv("TMPDIR", QFile::encodeName(notADirectory));
        const QDir created = generateTemporaryDirectory(QStringLiteral("x-"));
        // Put back before the checks, since a failing QVERIFY returns and would leave the changed
        // value to the tests that follow.
        qputenv("TMPDIR", oldTmp);
        // qgetenv gives an empty array for an unset variable too, so an empty old value is removed
        // again and not left set to nothing.
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        // Failure is not thrown: the path that was tried comes back anyway, and a caller has to
        // ask exists() to find out.
        QVERIFY2(created.path().startsWith(notADirectory + QStringLiteral("/x-")), qPrintable(created.path()));
        QVERIFY(!created.exists());
    }

    void highDpiImage_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("variantExists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ratio 2") << "2" << "logo.png" << true << "logo@2x.png";
        QTest::newRow("ratio 2, first dot") << "2" << "a.b.png" << true << "a@2x.png";
        // If there is no file with the marker, the original path stays, whatever the screen ratio.
        QTest::newRow("ratio 2, no variant") << "2" << "logo.png" << false << "logo.png";
        QTest::newRow("ratio 1") << "1" << "logo.png" << true << "logo.png";
    }
    void highDpiImage()
    {
        QFETCH(QString, scale);
        QFETCH(QString, image);
        QFETCH(bool, variantExists);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(image), "png"));
        if (variantExists)
            QVERIFY(writeFile(dir.filePath(expected), "png"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create its GUI application without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        QScopedPointer<QProcess> child(TestChild::start({ QStringLiteral("--high-dpi-helper"),
                                                         dir.filePath(image) }, env));
        QVERIFY(child->waitForFinished());
        // Trimming removes the line end that the helper prints after the path.
        QCOMPARE(QString::fromLocal8Bit(child->readAllStandardOutput()).trimmed(), dir.filePath(expected));
    }

    void highDpiImageOnThisScreen()
    {
        // The test's own offscreen screen has ratio 1.
        QTemporaryDir dir;
        // The variant does exist here, so it is the screen ratio alone that keeps the path
        // unchanged.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("logo@2x.png")), "png"));
        QString path = dir.filePath(QStringLiteral("logo.png"));
        replaceHighDpiImage(path);
        QCOMPARE(path, dir.filePath(QStringLiteral("logo.png")));
    }

    void graphicalShell_data()
    {
        QTest::addColumn<QStringList>("fakes");
        QTest::addColumn<QString>("used");
        // With both programs present xdg-open is preferred; the next row leaves it out to reach
        // the fallback.
        QTest::newRow("xdg-open") << QStringList{ "xdg-open", "gnome-open" } << "xdg-open";
        QTest::newRow("gnome-open fallback") << QStringList{ "gnome-open" } << "gnome-open";
    }
    void graphicalShell()
    {
        QFETCH(QStringList, fakes);
        QFETCH(QString, used);

        QTemporaryDir bin;
        QTemporaryDir target;
        QVERIFY(QDir(target.path()).mkdir(QStringLiteral("shown")));
        QVERIFY(QFile::link(target.filePath(QStringLiteral("shown")), target.filePath(QStringLiteral("link"))));
        const QString record = bin.filePath(QStringLiteral("record"));
        for (const QString &fake : fakes) {
            const QString script = bin.filePath(fake);
            // The script writes its name and arguments to a ".part" file and then renames it. The
            // record therefore appears complete, and the waiting test cannot read it half written.
            QVERIFY(writeFile(script, QStringLiteral("#!/bin/sh\necho \"%1 $*\" > \"%2.part\"\n"
                                                     "mv \"%2.part\" \"%2\"\n")
                                          .arg(fake, record).toLocal8Bit()));
            QVERIFY(QFile::setPermissions(script, QFileDevice::Permissions(0x7755)));
        }

        const QByteArray oldPath = qgetenv("PATH");
        // The fakes come first in the search order; the system directories stay because the
        // scripts need sh and mv.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        if (!fakes.contains(QStringLiteral("xdg-open"))) {
            // Only the fallback row has a failed first attempt, so only there is a warning
            // announced; an announced warning that never came would be a failure.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Could not launch process \"xdg-open\" "
                                                                   "with arguments .*shown")));
        }
        // The link is passed, but the fake has to receive the real directory behind it, as the
        // comparison with the canonical path shows.
        showInGraphicalShell(target.filePath(QStringLiteral("link")));
        qputenv("PATH", oldPath);

        // The launched program runs on its own, so the test polls for its record instead of
        // expecting it right after the call.
        QTRY_VERIFY(QFile::exists(record));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(file.readAll()).trimmed(),
                 used + QLatin1Char(' ') + QFileInfo(target.filePath(QStringLiteral("shown"))).canonicalFilePath());
    }

    void platformAnswers()
    {
        QString bundle = QStringLiteral("unchanged");
        // The answer is no, and the output argument must then keep the value it had before.
        QVERIFY(!isInBundle(QStringLiteral("/opt/app/bin"), &bundle));
        QCOMPARE(bundle, QStringLiteral("unchanged"));
        QVERIFY(canCreateSymbolicLinks());

        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral(".DS_Store")), "x"));
        removeSystemGeneratedFiles(dir.path());
        // On this platform the clean-up leaves such files in place, so it must not delete a file
        // merely because of its name.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral(".DS_Store"))));
    }
};

int main(int argc, char *argv[])
{
    // The switches are looked at before Qt Test sees the arguments, since it would reject options
    // it does not know. Each helper needs exactly one argument after its switch.
    if (argc == 3 && std::strcmp(argv[1], "--permission-helper") == 0)
        return permissionHelper(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--temporary-file-helper") == 0)
        return temporaryFileHelper(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--high-dpi-helper") == 0)
        return highDpiHelper(argc, argv);

    // Created only after the helper branches, because a process may hold one application object
    // and highDpiHelper makes its own.
    QGuiApplication app(argc, argv);
    tst_FileUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileutils.moc"
