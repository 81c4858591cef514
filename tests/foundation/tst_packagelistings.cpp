/*
 * Checks the XML listings of installed packages, available packages and updates that
 * LoggingHandler prints to standard output. Each case sets up its data, captures the output while
 * printing and takes it apart with parseListing(), then compares element names, attribute order
 * and selected values. The package listings depend on the process-wide verbosity, which
 * VerbosityScope sets for the length of a case. installedPackage() supplies the same sample to the
 * local and the available listing.
 */
#include "binarymarker.h"
#include "component.h"
#include "localpackagehub.h"
#include "loggingutils.h"
#include "packagemanagercore.h"
#include "stdoutcapture.h"
#include "update.h"

#include <QtCore/QTemporaryFile>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

#include <functional>

#include <unistd.h>

using namespace Tavlo;

namespace {

using TestSupport::captureStdout;

struct Element
{
    QString name;
    // Kept besides the hash because a QHash has no order, and the tests compare the order of the
    // attributes too.
    QStringList attributeNames;
    QHash<QString, QString> attributes;
};

// The root's name and its child elements, in order.
QString parseListing(const QByteArray &xml, QList<Element> *children)
{
    QXmlStreamReader reader(xml);
    QString root;
    while (reader.readNextStartElement()) {
        if (root.isEmpty()) {
            root = reader.name().toString();
            // The root is not skipped, so the next call steps into it and finds its first child.
            continue;
        }
        Element element { reader.name().toString(), {}, {} };
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            element.attributeNames.append(attribute.name().toString());
            element.attributes.insert(attribute.name().toString(), attribute.value().toString());
        }
        children->append(element);
        // Moves to the end of the child. Without this the next readNextStartElement() would stop
        // at the child's end tag, return false and end the loop after one element.
        reader.skipCurrentElement();
    }
    return reader.hasError() ? QString() : root;
}

// Sets the process-wide verbosity to a level for one scope.
class VerbosityScope
{
public:
    explicit VerbosityScope(int level)
    {
        // The level can only be moved in steps, so it is first brought down to Silent and then
        // raised. That makes the result independent of the level found.
        while (LoggingHandler::instance().verboseLevel() > LoggingHandler::Silent)
            LoggingHandler::instance().setVerbose(false);
        for (int i = 0; i < level; ++i)
            LoggingHandler::instance().setVerbose(true);
    }
    ~VerbosityScope()
    {
        // Goes back to Silent and not to an earlier level, so scopes are not meant to be nested.
        // It also runs when a failed QCOMPARE returns early, which keeps the level from leaking
        // into the next case.
        while (LoggingHandler::instance().verboseLevel() > LoggingHandler::Silent)
            LoggingHandler::instance().setVerbose(false);
    }
};

LumoUpdater::LocalPackage installedPackage()
{
    // The title has characters that XML must escape. No install date is set, so the listing has to
    // cope with an invalid one.
    LumoUpdater::LocalPackage package;
    package.name = QStringLiteral("sample.tools");
    package.title = QStringLiteral("Tools & <more>");
    package.version = QStringLiteral("1.0");
    package.description = QStringLiteral("The tools");
    package.sortingPriority = 12;
    package.treeName = { QStringLiteral("sample.moved"), true };
    package.dependencies = QStringList { QStringLiteral("x"), QStringLiteral("y") };
    package.uncompressedSize = 4096;
    package.lastUpdateDate = QDate(2024, 3, 5);
    return package;
}

} // namespace

class tst_PackageListings : public QObject
{
    Q_OBJECT

private slots:
    void localPackages_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("attributes");

        const QStringList brief { "name", "displayname", "version" };
        QTest::newRow("silent") << 0 << brief;
        // One step of verbosity changes nothing in this listing; the long form needs the second
        // step.
        QTest::newRow("verbose") << 1 << brief;
        QTest::newRow("detailed") << 2 << (brief + QStringList {
            "description", "sortingPriority", "treeName", "moveChildren", "dependencies",
            "autoDependencies", "virtual", "forcedInstallation", "checkable", "uncompressedSize",
            "installDate", "lastUpdateDate" });
    }

    void localPackages()
    {
        QFETCH(int, level);
        QFETCH(QStringList, attributes);
        VerbosityScope verbosity(level);

        const QByteArray xml = captureStdout([] {
            LoggingHandler::instance().printLocalPackageInformation({ installedPackage() });
        });
        QList<Element> children;
        QCOMPARE(parseListing(xml, &children), QStringLiteral("localpackages"));
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().name, QStringLiteral("package"));
        // Checks names, number and order of the attributes at once, so adding one to the listing
        // means extending the data row.
        QCOMPARE(children.first().attributeNames, attributes);
        const QHash<QString, QString> values = children.first().attributes;
        // The reader undoes the escaping, so getting the title back unchanged shows that it was
        // written correctly.
        QCOMPARE(values.value("displayname"), QStringLiteral("Tools & <more>"));
        if (level == 2) {
            QCOMPARE(values.value("dependencies"), QStringLiteral("x,y"));
            QCOMPARE(values.value("treeName"), QStringLiteral("sample.moved"));
            QCOMPARE(values.value("moveChildren"), QStringLiteral("true"));
            QCOMPARE(values.value("sortingPriority"), QStringLiteral("12"));
            // The attribute is present, as the list of names above requires, but an invalid date
            // leaves it empty.
            QCOMPARE(values.value("installDate"), QString());
            QCOMPARE(values.value("lastUpdateDate"), QDate(2024, 3, 5).toString(Qt::TextDate));
        }
    }

    // With nothing to list, the output must still be a complete document with its root element, so
    // that a program reading it needs no special case.
    void emptyListings()
    {
        QList<Element> children;
        const QByteArray local = captureStdout([] {
            LoggingHandler::instance().printLocalPackageInformation({});
        });
        QCOMPARE(parseListing(local, &children), QStringLiteral("localpackages"));
        const QByteArray updates = captureStdout([] {
            LoggingHandler::instance().printUpdateInformation({});
        });
        QCOMPARE(parseListing(updates, &children), QStringLiteral("updates"));
        // Both listings were added to the same list, so this covers the local one as well.
        QVERIFY(children.isEmpty());
        QVERIFY(updates.startsWith("<?xml"));
    }

    void availablePackages_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("attributes");

        const QStringList brief { "name", "displayname", "version" };
        const QStringList detailed { "description", "treeName", "moveChildren", "dependencies",
            "autoDependencies", "virtual", "forcedInstallation", "checkable", "default",
            "essential", "forcedUpdate", "compressedsize", "uncompressedsize", "releaseDate",
            "downloadableArchives", "licenses", "script", "sortingPriority", "replaces",
            "requiresAdminRights" };
        QTest::newRow("not installed") << 0 << false << brief;
        // The installed version does not depend on the verbosity; it appears as soon as the
        // package is in the map of installed ones. It stands between the short and the detailed
        // attributes.
        QTest::newRow("installed") << 1 << true << (brief + QStringList { "installedVersion" });
        QTest::newRow("detailed installed") << 2 << true
            << (brief + QStringList { "installedVersion" } + detailed);
        QTest::newRow("detailed not installed") << 2 << false << (brief + detailed);
    }

    void availablePackages()
    {
        QFETCH(int, level);
        QFETCH(bool, installed);
        QFETCH(QStringList, attributes);
        VerbosityScope verbosity(level);

        LumoUpdater::UpdateInfo info;
        info.data.insert(QStringLiteral("Name"), QStringLiteral("sample.tools"));
        info.data.insert(QStringLiteral("DisplayName"), QStringLiteral("Tools"));
        info.data.insert(QStringLiteral("Version"), QStringLiteral("1.0"));
        info.data.insert(QStringLiteral("Dependencies"), QStringLiteral("a, b"));
        // The tree name travels as a pair of name and flag in one QVariant. The listing splits it
        // into treeName and moveChildren.
        info.data.insert(QStringLiteral("TreeName"),
                         QVariant::fromValue(std::pair<QString, bool>(QStringLiteral("t.x"), true)));
        LumoUpdater::Update update(PackageSource(QUrl(QStringLiteral("file:///repo")), 0), info);

        // Keyed by package name, which is how the update finds its installed counterpart. An empty
        // map means not installed.
        QMap<QString, LumoUpdater::LocalPackage> installedMap;
        if (installed) {
            // Written even when it equals the available version.
            installedMap.insert(QStringLiteral("sample.tools"), installedPackage());
        }
        const QByteArray xml = captureStdout([&] {
            LoggingHandler::instance().printPackageInformation({ &update }, installedMap);
        });
        QList<Element> children;
        QCOMPARE(parseListing(xml, &children), QStringLiteral("availablepackages"));
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().attributeNames, attributes);
        const QHash<QString, QString> values = children.first().attributes;
        if (installed)
            QCOMPARE(values.value("installedVersion"), QStringLiteral("1.0"));
        if (level == 2) {
            // Passed on as written, with the blank. The local listing joins a list instead and
            // gives "x,y".
            QCOMPARE(values.value("dependencies"), QStringLiteral("a, b"));
            QCOMPARE(values.value("treeName"), QStringLiteral("t.x"));
            QCOMPARE(values.value("moveChildren"), QStringLiteral("true"));
            // Data the package does not set gives an empty attribute and not a missing one, so the
            // set of attributes stays the same for all packages.
            QCOMPARE(values.value("essential"), QString());
        }
    }

    void updates()
    {
        // Declared before the components that point to it, so it is destroyed after them.
        PackageManagerCore core(BinaryMarker::Updater, {});
        Component first(&core);
        first.setValue(QStringLiteral("Name"), QStringLiteral("sample.tools"));
        first.setValue(QStringLiteral("DisplayName"), QStringLiteral("Tools"));
        first.setValue(QStringLiteral("Version"), QStringLiteral("2.0"));
        first.setValue(QStringLiteral("UncompressedSize"), QStringLiteral("1234"));
        Component second(&core);
        second.setValue(QStringLiteral("Name"), QStringLiteral("sample.docs"));

        const QByteArray xml = captureStdout([&] {
            LoggingHandler::instance().printUpdateInformation({ &first, &second });
        });
        QList<Element> children;
        QCOMPARE(parseListing(xml, &children), QStringLiteral("updates"));
        QCOMPARE(children.size(), 2);
        // Here "name" holds the display name, while the package name is found under "id".
        QCOMPARE(children.at(0).attributeNames, (QStringList { "name", "version", "size", "id" }));
        QCOMPARE(children.at(0).attributes.value("name"), QStringLiteral("Tools"));
        QCOMPARE(children.at(0).attributes.value("version"), QStringLiteral("2.0"));
        QCOMPARE(children.at(0).attributes.value("size"), QStringLiteral("1234"));
        QCOMPARE(children.at(0).attributes.value("id"), QStringLiteral("sample.tools"));
        QCOMPARE(children.at(1).attributes.value("id"), QStringLiteral("sample.docs"));
        // Without a display name the attribute stays empty; the package name does not step in for
        // it.
        QCOMPARE(children.at(1).attributes.value("name"), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PackageListings)

#include "tst_packagelistings.moc"
