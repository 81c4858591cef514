/*
 * Exercises how a package manager core turns package records into a component tree, and what
 * status, errors, versions and repository settings it reports. Compact text lines become a
 * repository on disk, which is read back as update records, and a similar line format fills the
 * registry of installed packages in a target directory. A test then creates a core, runs a fetch
 * and compares the tree as one string, or asks single components for their values. The records
 * given to a fetch are pointers into the BuiltRepository that made them, so it has to outlive
 * their use. Registries are written before the core is created, and settings that steer a fetch
 * are set before it.
 */
#include "componentfixture.h"
#include "repositorybuilder.h"

#include "component.h"
#include "componentmodel.h"
#include "copyoperation.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "repository.h"
#include "repositorycategory.h"
#include "settings.h"
#include "update.h"
#include "updatesinfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

using namespace Tavlo;
using ComponentFixture::makeCore;

namespace {

// A package written as "name;key=value;flag…": keys version, deps, tree
// (tree name), move (tree name that moves the children), prio, replaces,
// sha, date, inherit; flags default, virtual, forced, essential,
// forcedupdate.
TestSupport::RepositoryPackage packageFrom(const QString &line)
{
    // Splitting keeps empty parts, so there is a first field even for an empty line. "c;prio=5"
    // gives the package name "c" and one SortingPriority element with the text "5".
    const QStringList fields = line.split(u';');
    TestSupport::RepositoryPackage package;
    package.name = fields.first();
    package.displayName = package.name;
    package.archives.clear();
    // A key that matches no branch is passed over in silence, so a misspelt option acts as if it
    // had not been written. A repeated "version" keeps the last value, while repeated "tree" or
    // "move" fields append one TreeName element each.
    for (const QString &field : fields.mid(1)) {
        const QString key = field.section(u'=', 0, 0);
        // Takes everything after the first "=", so a value may itself hold "=" but not ";", which
        // has already split the line. A flag such as "default" has no "=" and gets an empty value
        // that its branch ignores.
        const QString value = field.section(u'=', 1);
        if (key == QLatin1String("version"))
            package.version = value;
        else if (key == QLatin1String("deps"))
            package.dependencies = value.split(u',');
        else if (key == QLatin1String("date"))
            package.releaseDate = value;
        else if (key == QLatin1String("default"))
            package.isDefault = true;
        else if (key == QLatin1String("virtual"))
            package.isVirtual = true;
        else if (key == QLatin1String("tree") || key == QLatin1String("move"))
            package.extraXml += QStringLiteral("<TreeName moveChildren=\"%1\">%2</TreeName>")
                                    .arg(key == QLatin1String("move") ? "true" : "false", value);
        else if (key == QLatin1String("prio"))
            package.extraElements.append({ QStringLiteral("SortingPriority"), value });
        else if (key == QLatin1String("replaces"))
            package.extraElements.append({ QStringLiteral("Replaces"), value });
        else if (key == QLatin1String("sha"))
            package.extraElements.append({ QStringLiteral("ContentSha1"), value });
        else if (key == QLatin1String("forced"))
            package.extraElements.append({ QStringLiteral("ForcedInstallation"), "true" });
        else if (key == QLatin1String("essential"))
            package.extraElements.append({ QStringLiteral("Essential"), "true" });
        else if (key == QLatin1String("forcedupdate"))
            package.extraElements.append({ QStringLiteral("ForcedUpdate"), "true" });
        else if (key == QLatin1String("inherit"))
            package.extraElements.append({ QStringLiteral("inheritVersionFrom"), value });
    }
    return package;
}

// A repository written by the builder and read back as package records.
class BuiltRepository
{
public:
    // Runs the whole way from text lines to update records, so the tests read what a real
    // Updates.xml yields and not the spec itself. False means that the builder failed, in which
    // case its message is logged, or that the written file was not accepted when read back.
    bool write(const QStringList &lines)
    {
        TestSupport::RepositorySpec spec;
        for (const QString &line : lines)
            spec.packages.append(packageFrom(line));
        QString error;
        if (!TestSupport::RepositoryBuilder::write(spec, m_dir.path(), &error)) {
            qWarning() << error;
            return false;
        }
        LumoUpdater::UpdatesInfo info;
        info.setFileName(m_dir.filePath(QStringLiteral("Updates.xml")));
        info.parseFile();
        if (!info.isValid())
            return false;
        const Tavlo::PackageSource source(QUrl::fromLocalFile(m_dir.path()), 0);
        // Ends the validity of pointers from an earlier updates() call, because the records they
        // point to are destroyed here.
        m_updates.clear();
        // All records fit into this one allocation, so none is moved while the loop fills the
        // vector.
        m_updates.reserve(info.updateInfoCount());
        for (int i = 0; i < info.updateInfoCount(); ++i)
            m_updates.emplace_back(source, info.updateInfo(i));
        return true;
    }

    // The pointers refer to elements of m_updates and stay owned by this object. They hold until
    // the next write() or until the object is destroyed, so a caller must not delete them or keep
    // them longer.
    QList<LumoUpdater::Update *> updates()
    {
        QList<LumoUpdater::Update *> result;
        for (LumoUpdater::Update &update : m_updates)
            result.append(&update);
        return result;
    }

    QString path() const { return m_dir.path(); }

private:
    // The directory is deleted together with this object. A core that was given path() as a
    // repository URL can therefore read from it only while the object lives.
    QTemporaryDir m_dir;
    std::vector<LumoUpdater::Update> m_updates;
};

// An installed-package registry, one package a line: "name;version=…;
// tree=…;move=…;deps=…;sha=…;virtual". Every package was last updated on
// 2024-06-01.
bool writeRegistry(const QString &directory, const QStringList &lines)
{
    const QString fileName = directory + QLatin1String("/components.xml");
    QFile file(fileName);
    // An empty list still leaves a well-formed registry with application name and version but no
    // package. The tests use it for a target where nothing is installed.
    if (lines.isEmpty()) {
        // The registry never writes an empty file itself.
        return file.open(QIODevice::WriteOnly)
            && file.write("<Packages><ApplicationName>Sample SDK</ApplicationName>"
                          "<ApplicationVersion>1.0.0</ApplicationVersion></Packages>") > 0;
    }
    LumoUpdater::LocalPackageHub hub;
    hub.setFileName(fileName);
    hub.setApplicationName(QStringLiteral("Sample SDK"));
    hub.setApplicationVersion(QStringLiteral("1.0.0"));
    for (const QString &line : lines) {
        const QStringList fields = line.split(u';');
        // Flags such as "virtual" are stored with an empty value and are tested with contains(). A
        // key given twice keeps its last value.
        QHash<QString, QString> values;
        for (const QString &field : fields.mid(1))
            values.insert(field.section(u'=', 0, 0), field.section(u'=', 1));
        // Without "tree" or "move" the pair is an empty name and false. When a line has both,
        // "move" wins, since it overwrites the whole pair.
        std::pair<QString, bool> treeName = { values.value("tree"), false };
        if (values.contains("move"))
            treeName = { values.value("move"), true };
        // A line without a version counts as 1.0. Empty parts are skipped in the dependencies
        // because splitting an empty string would otherwise give a list with one empty name, which
        // would look like a dependency.
        hub.addPackage(fields.first(), values.value("version", "1.0"), fields.first(), treeName,
                       QString(), 0, values.value("deps").split(u',', Qt::SkipEmptyParts), {},
                       false, values.contains("virtual"), 0, QString(), true, false,
                       values.value("sha"));
    }
    // The hub has to write first, since the steps below read the same file back and patch its
    // text.
    if (!hub.writeToDisk())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString xml = QString::fromUtf8(file.readAll());
    // Needed before the second open() below, because opening a QFile that is already open fails.
    file.close();
    // Handles a filled date as well as the empty, self-closed element. The fixed day makes the
    // forcedUpdate rows independent of the day of the run: 2024-07-01 is later than the last
    // update, 2024-06-01 is equal to it.
    xml.replace(QRegularExpression("<LastUpdateDate>[^<]*</LastUpdateDate>|<LastUpdateDate/>"),
                "<LastUpdateDate>2024-06-01</LastUpdateDate>");
    // The size is compared in bytes of UTF-8, which can differ from the number of characters in
    // the string, so the conversion is kept in a variable.
    const QByteArray data = xml.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The tree as text: tree names, children in brackets, siblings by ", ".
QString render(const QList<Component *> &components)
{
    QStringList parts;
    for (const Component *component : components) {
        QString part = component->treeName();
        // Descendants can lie deeper than one level, so the loop keeps those whose parent is this
        // component. For "A[A.a, A.b[A.b.c]]" this leaves A.a and A.b at A, and A.b.c is printed
        // by the recursive call for A.b. Siblings keep the order they come in, so comparing the
        // string checks sorting too.
        const QList<Component *> children = component->descendantComponents();
        QList<Component *> direct;
        for (Component *child : children) {
            if (child->parentComponent() == component)
                direct.append(child);
        }
        if (!direct.isEmpty())
            part += u'[' + render(direct) + u']';
        parts.append(part);
    }
    return parts.join(QLatin1String(", "));
}

// Gives package names, where render() gives tree names. For "p;move=x.y" this returns "p" while
// render() prints "x.y".
QStringList names(const QList<Component *> &components)
{
    QStringList result;
    for (const Component *component : components)
        result.append(component->name());
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot
// with the same stem, which then runs once for each row. The names and types in QFETCH must match
// those given to addColumn, or the test stops with a failed assertion.
class tst_PackageTrees : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Failures show their box as a log line and answer by themselves.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
    }

    void remoteTree_data()
    {
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<bool>("allowUnstable");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("unstable");

        // The packages come in mixed order, with A.b.c ahead of its parents, so the tree must not
        // depend on parents being listed first.
        QTest::newRow("nested names")
            << QStringList { "B", "A.b.c", "A", "A.b", "A.a" } << false
            << "A[A.a, A.b[A.b.c]], B" << QStringList();
        // A.b does not exist, so A.b.c climbs to A. For x.y there is no ancestor at all, and it
        // becomes a root under its full name.
        QTest::newRow("missing middle hangs below the nearest ancestor")
            << QStringList { "A", "A.b.c", "x.y" } << false << "A[A.b.c], x.y" << QStringList();
        // The new name of p replaces the prefix of its descendants: p becomes x.y, p.q becomes
        // x.y.q and p.q.r becomes x.y.q.r. The package x then takes the whole branch.
        QTest::newRow("moved children follow")
            << QStringList { "p;move=x.y", "p.q", "p.q.r", "x" } << false
            << "x[x.y[x.y.q[x.y.q.r]]]" << QStringList();
        // Only p itself goes to x.y. No component is left at the tree name "p", so p.q becomes a
        // root.
        QTest::newRow("children stay without the move flag")
            << QStringList { "p;tree=x.y", "p.q", "x" } << false << "p.q, x[x.y]" << QStringList();
        // p becomes x and p.r follows as x.r, but p.q names its own place z and so ends up as a
        // root.
        QTest::newRow("a child with its own tree name keeps it")
            << QStringList { "p;move=x", "p.q;tree=z", "p.r" } << false << "x[x.r], z"
            << QStringList();
        // The packages with priority 5 come before those without one. Equal priorities fall back
        // to the display name, which packageFrom sets to the package name, so the result is c, d
        // and then a, b.
        QTest::newRow("sorting priority, then display name")
            << QStringList { "b", "c;prio=5", "a", "d;prio=5" } << false << "c, d, a, b"
            << QStringList();
        QTest::newRow("duplicate name: the first wins")
            << QStringList { "A;version=1.0", "A;version=2.0" } << false << "A" << QStringList();
        // Both y and x claim the tree name "x". The package really called x keeps it, and what
        // happens to y depends on allowUnstable: it is left out here and appears as an unstable
        // "y" in the next row.
        QTest::newRow("tree name of another package's name: dropped")
            << QStringList { "y;tree=x", "x" } << false << "x" << QStringList();
        QTest::newRow("tree name of another package's name: falls back, unstable")
            << QStringList { "y;tree=x", "x" } << true << "x, y" << QStringList { "y" };
        // Here the clash comes from a derived name: p moves to x, which turns p.q into x.q, a name
        // that a real package already has.
        QTest::newRow("automatic tree name taken: dropped")
            << QStringList { "p;move=x", "p.q", "x.q" } << false << "x[x.q]" << QStringList();
        // Falling back gives p.q its own name again. Its former parent p now sits at x, so p.q has
        // no parent by name and becomes a root.
        QTest::newRow("automatic tree name taken: falls back, unstable")
            << QStringList { "p;move=x", "p.q", "x.q" } << true << "x[x.q], p.q"
            << QStringList { "p.q" };
    }

    void remoteTree()
    {
        QFETCH(QStringList, packages);
        QFETCH(bool, allowUnstable);
        QFETCH(QString, tree);
        QFETCH(QStringList, unstable);

        BuiltRepository repository;
        QVERIFY(repository.write(packages));
        auto core = makeCore();
        // Must be set before the fetch, because name clashes are settled while the tree is built.
        core->settings().setAllowUnstableComponents(allowUnstable);
        // Both spies have to exist before the fetch, since a QSignalSpy records only what is
        // emitted after its creation.
        QSignalSpy start(core.get(), &PackageManagerCore::startAllComponentsReset);
        QSignalSpy finish(core.get(), &PackageManagerCore::finishAllComponentsReset);

        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        QCOMPARE(core->status(), PackageManagerCore::Success);
        const QList<Component *> roots = core->components(PackageManagerCore::Root);
        QCOMPARE(render(roots), tree);
        QCOMPARE(start.count(), 1);
        QCOMPARE(finish.count(), 1);
        // The first argument of the recorded signal must be the very list that components(Root)
        // returns, with the same pointers in the same order.
        QCOMPARE(finish.first().first().value<QList<Component *>>(), roots);

        QStringList actualUnstable;
        for (Component *component : core->components(PackageManagerCore::All)) {
            if (component->isUnstable()) {
                actualUnstable.append(component->name());
                // A component that lost its tree name must not keep the rejected value, and it
                // must not be preselected for installation.
                QCOMPARE(component->value("TreeName"), QString());
                QCOMPARE(component->checkState(), Qt::Unchecked);
            }
        }
        QCOMPARE(actualUnstable, unstable);
    }

    void registrationConflictsAreLogged()
    {
        BuiltRepository repository;
        QVERIFY(repository.write({ "A", "A" }));
        auto core = makeCore();
        // Has to be announced before the fetch that logs it. This also works as a check, because
        // Qt Test fails the test when the expected message does not arrive.
        QTest::ignoreMessage(QtCriticalMsg, "Cannot register component \"A\" with name \"A\" ! "
                                            "Component with identifier \"A\" already exists.");
        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        QCOMPARE(names(core->components(PackageManagerCore::All)), QStringList { "A" });
    }

    void initialCheckStates_data()
    {
        // The marker is stored as qint64 to match the type that QFETCH asks for, hence the casts
        // in the rows.
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("checked");

        const QStringList none;
        // "virt" is marked default as well but stays unchecked because it is virtual. "forced" is
        // checked without being a default.
        QTest::newRow("installer checks the default ones")
            << qint64(BinaryMarker::Installer) << none << QStringList { "def", "forced" };
        // "def" is not installed, so its default flag no longer counts. "virt" is checked because
        // it is installed, although it is virtual, and "forced" is checked although it is missing
        // from the registry.
        QTest::newRow("maintenance tool checks the installed ones")
            << qint64(BinaryMarker::PackageManager) << QStringList { "plain", "virt;virtual" }
            << QStringList { "forced", "plain", "virt" };
    }

    void initialCheckStates()
    {
        QFETCH(qint64, marker);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, checked);

        QTemporaryDir target;
        QVERIFY(writeRegistry(target.path(), installed));
        BuiltRepository repository;
        QVERIFY(repository.write({ "def;default", "plain", "forced;forced", "virt;virtual;default" }));
        auto core = makeCore(marker, { { QStringLiteral("TargetDir"), target.path() } });
        QVERIFY(core->fetchPackagesTree(repository.updates(), core->localInstalledPackages()));

        QStringList actual;
        for (Component *component : core->components(PackageManagerCore::All)) {
            if (component->checkState() == Qt::Checked)
                actual.append(component->name());
        }
        // Sorting makes the comparison independent of the tree order, so the expected lists in the
        // rows must be written in alphabetical order.
        actual.sort();
        QCOMPARE(actual, checked);
        // A forced component is checked in both rows, and the user must not be able to change
        // that.
        QVERIFY(!core->componentByName("forced")->isCheckable());
    }

    void installedAndRemoteReconciled()
    {
        QTemporaryDir target;
        // Each installed package stands for one case: "A" has a newer remote version, "gone" has
        // no remote package, "moved" has another tree name remotely, "old" is replaced by "new",
        // and "same" agrees on the tree name. The repository adds "t", "home" and "away" so that
        // the dotted tree names have a parent to hang under.
        QVERIFY(writeRegistry(target.path(), { "A;version=1.0", "gone;version=3.0",
                                               "moved;version=1.0;tree=home.moved", "old",
                                               "same;tree=t.same" }));
        BuiltRepository repository;
        QVERIFY(repository.write({ "A;version=2.0;date=2025-02-03", "moved;version=2.0;tree=away.moved",
                                   "new;replaces=old", "same;version=5.0;tree=t.same", "t",
                                   "home", "away" }));
        auto core = makeCore(BinaryMarker::PackageManager,
                             { { QStringLiteral("TargetDir"), target.path() } });
        QVERIFY(core->fetchPackagesTree(repository.updates(), core->localInstalledPackages()));

        Component *a = core->componentByName("A");
        QVERIFY(a->isInstalled());
        QCOMPARE(a->value("InstalledVersion"), "1.0");
        QCOMPARE(a->value("Version"), "2.0");
        // For an installed component the plain "Version" is the offered one, so the installed
        // number is found in "InstalledVersion" and "DisplayVersion".
        QCOMPARE(a->value("DisplayVersion"), "1.0");
        QCOMPARE(a->value("RemoteDisplayVersion"), "2.0");

        // Offered by no repository any more: built from its registry entry.
        Component *gone = core->componentByName("gone");
        QVERIFY(gone->isInstalled());
        QCOMPARE(gone->value("Version"), "3.0");

        // The remote package moved: the installed one keeps its place and
        // takes the remote version and date.
        Component *moved = core->componentByName("moved");
        QCOMPARE(moved->treeName(), "home.moved");
        QCOMPARE(moved->parentComponent()->name(), "home");
        QCOMPARE(moved->value("Version"), "2.0");
        // The line for "moved" sets no date, so this is the date that the repository builder
        // supplies by default.
        QCOMPARE(moved->value("ReleaseDate"), "2024-01-01");
        QVERIFY(moved->isInstalled());
        // Proves that the remote place away.moved was not filled in addition to home.moved.
        QCOMPARE(core->componentByName("away")->descendantComponents().size(), 0);

        // Same tree name: the remote component stays.
        Component *same = core->componentByName("same");
        QCOMPARE(same->value("Version"), "5.0");
        QVERIFY(same->isInstalled());

        // "new" is not installed, so the installed "old" stays in the tree;
        // both are known as a replacement.
        QVERIFY(core->components(PackageManagerCore::Root).contains(core->componentByName("old")));
        // The list holds the packages that are replaced, not the one that replaces them, so "new"
        // is not in it.
        QCOMPARE(names(core->components(PackageManagerCore::Replacements)), QStringList { "old" });
    }

    void installerTakesReplacedOut()
    {
        BuiltRepository repository;
        // One Replaces element can name several packages. The blank after the comma must not
        // become part of the second name, or "older" would stay in the tree.
        QVERIFY(repository.write({ "new;replaces=old, older", "old", "older" }));
        auto core = makeCore();
        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        // Unlike in the test above, nothing is installed here, so the replaced packages leave the
        // tree and remain reachable through the Replacements list.
        QCOMPARE(render(core->components(PackageManagerCore::Root)), "new");
        QStringList replaced = names(core->components(PackageManagerCore::Replacements));
        replaced.sort();
        QCOMPARE(replaced, (QStringList { "old", "older" }));
        QVERIFY(!core->componentByName("new")->isInstalled());
    }

    void forcedUpdate_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<int>("status");

        // The statuses are kept as int because the column is declared as int, which spares the
        // enum a registration as a meta type.
        const int success = PackageManagerCore::Success;
        const int forced = PackageManagerCore::ForceUpdate;
        // An essential package forces the update even when it is missing from the registry. The
        // next row shows that ForcedUpdate alone does not. "other" is there so that the registry
        // has some package in it.
        QTest::newRow("essential, not installed") << "other" << "E;essential" << forced;
        QTest::newRow("forced update, not installed") << "other" << "E;forcedupdate" << success;
        // Two conditions meet here: 2.0 is newer than 1.0, and 2024-07-01 is later than the
        // registry's 2024-06-01. The next two rows each take one of them away and expect success.
        QTest::newRow("essential, newer version, later date")
            << "E;version=1.0" << "E;essential;version=2.0;date=2024-07-01" << forced;
        // The release date has to be strictly later than the last update. With equal dates nothing
        // is forced, although 2.0 is newer than 1.0.
        QTest::newRow("essential, release date equals the update date")
            << "E;version=1.0" << "E;essential;version=2.0;date=2024-06-01" << success;
        QTest::newRow("essential, same version") << "E;version=2.0"
                                                 << "E;essential;version=2.0;date=2024-07-01"
                                                 << success;
        // When both sides have a checksum it decides instead of the version. Here 2.0 meets 2.0,
        // yet "aaa" differs from "bbb", so it counts as an update.
        QTest::newRow("other SHA-1 is an update whatever the versions")
            << "E;version=2.0;sha=aaa" << "E;forcedupdate;version=2.0;sha=bbb;date=2024-07-01"
            << forced;
        // The reverse case: 9.0 against 1.0 would be newer, but the equal checksums mean that
        // there is nothing to update.
        QTest::newRow("equal SHA-1 is no update whatever the versions")
            << "E;version=1.0;sha=aaa" << "E;essential;version=9.0;sha=aaa;date=2024-07-01"
            << success;
    }

    void forcedUpdate()
    {
        QFETCH(QString, installed);
        QFETCH(QString, remote);
        QFETCH(int, status);

        QTemporaryDir target;
        QVERIFY(writeRegistry(target.path(), { installed }));
        BuiltRepository repository;
        QVERIFY(repository.write({ remote }));
        auto core = makeCore(BinaryMarker::PackageManager,
                             { { QStringLiteral("TargetDir"), target.path() } });
        QSignalSpy recalculated(core.get(), &PackageManagerCore::componentsRecalculated);

        const bool result = core->fetchPackagesTree(repository.updates(),
                                                    core->localInstalledPackages());
        QCOMPARE(int(core->status()), status);
        // A forced update is reported as a failed fetch, so callers must read status() to tell it
        // from a real error.
        QCOMPARE(result, status == PackageManagerCore::Success);
        // The recalculation is announced once for a tree that was accepted and not at all when the
        // fetch stops for a forced update.
        QCOMPARE(recalculated.count(), result ? 1 : 0);
        if (!result) {
            QCOMPARE(core->error(), "There is an important update available, please run the "
                                    "updater first.");
        }
    }

    void unresolvedDependenciesFail()
    {
        BuiltRepository repository;
        // No package is called Z, so one unresolvable dependency makes the whole fetch fail,
        // although B has no problem of its own.
        QVERIFY(repository.write({ "A;deps=Z", "B" }));
        auto core = makeCore();
        QSignalSpy finish(core.get(), &PackageManagerCore::finishAllComponentsReset);
        QVERIFY(!core->fetchPackagesTree(repository.updates(), {}));
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QVERIFY2(core->error().contains("Z"), qPrintable(core->error()));
        // Listeners that wait for the finish signal do not get one for a tree that failed.
        QCOMPARE(finish.count(), 0);
    }

    void canceledFetchBuildsNothing()
    {
        BuiltRepository repository;
        QVERIFY(repository.write({ "A", "B" }));
        auto core = makeCore();
        // The cancel comes before the fetch, so the fetch has to notice a state that was set
        // earlier and end as Canceled, not as Failure.
        core->setCanceled();
        QVERIFY(!core->fetchPackagesTree(repository.updates(), {}));
        QCOMPARE(core->status(), PackageManagerCore::Canceled);
        QVERIFY(core->components(PackageManagerCore::All).isEmpty());
    }

    // The headless commands leave the tree to the process's exit; a backup
    // that an operation of the tree holds is still removed then.
    void treeLeftToProcessExitRemovesBackups()
    {
        BuiltRepository repository;
        QVERIFY(repository.write({ "A", "A.b", "C" }));
        auto core = makeCore();
        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        // A QPointer turns null when its object is deleted, which lets the checks below tell
        // whether the component and the model are still alive.
        QPointer<Component> child = core->componentByName(QStringLiteral("A.b"));
        QVERIFY(child);
        QPointer<ComponentModel> model = core->defaultComponentModel();
        QVERIFY(model);

        QTemporaryDir target;
        const QString source = target.filePath(QStringLiteral("new.txt"));
        const QString destination = target.filePath(QStringLiteral("old.txt"));
        // Both files must exist: the source to copy from, and the destination because a backup is
        // made of a file that is already there.
        for (const QString &path : { source, destination }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("text") == 4);
        }
        auto *copy = new LumoUpdater::CopyOperation(core.get());
        copy->setArguments({ source, destination });
        // Only the backup step runs and the copy itself is never performed. That leaves a backup
        // on disk, as an operation does that has not been finished.
        copy->backup();
        const QString backup = copy->value(QStringLiteral("backupOfExistingDestination")).toString();
        QVERIFY(QFile::exists(backup));
        child->addOperation(copy);

        // The roots must be collected now, because the core no longer lists any component after
        // the next call and the test could not delete them at the end.
        const QList<Component *> roots = core->components(PackageManagerCore::Root);
        core->leaveTreesToProcessExit();
        QVERIFY(!QFile::exists(backup));
        QVERIFY(QFile::exists(source));
        QVERIFY(core->components(PackageManagerCore::All).isEmpty());
        // Not destroyed, not even with the core: the process would end here.
        QVERIFY(child);
        // The model has to survive its core, so it must have been detached from it before this
        // point.
        core.reset();
        QVERIFY(model);
        // The qualified call is needed because the item model's own parent(), which takes an
        // index, hides the one from QObject.
        QCOMPARE(model->QObject::parent(), nullptr);
        // With the core gone and no parent set, nothing else frees the model or the components, so
        // the test does it in place of the ending process.
        delete model;
        qDeleteAll(roots);
    }

    void refetchReplacesTheTree()
    {
        BuiltRepository first;
        QVERIFY(first.write({ "A", "A.b" }));
        BuiltRepository second;
        QVERIFY(second.write({ "C" }));
        auto core = makeCore();
        QVERIFY(core->fetchPackagesTree(first.updates(), {}));
        // The second fetch must start from an empty tree. If it added to the first one, the result
        // would also show "A[A.b]".
        QVERIFY(core->fetchPackagesTree(second.updates(), {}));
        QCOMPARE(render(core->components(PackageManagerCore::Root)), "C");
    }

    void displayVersions_data()
    {
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("remoteDisplay");

        QTest::newRow("own version") << QStringList { "A;version=1.2" } << "A" << "1.2";
        // A takes its display version from B, so 3.1 is shown for A whatever version A has itself.
        QTest::newRow("inherited") << QStringList { "A;inherit=B", "B;version=3.1" } << "A"
                                   << "3.1";
        QTest::newRow("inherited from a missing component")
            << QStringList { "A;inherit=Z" } << "A" << "Invalid";
        // A points to B and B back to A. Following the chain has to end, and it gives the same
        // "Invalid" as a missing source.
        QTest::newRow("cycle") << QStringList { "A;inherit=B", "B;inherit=A" } << "B"
                               << "Invalid";
    }

    void displayVersions()
    {
        QFETCH(QStringList, packages);
        QFETCH(QString, component);
        QFETCH(QString, remoteDisplay);

        BuiltRepository repository;
        QVERIFY(repository.write(packages));
        auto core = makeCore();
        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        QCOMPARE(core->componentByName(component)->value("RemoteDisplayVersion"), remoteDisplay);
    }

    void localTree()
    {
        QTemporaryDir target;
        // The tree comes from the registry alone. "tools.extra" moves to sdk.tools.extra and hangs
        // below sdk.tools, "y" claims the name of "x", and "v" is virtual but still listed.
        QVERIFY(writeRegistry(target.path(), { "sdk;version=2.0", "sdk.tools;version=2.1",
                                               "tools.extra;move=sdk.tools.extra", "x",
                                               "y;tree=x", "v;virtual" }));
        auto core = makeCore(BinaryMarker::PackageManager,
                             { { QStringLiteral("TargetDir"), target.path() } });
        core->settings().setAllowUnstableComponents(true);
        QSignalSpy finish(core.get(), &PackageManagerCore::finishAllComponentsReset);
        // The message names the package y and the tree name "x" it asked for. It is expected even
        // though unstable components are allowed, because the first registration fails before y
        // falls back to its own name.
        QTest::ignoreMessage(QtCriticalMsg, "Cannot register component \"y\" with name \"x\" ! "
                                            "Component with identifier \"x\" already exists.");

        QVERIFY(core->fetchLocalPackagesTree());
        QCOMPARE(core->status(), PackageManagerCore::Success);
        QCOMPARE(core->error(), QString());
        QCOMPARE(finish.count(), 1);
        QCOMPARE(render(core->components(PackageManagerCore::Root)),
                 "sdk[sdk.tools[sdk.tools.extra]], v, x, y");
        for (Component *component : core->components(PackageManagerCore::All)) {
            QVERIFY(component->isInstalled());
            // Parents get their state from their children in the model.
            if (!component->isTristate())
                QVERIFY2(component->checkState() == Qt::Checked, qPrintable(component->name()));
        }
        // Nothing remote was fetched, so the display version is the one from the registry.
        QCOMPARE(core->componentByName("sdk.tools")->value("DisplayVersion"), "2.1");
        Component *y = core->componentByName("y");
        QVERIFY(y->isUnstable());
        QCOMPARE(y->value("TreeName"), QString());
    }

    void localTreeFailures_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<bool>("registry");
        QTest::addColumn<QString>("error");

        QTest::newRow("not a package manager") << qint64(BinaryMarker::Installer) << true
                                               << "Application not running in Package Manager mode.";
        QTest::newRow("no installed packages") << qint64(BinaryMarker::PackageManager) << false
                                               << "No installed packages found.";
    }

    void localTreeFailures()
    {
        QFETCH(qint64, marker);
        QFETCH(bool, registry);
        QFETCH(QString, error);

        QTemporaryDir target;
        // The first row has an installed package, which leaves the wrong mode as the reason to
        // fail. The second row has the right mode and a registry without packages.
        QVERIFY(writeRegistry(target.path(), registry ? QStringList { "A" } : QStringList()));
        auto core = makeCore(marker, { { QStringLiteral("TargetDir"), target.path() } });
        QSignalSpy start(core.get(), &PackageManagerCore::startAllComponentsReset);
        QVERIFY(!core->fetchLocalPackagesTree());
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QCOMPARE(core->error(), error);
        // Both checks must come before the reset is announced. Otherwise listeners would clear
        // their view and wait for a tree that is not built.
        QCOMPARE(start.count(), 0);
    }

    void remoteFetchFromFileRepository_data()
    {
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tree");

        const QStringList packages = { "A", "A.b", "C;virtual", "p;move=x.p", "p.q", "x" };
        QTest::newRow("everything") << packages << QStringList() << int(PackageManagerCore::Success)
                                    << "A[A.b], C, x[x.p[x.p.q]]";
        // Requests use package names, so "p.q" is found although its tree name is x.p.q. They do
        // not narrow the result, and the full tree is expected again.
        QTest::newRow("requested names exist") << packages << QStringList { "A.b", "p.q" }
                                               << int(PackageManagerCore::Success)
                                               << "A[A.b], C, x[x.p[x.p.q]]";
        // One missing name is enough to fail the request: A exists and Z does not, and no part of
        // the tree is built.
        QTest::newRow("a requested name is missing")
            << packages << QStringList { "A", "Z" } << int(PackageManagerCore::NoPackagesFound)
            << "";
        QTest::newRow("no packages") << QStringList() << QStringList()
                                     << int(PackageManagerCore::NoPackagesFound) << "";
    }

    void remoteFetchFromFileRepository()
    {
        QFETCH(QStringList, packages);
        QFETCH(QStringList, requested);
        QFETCH(int, status);
        QFETCH(QString, tree);

        BuiltRepository repository;
        QVERIFY(repository.write(packages));
        // A cache of its own keeps the test apart from other runs. It is declared before the core,
        // so the core is destroyed first and the directory is removed after it.
        QTemporaryDir cache;
        auto core = makeCore();
        core->settings().setLocalCachePath(cache.filePath("cache"));
        // The second argument replaces the configured repositories instead of adding to them, so
        // the fetch reads this directory and nothing else.
        core->setTemporaryRepositories({ QUrl::fromLocalFile(repository.path()).toString() }, true);

        QCOMPARE(core->fetchRemotePackagesTree(requested), status == PackageManagerCore::Success);
        QCOMPARE(int(core->status()), status);
        QCOMPARE(render(core->components(PackageManagerCore::Root)), tree);
        // Finding no packages is told through the status alone, and the error text stays empty.
        if (status != PackageManagerCore::Success)
            QCOMPARE(core->error(), QString());
    }

    void remoteFetchInUninstallerMode()
    {
        // The mode alone must stop the fetch, so no repository is set up.
        auto core = makeCore(BinaryMarker::Uninstaller);
        QVERIFY(!core->fetchRemotePackagesTree());
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QCOMPARE(core->error(), "Application running in Uninstaller mode.");
    }

    void loadComponentScriptsReportsProgress()
    {
        auto core = makeCore();
        QList<Component *> components;
        // Four components make each finished one worth a quarter, which gives the progress values
        // 25, 50, 75 and 100 checked below.
        for (int i = 0; i < 4; ++i)
            components.append(ComponentFixture::makeComponent(core.get(), QString::number(i)));
        QSignalSpy progress(core.get(), &PackageManagerCore::metaJobProgress);
        QSignalSpy info(core.get(), &PackageManagerCore::metaJobInfoMessage);

        QVERIFY(core->loadComponentScripts(components));
        QList<int> values;
        for (const QList<QVariant> &arguments : std::as_const(progress))
            values.append(arguments.first().toInt());
        QCOMPARE(values, (QList<int> { 25, 50, 75, 100 }));
        QCOMPARE(info.first().first().toString(), "Loading component scripts...");

        core->setCanceled();
        // Drops the four values recorded above, so the count afterwards covers just the canceled
        // run.
        progress.clear();
        QVERIFY(!core->loadComponentScripts(components));
        QCOMPARE(progress.count(), 0);
        // The components were made directly by the fixture and not by a fetch, so the test deletes
        // them itself.
        qDeleteAll(components);
    }

    void defaultModelFollowsTheTree()
    {
        BuiltRepository repository;
        QVERIFY(repository.write({ "A", "A.b", "C" }));
        auto core = makeCore();
        // The model is requested before a tree exists, so it has to fill itself when the fetch
        // reports its result. The second call must return the same object and not a new one.
        ComponentModel *model = core->defaultComponentModel();
        QCOMPARE(core->defaultComponentModel(), model);
        QCOMPARE(model->objectName(), "AllComponentsModel");
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), "New Version");

        QVERIFY(core->fetchPackagesTree(repository.updates(), {}));
        // Counts the top level only: A and C are rows, while A.b is a child of A.
        QCOMPARE(model->rowCount(), 2);
        // Sending the signal by hand shows that the model empties itself in response to it,
        // without a real fetch.
        emit core->startAllComponentsReset();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(core->updaterComponentModel()->objectName(), "UpdaterComponentsModel");
    }

    // -- repositories of the core

    void temporaryRepositories()
    {
        auto core = makeCore();
        // The settings may bring repositories of their own, so the later check is made relative to
        // this number.
        const int defaults = core->settings().repositories().size();
        core->setTemporaryRepositories({ "file:///tmp/one", "file:///tmp/two" });
        // Replaces the two entries from the call before. The same address given twice ends up once
        // in the set, hence a size of 1 and not 2 or 4.
        core->setTemporaryRepositories({ "file:///tmp/three", "file:///tmp/three" });
        QCOMPARE(core->settings().temporaryRepositories().size(), 1);
        QCOMPARE(core->settings().repositories().size(), defaults + 1);

        // With the replace flag even an empty list takes effect and hides the configured
        // repositories too, which leaves none to use.
        core->setTemporaryRepositories({}, true);
        QVERIFY(core->settings().repositories().isEmpty());
        QVERIFY(!core->validRepositoriesAvailable());

        core->addUserRepositories({ "file:///tmp/user" });
        QCOMPARE(core->settings().userRepositories().size(), 1);
    }

    void vmpkRepositories()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("board.7z");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough, because adding the archive as a repository does not depend on
        // its contents.
        file.close();

        auto core = makeCore();
        core->setTemporaryRepositories({ "file:///tmp/earlier" });
        // An empty list is refused and must leave the earlier repository in place.
        QVERIFY(!core->addVmpkRepositories({}));
        QCOMPARE(core->settings().temporaryRepositories().size(), 1);
        QVERIFY(core->addVmpkRepositories({ archive }));
        const QSet<Tavlo::Repository> temporary = core->settings().temporaryRepositories();
        // The archive joins the earlier entry instead of replacing it: 1 + 1 = 2.
        QCOMPARE(temporary.size(), 2);
        bool found = false;
        for (const Tavlo::Repository &repository : temporary) {
            if (repository.url() == QUrl::fromLocalFile(archive)) {
                found = true;
                QVERIFY(repository.isCompressed());
                QVERIFY(repository.isEnabled());
            }
        }
        // The set has no fixed order, so the entry is searched by its URL. Without this check a
        // missing entry would skip the two checks inside the loop and the test would still pass.
        QVERIFY(found);
    }

    void repositoryCategories()
    {
        auto core = makeCore();
        RepositoryCategory category;
        category.setDisplayName("Extras");
        category.setEnabled(false);
        core->settings().setRepositoryCategories({ category });

        // Category names are matched with their case, so "extras" leaves the disabled category
        // "Extras" as it is.
        core->enableRepositoryCategory("extras", true);
        QVERIFY(!core->settings().organizedRepositoryCategories().value("Extras").isEnabled());
        core->enableRepositoryCategory("Extras", true);
        QVERIFY(core->settings().organizedRepositoryCategories().value("Extras").isEnabled());
        QCOMPARE(core->organizedRepositoryCategories().keys(), QStringList { "Extras" });

        // Switched off first, so that the true found after the next call can only come from that
        // call: asking whether to show the categories also allows unstable components.
        core->settings().setAllowUnstableComponents(false);
        QVERIFY(core->showRepositoryCategories());
        QVERIFY(core->settings().allowUnstableComponents());

        // The updater gets the same category but answers no, and then it must not change the
        // setting for unstable components either.
        auto updater = makeCore(BinaryMarker::Updater);
        updater->settings().setRepositoryCategories({ category });
        updater->settings().setAllowUnstableComponents(false);
        QVERIFY(!updater->showRepositoryCategories());
        QVERIFY(!updater->settings().allowUnstableComponents());
    }

    void validRepositories_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("valid");

        // Both conditions are needed, a usable URL and the enabled flag. The other two rows each
        // take one of them away.
        QTest::newRow("enabled and valid") << "file:///tmp/repo" << true << true;
        QTest::newRow("disabled") << "file:///tmp/repo" << false << false;
        QTest::newRow("invalid") << "" << true << false;
    }

    void validRepositories()
    {
        QFETCH(QString, url);
        QFETCH(bool, enabled);
        QFETCH(bool, valid);

        auto core = makeCore();
        Tavlo::Repository repository(QUrl(url), false, false);
        repository.setEnabled(enabled);
        // The flag leaves this repository as the only one. A configured repository that is valid
        // could otherwise make the answer true for the rows that expect false.
        core->settings().setTemporaryRepositories({ repository }, true);
        QCOMPARE(core->validRepositoriesAvailable(), valid);
    }
};

// Supplies main() with the application object that the test class runs under. The class uses
// Q_OBJECT inside a source file, so the generated moc code has to be included after its
// definition.
QTEST_MAIN(tst_PackageTrees)
#include "tst_packagetrees.moc"
