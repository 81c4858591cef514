/*
 * Tests how the generator gathers packages, from package directories and from finished
 * repositories, into a PackageInfoVector. Apart from the plain name check of isArchiveOrChecksum,
 * a test builds its input on disk in a temporary directory, calls the function under test, and
 * compares the result, often as a flat list of strings made by names() or origins(). Expected
 * warnings are registered before the call, while errors are caught as Tavlo::Error and compared by
 * their text. The filter goes in by pointer, and what createListOfPackages leaves in it is part of
 * the tested result. Command line options reach the code through an ArgumentsGuard, not through a
 * parameter.
 */
#include "packagecollection.h"

#include "errors.h"
#include "generatorfixture.h"
#include "repositorybuilder.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

using namespace GeneratorFixture;
using namespace TavloTools;
using TestSupport::RepositoryBuilder;
using TestSupport::RepositoryPackage;
using TestSupport::RepositorySpec;

namespace {

// Reduces the records to their names in vector order, so that one comparison covers which packages
// were found, how many, and in what order.
QStringList names(const PackageInfoVector &packages)
{
    QStringList result;
    for (const PackageInfo &package : packages)
        result.append(package.name);
    return result;
}

// "name:version@repository" for each package, the repository being the
// directory's parent's name.
QStringList origins(const PackageInfoVector &packages)
{
    QStringList result;
    for (const PackageInfo &package : packages) {
        // The parent's name takes two steps: for /tmp/x/r1/a, path() gives /tmp/x/r1 and
        // fileName() gives r1. This needs a directory without a trailing slash, which would shift
        // the result down by one level.
        result.append(QStringLiteral("%1:%2@%3").arg(package.name, package.version,
            QFileInfo(QFileInfo(package.directory).path()).fileName()));
    }
    return result;
}

// Sets just the name and version. The other fields keep the defaults of RepositoryPackage, among
// them a first archive, which repositoryErrors renames through archives.first().
RepositoryPackage repositoryPackage(const QString &name, const QString &version)
{
    RepositoryPackage package;
    package.name = name;
    package.version = version;
    return package;
}

// A repository of name:version entries.
bool writeRepository(const QString &directory, const QStringList &entries)
{
    RepositorySpec spec;
    // An entry is split at its first colon: "a:1.10" gives the name a and the version 1.10. An
    // entry without a colon gets an empty version.
    for (const QString &entry : entries)
        spec.packages.append(repositoryPackage(entry.section(u':', 0, 0), entry.section(u':', 1)));
    QString error;
    // The builder's error text goes to the log, as the caller's QVERIFY sees no more than a false.
    const bool ok = RepositoryBuilder::write(spec, directory, &error);
    if (!ok)
        qWarning() << error;
    return ok;
}

// Replaces each occurrence of before and rewrites the file. It returns false when before is not
// there, so that a test stops at its setup instead of going on with an unchanged file.
bool replaceInFile(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    // Closed first, because writeFile opens the same path again for writing.
    file.close();
    if (!data.contains(before))
        return false;
    return writeFile(path, data.replace(before, after));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a _data
// partner once for each row of it. The names and types given to addColumn must match those in
// QFETCH, or the test fails at run time.
class tst_PackageCollection : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the fixture's setup is in place for all of them.
    void initTestCase() { quietInit(); }

    void packageDirectories()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        // The dependency text has uneven blanks and a trailing comma: "x, y,z," must come out as
        // x, y and z, trimmed and without an empty fourth entry.
        QVERIFY(writePackage(first, QStringLiteral("Beta"), QStringLiteral("2.0"),
                             QStringLiteral("x, y,z,")));
        // Compared by character code, Beta would come before alpha, since B is 0x42 and a is 0x61.
        // The mix of cases is what makes the expected order tell the two kinds of sorting apart.
        QVERIFY(writePackage(first, QStringLiteral("alpha")));
        QVERIFY(writePackage(first, QStringLiteral("gamma-tool")));
        // The name aaa sorts before the other three, so it can stand last only if each directory
        // is sorted by itself and not the joined list.
        QVERIFY(writePackage(second, QStringLiteral("aaa")));

        QStringList filter;
        // Beta in the last argument is no filter entry. It asks for a content checksum for that
        // package, which shows below as createContentSha1Node.
        const PackageInfoVector packages = createListOfPackages({ first, second }, &filter,
            Exclude, { QStringLiteral("Beta") });
        // Case-insensitive order within a directory, directories in order.
        QCOMPARE(names(packages), QStringList({ QStringLiteral("alpha"), QStringLiteral("Beta"),
                                                QStringLiteral("gamma-tool"), QStringLiteral("aaa") }));
        const PackageInfo &beta = packages.at(1);
        QCOMPARE(beta.version, QStringLiteral("2.0"));
        QCOMPARE(beta.dependencies, QStringList({ QStringLiteral("x"), QStringLiteral("y"),
                                                  QStringLiteral("z") }));
        QCOMPARE(beta.directory, first + QStringLiteral("/Beta"));
        // The flag follows the last argument of the call: Beta is named there, alpha is not.
        QVERIFY(beta.createContentSha1Node);
        QVERIFY(!packages.at(0).createContentSha1Node);
        // A source package has no finished archives to take over, so both fields stay empty.
        // repositoryPackageRecord shows them filled for a package that comes from a repository.
        QVERIFY(beta.copiedFiles.isEmpty());
        QVERIFY(beta.metaFile.isEmpty());
    }

    void filters_data()
    {
        // The packages a, b and c exist for each row. The column left holds what must remain in
        // the filter after the call: names that match a package are taken out, the others stay.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("warns");

        // With this name at the head of the filter, unmatched names raise no warning. It matches
        // no package itself, so it stays in the filter like other unknown names.
        const QString fake = QStringLiteral("X_fake_filter_component_for_online_only_installer_X");
        // The doubled b gives one package, not two, and both its entries leave the filter. Only zz
        // remains, and that is what the warning is about.
        QTest::newRow("include") << int(Include) << QStringList({ "b", "b", "zz" })
                                 << QStringList({ "b" }) << QStringList({ "zz" }) << true;
        QTest::newRow("exclude") << int(Exclude) << QStringList({ "a", "c" })
                                 << QStringList({ "b" }) << QStringList() << false;
        QTest::newRow("exclude unknown") << int(Exclude) << QStringList({ "zz", "a" })
                                         << QStringList({ "b", "c" }) << QStringList({ "zz" }) << true;
        QTest::newRow("fake alone") << int(Include) << QStringList({ fake }) << QStringList()
                                    << QStringList({ fake }) << false;
        // c is still found in the usual way. zz stays behind next to the fake name, and for once
        // without a warning.
        QTest::newRow("fake first") << int(Include) << QStringList({ fake, "zz", "c" })
                                    << QStringList({ "c" }) << QStringList({ fake, "zz" }) << false;
    }

    void filters()
    {
        QFETCH(int, type);
        QFETCH(QStringList, filter);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, left);
        QFETCH(bool, warns);

        QTemporaryDir dir;
        for (const char *name : { "a", "b", "c" })
            QVERIFY(writePackage(dir.path(), QLatin1String(name)));
        // The pattern is anchored at the start of the message and contains its line break. It
        // stops at the colon, so the list of names that follows is left open.
        const QRegularExpression notFound(QStringLiteral("^The following explicitly given packages "
            "could not be found\n in package directory:"));
        // Either call must come before the code under test. ignoreMessage fails the test if the
        // warning does not come, failOnWarning fails it if the warning does, so each row is
        // checked in one of the two directions.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, notFound);
        else
            QTest::failOnWarning(notFound);
        // The filter is this row's own copy, so the call may take names out of it. The type is
        // kept as an int in the table and turned back into the enum here.
        const PackageInfoVector packages =
            createListOfPackages({ dir.path() }, &filter, FilterType(type), {});
        QCOMPARE(names(packages), expected);
        QCOMPARE(filter, left);
    }

    void nameAndReleaseDateWarnings()
    {
        QTemporaryDir dir;
        const QString xml = dir.filePath(QStringLiteral("real/meta/package.xml"));
        // The tag says other while the folder is called real, and the release date is empty. Both
        // draw a warning, but the package is still accepted under the name of its folder.
        QVERIFY(writeFile(xml, packageXml(QStringLiteral("other"), QStringLiteral("1.0"), QString())));
        const QString native = QDir::toNativeSeparators(QFileInfo(xml).absoluteFilePath());
        // Given a plain string, ignoreMessage wants the whole text to match and fails the test if
        // the message does not appear. Both warnings are therefore required here, with the
        // absolute path in native separators.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("The <Name> tag in the file %1 "
            "is ignored - the installer uses the path element right before the 'meta' (real)").arg(native)));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Release date for \"%1\" is "
            "empty! Using the current date instead.").arg(native)));
        QStringList filter;
        const PackageInfoVector packages = createListOfPackages({ dir.path() }, &filter, Exclude, {});
        QCOMPARE(names(packages), QStringList({ QStringLiteral("real") }));
    }

    void invalidPackages_data()
    {
        QTest::addColumn<QByteArray>("xml"); // "missing" writes no package.xml
        QTest::addColumn<QString>("message"); // %1: the native path, or the name

        const QString version = QStringLiteral("Component version for \"%1\" is invalid! <Version>%2</Version>");
        QTest::newRow("no package.xml") << QByteArray("missing")
            << QStringLiteral("Component \"%1\" does not contain a package description "
                              "(meta/package.xml is missing).");
        // The expected text ends before the column number, which is the parser's to choose. That
        // is why invalidPackages compares only the start of the message.
        QTest::newRow("malformed") << QByteArray("<Package><Version>1</Package>")
            << QStringLiteral("Component package description in \"%1\" is invalid. Error at line: 1, column: ");
        QTest::newRow("month 13") << packageXml({}, QStringLiteral("1.0"), QStringLiteral("2024-13-01"))
            << QStringLiteral("Release date for \"%1\" is invalid! <ReleaseDate>2024-13-01</ReleaseDate>. "
                              "Supported format: YYYY-MM-DD");
        // Invalid are an empty version, a blank at either end and a leading comparison sign. The
        // call of version.arg fills both markers in one pass and puts "%1" back in place of %1, so
        // the path can be filled in later. For " 1" the text ends in <Version> 1</Version>.
        for (const char *text : { "", " 1", "1 ", "<1", "=1", ">1" }) {
            QTest::newRow(qPrintable(QStringLiteral("version '%1'").arg(QLatin1String(text))))
                << packageXml({}, QLatin1String(text)) << version.arg(QStringLiteral("%1"), QLatin1String(text));
        }
    }

    void invalidPackages()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);

        QTemporaryDir dir;
        // The valid package next to the bad one shows at the end that ignoring drops the bad one
        // alone.
        QVERIFY(writePackage(dir.path(), QStringLiteral("good")));
        const QString xmlPath = dir.filePath(QStringLiteral("bad/meta/package.xml"));
        // The folder bad must exist in this case too, or there would be no component to complain
        // about. It gets a data folder but no meta/package.xml.
        if (xml == "missing")
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bad/data"))));
        else
            QVERIFY(writeFile(xmlPath, xml));
        const QString expected = message.arg(xml == "missing" ? QStringLiteral("bad")
                                                              : QDir::toNativeSeparators(xmlPath));

        QStringList filter;
        try {
            createListOfPackages({ dir.path() }, &filter, Exclude, {});
            QFAIL("an invalid package was accepted");
        } catch (const Tavlo::Error &error) {
            QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
        }

        // Ignored, the invalid package is left out without a word.
        ArgumentsGuard arguments({ QStringLiteral("generator"), QStringLiteral("--ignore-invalid-packages") });
        // The pattern matches a warning with any text, so from here on a single one fails the
        // test. It is set after the first call, which is expected to throw.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const PackageInfoVector packages = createListOfPackages({ dir.path() }, &filter, Exclude, {});
        QCOMPARE(names(packages), QStringList({ QStringLiteral("good") }));
    }

    void contentChecksumNamesMustExist()
    {
        QTemporaryDir dir;
        QVERIFY(writePackage(dir.path(), QStringLiteral("a")));
        QStringList filter;
        try {
            // a exists and must not be reported. The two unknown names are listed in the order
            // given, not sorted, and both appear in one error.
            createListOfPackages({ dir.path() }, &filter, Exclude,
                                 { QStringLiteral("zz"), QStringLiteral("a"), QStringLiteral("yy") });
            QFAIL("unknown names were accepted");
        } catch (const Tavlo::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("The following packages could not be found "
                                                     "in package directory:  zz, yy"));
        }
    }

    void repositoryErrors_data()
    {
        // kind selects how repositoryErrors damages the repository called broken. A kind that has
        // no branch of its own there is written into Updates.xml as the package name, so "a/b" is
        // both the kind and the name.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("message"); // empty: skipped; %1 the repository, %2 its Updates.xml

        const QString missing = QStringLiteral("Repository \"broken\" does not contain a update "
                                               "description (Updates.xml is missing).");
        const QString invalid = QStringLiteral("Invalid content in \"%2\".");
        const QString unsafe = QStringLiteral("Invalid package name \"%3\": it must be one path element.");
        const QString noMeta = QStringLiteral("Could not find metadata archive for component a 1.0 in "
                                              "repository %1.");
        QTest::newRow("no Updates.xml") << "missing" << false << missing;
        // The option to ignore covers a missing Updates.xml. It does not cover a wrong root
        // element or a name that is no single path element: those rows expect the error with the
        // option set as well.
        QTest::newRow("no Updates.xml, ignored") << "missing" << true << QString();
        // A description that cannot be read or parsed is skipped even without the option, so these
        // two rows expect no error although ignore is false.
        QTest::newRow("unreadable") << "unreadable" << false << QString();
        QTest::newRow("malformed") << "malformed" << false << QString();
        QTest::newRow("other root") << "root" << false << invalid;
        QTest::newRow("other root, ignored") << "root" << true << invalid;
        QTest::newRow("no metadata archive") << "nometa" << false << noMeta;
        QTest::newRow("name ..") << ".." << false << unsafe;
        QTest::newRow("name ../victim") << "../victim" << true << unsafe;
        QTest::newRow("name a/b") << "a/b" << false << unsafe;
        QTest::newRow("empty name") << "" << false << unsafe;
        QTest::newRow("archive ../x") << "archive" << false
            << QStringLiteral("Invalid archive name \"../../victim/file\" of component a.");
        QTest::newRow("version ../") << "version" << false
            << QStringLiteral("Invalid version \"../\" of component a.");
    }

    // Every case goes through collectPackages, which removes the directories
    // of what it collects: nothing outside the output may go.
    void repositoryErrors()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ignore);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good"));
        const QString broken = dir.filePath(QStringLiteral("broken"));
        const QString updates = broken + QStringLiteral("/Updates.xml");
        const QString output = dir.filePath(QStringLiteral("out"));
        QVERIFY(writeRepository(good, { QStringLiteral("g:1.0") }));
        // Seen from the output directory, the name ../victim leads to this folder. The file must
        // still be there at the end of each case.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("victim/file")), "keep"));
        QVERIFY(QDir().mkpath(output));

        if (kind == QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(broken));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(QDir().mkpath(updates)); // exists, but cannot be read
        } else if (kind == QLatin1String("malformed")) {
            QVERIFY(writeFile(updates, "<Updates><PackageUpdate>"));
        } else if (kind == QLatin1String("root")) {
            QVERIFY(writeFile(updates, "<Packages/>"));
        } else {
            // The remaining kinds begin with a valid repository that holds a 1.0. It is damaged
            // after it has been written, so that just one thing is wrong with it.
            RepositoryPackage package = repositoryPackage(QStringLiteral("a"), QStringLiteral("1.0"));
            // For nometa the description goes on naming a script, while the archive that holds it
            // is removed after writing. For archive the first archive gets a name that can be
            // found in Updates.xml and swapped.
            if (kind == QLatin1String("nometa")) {
                package.scriptFile = QStringLiteral("script.qs");
                package.scriptText = "function Component() {}";
            } else if (kind == QLatin1String("archive")) {
                package.archives.first().name = QStringLiteral("x.7z");
            }
            RepositorySpec spec;
            spec.packages = { package };
            QVERIFY(RepositoryBuilder::write(spec, broken));
            if (kind == QLatin1String("nometa")) {
                QVERIFY(QFile::remove(broken + QStringLiteral("/a/1.0meta.7z")));
            } else if (kind == QLatin1String("archive")) {
                QVERIFY(replaceInFile(updates, "x.7z", "../../victim/file"));
            } else if (kind == QLatin1String("version")) {
                QVERIFY(replaceInFile(updates, "<Version>1.0</Version>", "<Version>../</Version>"));
            } else {
                // Here the kind is the new name, so <Name>a</Name> becomes, for instance,
                // <Name>../victim</Name>.
                QVERIFY(replaceInFile(updates, "<Name>a</Name>",
                                      "<Name>" + kind.toUtf8() + "</Name>"));
            }
        }

        // The code under test reads the option from these arguments. A row that does not ignore
        // gets --verbose in its place.
        ArgumentsGuard arguments({ QStringLiteral("generator"), ignore
            ? QStringLiteral("--ignore-invalid-repositories") : QStringLiteral("--verbose") });
        RepositoryInfo info;
        info.repositoryPackages = { good, broken };
        info.repositoryDir = output;
        QStringList filter;
        try {
            const PackageInfoVector packages = TavloTools::collectPackages(info, &filter, Exclude, false, {});
            // Getting here without an exception is right only for a row with no message. Then
            // broken has been skipped and g from the good repository is all that is left.
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(names(packages), QStringList({ QStringLiteral("g") }));
        } catch (const Tavlo::Error &error) {
            // The markers are replaced one by one because a message may use %2 or %3 without %1.
            // QString::arg would give the first value to the lowest marker present, which puts the
            // repository where Updates.xml belongs.
            QCOMPARE(error.message(), QString(message).replace(QLatin1String("%1"), broken)
                         .replace(QLatin1String("%2"), QDir::toNativeSeparators(updates))
                         .replace(QLatin1String("%3"), kind));
        }
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("victim/file"))));
    }

    void repositoryVersions_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("expected");

        // A greater version removes the earlier record and is appended, so a moves behind b and c
        // instead of keeping its old place.
        QTest::newRow("greater replaces, goes last")
            << QStringList({ "a:1.0", "b:1.0", "c:1.0" }) << QStringList({ "a:1.2" })
            << QStringList({ "b:1.0@r1", "c:1.0@r1", "a:1.2@r2" });
        // With equal versions the repository listed first wins, so the order of the directories
        // passed in matters.
        QTest::newRow("equal keeps the first")
            << QStringList({ "a:1.0", "b:1.0" }) << QStringList({ "a:1.0", "d:2" })
            << QStringList({ "a:1.0@r1", "b:1.0@r1", "d:2@r2" });
        QTest::newRow("smaller is ignored")
            << QStringList({ "a:2.0" }) << QStringList({ "a:1.10" })
            << QStringList({ "a:2.0@r1" });
        // Version parts are compared as numbers: 10 is greater than 9, so 1.10 replaces 1.9.
        // Compared as text, 1.10 would be the smaller one.
        QTest::newRow("numeric parts") << QStringList({ "a:1.9" }) << QStringList({ "a:1.10" })
            << QStringList({ "a:1.10@r2" });
    }

    void repositoryVersions()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        QVERIFY(writeRepository(dir.filePath(QStringLiteral("r1")), first));
        QVERIFY(writeRepository(dir.filePath(QStringLiteral("r2")), second));
        // Without a filter, Exclude leaves out nothing, so the result depends on the versions
        // alone.
        const PackageInfoVector packages = createListOfRepositoryPackages(
            { dir.filePath(QStringLiteral("r1")), dir.filePath(QStringLiteral("r2")) }, nullptr, Exclude);
        QCOMPARE(origins(packages), expected);
    }

    void repositoryPackageRecord_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("metaFile"); // relative to the repository

        QTest::newRow("beside the archives") << "beside" << "a/2.1meta.7z";
        QTest::newRow("at the root") << "root" << "a-2.1-meta.7z";
        QTest::newRow("cached meta files") << "cached" << "";
        QTest::newRow("united metadata") << "united" << "";
    }

    void repositoryPackageRecord()
    {
        QFETCH(QString, layout);
        QFETCH(QString, metaFile);

        QTemporaryDir dir;
        const QString repository = dir.filePath(QStringLiteral("repo"));
        RepositoryPackage package = repositoryPackage(QStringLiteral("a"), QStringLiteral("2.1"));
        package.scriptFile = QStringLiteral("script.qs");
        package.scriptText = "function Component() {}";
        package.dependencies = { QStringLiteral("b"), QStringLiteral("c") };
        package.archives.append({ QStringLiteral("extra.7z"), {} });
        RepositorySpec spec;
        spec.packages = { package, repositoryPackage(QStringLiteral("b"), QStringLiteral("1")) };
        // A MetadataName at the root of Updates.xml stands for one metadata archive shared by the
        // whole repository. The record of a then names no metadata archive of its own.
        if (layout == QLatin1String("united"))
            spec.extraXml = QStringLiteral(" <SHA1>0</SHA1>\n <MetadataName>m.7z</MetadataName>\n");
        QVERIFY(RepositoryBuilder::write(spec, repository));
        const QString beside = repository + QStringLiteral("/a/2.1meta.7z");
        if (layout == QLatin1String("root"))
            QVERIFY(QFile::rename(beside, repository + QStringLiteral("/a-2.1-meta.7z")));
        // In this layout the script lies unpacked in the package's folder. That is accepted in
        // place of the archive, and metaFile stays empty.
        if (layout == QLatin1String("cached")) {
            QVERIFY(QFile::remove(beside));
            QVERIFY(writeFile(repository + QStringLiteral("/a/script.qs"), "function Component() {}"));
        }

        // The filter is const: unlike createListOfPackages, this function takes no names out of
        // it. Excluding b drops its record, while a keeps b among its dependencies.
        const QStringList filter = { QStringLiteral("b") };
        const PackageInfoVector packages = createListOfRepositoryPackages({ repository }, &filter, Exclude);
        QCOMPARE(packages.size(), 1);
        const PackageInfo &a = packages.constFirst();
        QCOMPARE(a.directory, repository + QStringLiteral("/a"));
        QCOMPARE(a.metaFile, metaFile.isEmpty() ? QString() : repository + QLatin1Char('/') + metaFile);
        QCOMPARE(a.dependencies, QStringList({ QStringLiteral("b"), QStringLiteral("c") }));
        // Each archive is listed together with its checksum file, with the version in front of the
        // name: content.7z of version 2.1 is stored as 2.1content.7z. The metadata archive is not
        // in this list, as it has its own field.
        QCOMPARE(a.copiedFiles, QStringList({ a.directory + QStringLiteral("/2.1content.7z"),
                                              a.directory + QStringLiteral("/2.1content.7z.sha1"),
                                              a.directory + QStringLiteral("/2.1extra.7z"),
                                              a.directory + QStringLiteral("/2.1extra.7z.sha1") }));
        // metaNode holds the package's element as text that parses by itself, with PackageUpdate
        // as its root.
        QDomDocument node;
        QVERIFY(node.setContent(a.metaNode));
        QCOMPARE(node.documentElement().tagName(), QStringLiteral("PackageUpdate"));
        QCOMPARE(node.documentElement().firstChildElement(QStringLiteral("Script")).text(),
                 QStringLiteral("script.qs"));
    }

    void isArchiveOrChecksum_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("archive") << "1.0content.7z" << true;
        QTest::newRow("checksum") << "1.0content.7z.sha1" << true;
        QTest::newRow("description") << "package.xml" << false;
        // The ending is compared with regard to case, so 7Z is not taken for 7z.
        QTest::newRow("other case") << "1.0content.7Z" << false;
        // The ending counts without a dot before it: backup.notzip ends in zip and is taken for an
        // archive.
        QTest::newRow("bare ending") << "backup.notzip" << true;
    }

    void isArchiveOrChecksum()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(TavloTools::isArchiveOrChecksum(name), expected);
    }

    void filterNewComponents()
    {
        QTemporaryDir dir;
        QVERIFY(writeRepository(dir.path(), { "a:1.0", "b:2.0", "c:3.0" }));
        PackageInfoVector packages;
        // Against a 1.0, b 2.0 and c 3.0 in the repository, a 1.1 is newer and new is not there
        // yet, so both stay. b is equal and c 2.9 is older, so both are removed from the vector,
        // which is changed in place.
        for (const char *entry : { "a:1.1", "b:2.0", "new:0.1", "c:2.9" }) {
            PackageInfo package;
            package.name = QString::fromLatin1(entry).section(u':', 0, 0);
            package.version = QString::fromLatin1(entry).section(u':', 1);
            packages.append(package);
        }
        TavloTools::filterNewComponents(dir.path(), packages);
        QCOMPARE(names(packages), QStringList({ QStringLiteral("a"), QStringLiteral("new") }));

        // A description with the wrong root is an error, not a repository without packages,
        // against which each package would count as new.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Updates.xml")), "<Packages/>"));
        QVERIFY_THROWS_EXCEPTION(Tavlo::Error, TavloTools::filterNewComponents(dir.path(), packages));
    }

    void collectPackages()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString packagesDir = dir.filePath(QStringLiteral("packages"));
        const QString output = dir.filePath(QStringLiteral("out"));
        QVERIFY(writeRepository(source, { "r:1.0", "same:1.0" }));
        QVERIFY(writePackage(packagesDir, QStringLiteral("p"), QStringLiteral("3")));
        // The output has older data of r and p, and same as it is now.
        QVERIFY(writeRepository(output, { "r:0.9", "p:2", "same:1.0", "keep:1" }));

        // The values go to the members in order: the package directories, the repositories to take
        // packages from, and the output directory.
        RepositoryInfo info{ { packagesDir }, { source }, output };
        QStringList filter;
        // With true as the fourth argument, packages that the output already has in the same
        // version drop out. r rises from 0.9 to 1.0 and p from 2 to 3, while same stays at 1.0 and
        // is left out.
        const PackageInfoVector packages = TavloTools::collectPackages(info, &filter, Exclude, true, {});
        QCOMPARE(names(packages), QStringList({ QStringLiteral("r"), QStringLiteral("p") }));
        // The output folders of the collected packages are removed to make way for their new data.
        // same and keep are not collected, so their folders and archives must survive.
        QVERIFY(!QFileInfo::exists(output + QStringLiteral("/r")));
        QVERIFY(!QFileInfo::exists(output + QStringLiteral("/p")));
        QVERIFY(QFileInfo::exists(output + QStringLiteral("/same/1.0content.7z")));
        QVERIFY(QFileInfo::exists(output + QStringLiteral("/keep/1content.7z")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_PackageCollection)

#include "tst_packagecollection.moc"
