/*
 * Tests how package aliases are read from definition files, built into the core, resolved to
 * components and selected for installation. Most tests put a small component graph and its aliases
 * into a Fixture, call build() with the requested names, and then look at the core's status, its
 * alias copies and its check states. The build has to come first, because aliasByName() finds
 * nothing to select or calculate with until it has run. The last test leaves the Fixture out and
 * goes through a silent installation from a repository on disk.
 */
#include "aliasfixture.h"
#include "calculatorfixture.h"
#include "repositorybuilder.h"

#include "aliassource.h"
#include "component.h"
#include "componentalias.h"
#include "componentmodel.h"
#include "installercalculator.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "settings.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace Tavlo;
using AliasFixture::DefinitionFiles;
using AliasFixture::LogCapture;
using AliasFixture::xmlAliases;
using ComponentFixture::makeCore;

namespace {

// An alias as "name|required components|required aliases|optional
// components|optional aliases|flags" (flags: v virtual).
QString aliasBody(const QString &line)
{
    // QStringList::value() gives an empty string past the end, so trailing fields can be left off.
    // "b|y|||c" yields the name b, the required component y and, as field 4, the optional alias c.
    const QStringList fields = line.split(u'|');
    // arg() replaces both %1 markers with the name, so "a" becomes the name a and the display name
    // "The a".
    QString body = QStringLiteral("<Name>%1</Name><DisplayName>The %1</DisplayName>"
                                  "<Version>1.0</Version>").arg(fields.value(0));
    // The order must match the fields of the line: key i is filled from field i + 1, as field 0 is
    // the name.
    const char *const keys[] = { "RequiredComponents", "RequiredAliases", "OptionalComponents",
                                 "OptionalAliases" };
    for (int i = 0; i < 4; ++i) {
        // An empty field writes no element at all, so the definition looks as if the key had never
        // been given.
        if (!fields.value(i + 1).isEmpty())
            body += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(keys[i]), fields.value(i + 1));
    }
    if (fields.value(5).contains(u'v'))
        body += QStringLiteral("<Virtual>true</Virtual>");
    return body;
}

// A command-line core with components and one alias definition file.
struct Fixture
{
    // Initialized before files and destroyed after it, since members go in declaration order and
    // are destroyed in reverse.
    std::unique_ptr<PackageManagerCore> core;
    DefinitionFiles files;

    Fixture(const QStringList &components, const QStringList &aliases,
            qint64 marker = BinaryMarker::Installer)
        : core(makeCore(marker))
    {
        // Aliases are built only for a command-line instance. Without this build() would still
        // return true but leave no alias behind, as buildOutsideTheCommandLine() shows.
        core->setCommandLineInstance(true);
        CalculatorFixture::addComponents(core.get(), components);
        // The model is filled by hand because the components were added directly to the core and
        // not fetched. It has to follow addComponents(), or the reset would hand it a list without
        // them.
        core->defaultComponentModel()->reset(core->components(PackageManagerCore::Root));
        QStringList bodies;
        for (const QString &alias : aliases)
            bodies.append(aliasBody(alias));
        // All aliases share one file under a fixed name, which definitionsAreReadOnce() uses to
        // delete it again.
        core->addAliasSource(files.add(QStringLiteral("aliases.xml"), xmlAliases(bodies),
                                       AliasSource::Xml));
    }

    PackageManagerCorePrivate *d() const { return PackageManagerCorePrivate::get(core.get()); }

    // Stands in for a fetch by writing the requested names straight into the private object. The
    // names decide which aliases are resolved, not which exist: with an empty list aliasByName()
    // still finds every alias of the definition file.
    bool build(const QStringList &requested)
    {
        d()->m_fetchedRemotePackageNames = requested;
        return d()->buildComponentAliases();
    }

    // Names of the checked components at any depth of the tree, sorted so that comparisons don't
    // depend on the tree's order.
    QStringList checked() const
    {
        QStringList names;
        for (const Component *component : core->components(PackageManagerCore::All)) {
            if (component->checkState() == Qt::Checked)
                names.append(component->name());
        }
        names.sort();
        return names;
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// get its rows. Every test creates its own core, so only process-wide settings, such as the
// automatic answer and the visibility of virtual components, can carry over from one to the next.
class tst_ComponentAliases : public QObject
{
    Q_OBJECT

private slots:
    // The failing rows of build() raise an error box. The answer is registered once for the whole
    // run, so that nobody has to click it away.
    void initTestCase()
    {
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("Error"), QMessageBox::Ok);
    }

    void build_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error"); // a pattern; empty when the status stays
        QTest::addColumn<QStringList>("unstable"); // "alias=type"

        // The component d depends on z, which is not in the list. An alias can therefore find d
        // itself and still fail on what d needs.
        const QStringList components = { "x", "y", "d|z" };
        QTest::newRow("plain") << components << QStringList { "a|x, y" } << QStringList { "a" }
                               << true << "" << QStringList();
        QTest::newRow("nested") << components << QStringList { "all|y|base", "base|x" }
                                << QStringList { "all" } << true << "" << QStringList();
        // Both aliases are broken, a by the component z and b by the alias c, but only x is
        // requested. Neither is resolved, so neither is reported.
        QTest::newRow("not requested")
            << components << QStringList { "a|z", "b||c" } << QStringList { "x" } << true << ""
            << QStringList();
        QTest::newRow("name taken by a component")
            << components << QStringList { "x|y" } << QStringList { "x" } << true << ""
            << QStringList { "x=ComponentNameConfict" };
        // A component missing from the alias's own list only makes the alias unstable and the
        // build goes on. Compare the last row, where a dependency of a listed component is missing
        // and the whole build fails.
        QTest::newRow("missing component")
            << components << QStringList { "a|x, z" } << QStringList { "a" } << true << ""
            << QStringList { "a=MissingComponent" };
        QTest::newRow("missing alias")
            << components << QStringList { "a|x|c" } << QStringList { "a" } << true << ""
            << QStringList { "a=MissingAlias" };
        // The pattern takes the two names in either order, so the row doesn't depend on which
        // alias the search reaches first.
        QTest::newRow("cycle")
            << components << QStringList { "a|x|b", "b|y|a" } << QStringList { "a" } << false
            << "^Cyclic dependency between aliases \"(a|b)\" and \"(a|b)\" detected\\.$"
            << QStringList();
        // The circle is a to b by a required alias, then b to c and c to a by optional ones, so
        // optional links have to be followed as well.
        QTest::newRow("cycle through an optional alias")
            << components << QStringList { "a|x|b", "b|y|||c", "c||||a" } << QStringList { "a" }
            << false << "^Cyclic dependency between aliases" << QStringList();
        QTest::newRow("unresolvable dependency")
            << components << QStringList { "a|d" } << QStringList { "a" } << false
            << "Cannot find missing dependency \"z\" for \"d\"." << QStringList();
    }

    void build()
    {
        QFETCH(QStringList, components);
        QFETCH(QStringList, aliases);
        QFETCH(QStringList, requested);
        QFETCH(bool, result);
        QFETCH(QString, error);
        QFETCH(QStringList, unstable);

        Fixture fixture(components, aliases);
        // Spy and log capture must exist before build() runs, since they see only what is emitted
        // or logged during their lifetime.
        QSignalSpy unstableSpy(fixture.core.get(), &PackageManagerCore::unstableComponentFound);
        LogCapture log;
        QCOMPARE(fixture.build(requested), result);

        if (error.isEmpty()) {
            QVERIFY(fixture.core->status() != PackageManagerCore::Failure);
        } else {
            QCOMPARE(fixture.core->status(), PackageManagerCore::Failure);
            const QRegularExpression expression(error);
            QVERIFY2(expression.match(fixture.core->error()).hasMatch(),
                     qPrintable(fixture.core->error()));
            // The box names the failure under its own title.
            QVERIFY2(log.contains(QLatin1String("Error : Unresolved component aliases : ")
                                  + fixture.core->error()),
                     qPrintable(log.captured().join(u'\n')));
        }
        // The pattern alone would also accept "a" and "a", so both names are looked for
        // separately.
        if (error.startsWith(QLatin1String("^Cyclic")) && error.contains(QLatin1String("(a|b)"))) {
            QVERIFY(fixture.core->error().contains(QLatin1String("\"a\"")));
            QVERIFY(fixture.core->error().contains(QLatin1String("\"b\"")));
        }

        // Puts the signal's third argument before its first, which gives entries such as
        // "a=MissingComponent" in the form of the unstable column.
        QStringList found;
        for (const QList<QVariant> &arguments : std::as_const(unstableSpy))
            found.append(arguments.at(2).toString() + u'=' + arguments.at(0).toString());
        // A list that stays empty is resolved, and reported, on every request.
        found.removeDuplicates();
        QCOMPARE(found, unstable);
        for (const QString &entry : std::as_const(unstable))
            QVERIFY(fixture.core->aliasByName(entry.section(u'=', 0, 0))->isUnstable());

        // Every alias is a fresh copy, left deselected with the check states
        // it found.
        for (const QString &alias : std::as_const(aliases)) {
            // The copy must exist in the failing rows too. Its selection is checked only after a
            // successful build.
            ComponentAlias *copy = fixture.core->aliasByName(alias.section(u'|', 0, 0));
            QVERIFY(copy);
            if (result)
                QVERIFY(!copy->isSelected());
        }
        if (result) {
            QVERIFY(fixture.core->aliasesMarkedForInstallation().isEmpty());
            QCOMPARE(fixture.checked(), QStringList());
        }
    }

    // The two aliases require each other, which would fail a command-line build. Here the build
    // succeeds because it creates no aliases at all.
    void buildOutsideTheCommandLine()
    {
        Fixture fixture({ "x" }, { "a|x|b", "b|x|a" });
        fixture.core->setCommandLineInstance(false);
        QVERIFY(fixture.build({ "a" }));
        QVERIFY(!fixture.core->aliasByName(QStringLiteral("a")));
        QVERIFY(fixture.core->status() != PackageManagerCore::Failure);
    }

    void buildForThePackageViewer()
    {
        // Copies only: nothing is resolved, so nothing is found broken.
        Fixture fixture({ "x" }, { "a|z|b", "b|x|a" });
        fixture.core->setPackageViewer();
        QVERIFY(fixture.build({ "a" }));
        QVERIFY(fixture.core->aliasByName(QStringLiteral("a")));
        QVERIFY(!fixture.core->aliasByName(QStringLiteral("a"))->isUnstable());
    }

    // The second count is still 1 with the file gone, so the definitions come from memory. After
    // the network settings change the missing file is looked for again, and the list turns out
    // empty.
    void definitionsAreReadOnce()
    {
        Fixture fixture({ "x" }, { "a|x" });
        QCOMPARE(fixture.d()->componentAliases().size(), 1);
        QFile::remove(fixture.files.path(QStringLiteral("aliases.xml")));
        QCOMPARE(fixture.d()->componentAliases().size(), 1);
        // A new network configuration reads the files again.
        fixture.core->networkSettingsChanged();
        QVERIFY(fixture.d()->componentAliases().isEmpty());
    }

    void calculation_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QStringList>("selected"); // aliases, then c:components
        QTest::addColumn<QStringList>("reasons");

        // Q needs R and T needs P. The expected lists give the order of installation, so in the
        // first row R stands before Q, with 3 and the name Q as its reason, while P and Q show 6
        // and the alias.
        const QStringList components = { "P", "Q|R", "R", "S", "T|P" };
        QTest::newRow("components and their dependencies")
            << components << QStringList { "a|P, Q" } << QStringList { "a" }
            << QStringList { "P=6:a", "R=3:Q", "Q=6:a" };
        QTest::newRow("required alias first")
            << components << QStringList { "all|S|base", "base|P" } << QStringList { "all" }
            << QStringList { "P=6:base", "S=6:all" };
        QTest::newRow("optional alias too")
            << components << QStringList { "all|S|||base", "base|P" } << QStringList { "all" }
            << QStringList { "P=6:base", "S=6:all" };
        // P and S are already there through a when b is handled. Only T is added for b, and T's
        // dependency on P adds nothing.
        QTest::newRow("shared components count once")
            << components << QStringList { "a|P, S", "b|S, T|a" } << QStringList { "a", "b" }
            << QStringList { "P=6:a", "S=6:a", "T=6:b" };
        QTest::newRow("a component listed twice")
            << components << QStringList { "a|P, S, P" } << QStringList { "a" }
            << QStringList { "P=6:a", "S=6:a" };
        // The alias's component comes before the one checked by hand, which has the reason 0 and
        // no reference.
        QTest::newRow("alias and a marked component")
            << components << QStringList { "a|P" } << QStringList { "a", "c:S" }
            << QStringList { "P=6:a", "S=0" };
    }

    void calculation()
    {
        QFETCH(QStringList, components);
        QFETCH(QStringList, aliases);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, reasons);

        Fixture fixture(components, aliases);
        QVERIFY(fixture.build({}));
        for (const QString &name : std::as_const(selected)) {
            if (name.startsWith(QLatin1String("c:")))
                fixture.core->componentByName(name.mid(2))->setCheckState(Qt::Checked);
            else
                fixture.core->aliasByName(name)->setSelected(true);
        }
        // Counts the entries that don't start with c, so { "a", "c:S" } gives 1. An alias in this
        // table must not have a name starting with c, or it would be left out of the count.
        QCOMPARE(fixture.core->aliasesMarkedForInstallation().size(),
                 selected.filter(QRegularExpression("^[^c]")).size());

        QVERIFY2(fixture.core->calculateComponentsToInstall(),
                 qPrintable(fixture.core->componentsToInstallError()));
        QCOMPARE(CalculatorFixture::reasons(*fixture.d()->installerCalculator()), reasons);
        // The alias's components are checked in the model as well.
        const QStringList checked = fixture.checked();
        // Only components brought in directly by an alias have to be checked. R in the first row,
        // there as a dependency with "=3:", is passed over.
        for (const QString &reason : std::as_const(reasons)) {
            if (reason.contains(QLatin1String("=6:")))
                QVERIFY2(checked.contains(reason.section(u'=', 0, 0)), qPrintable(reason));
        }
    }

    void aliasListedTwice_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("result");

        QTest::newRow("without required aliases") << "base" << false;
        QTest::newRow("with required aliases") << "all" << true;
    }

    void aliasListedTwice()
    {
        QFETCH(QString, alias);
        QFETCH(bool, result);

        // base requires only a component, while all also requires the alias base. The same pointer
        // is passed twice in one call, and only base is expected to be refused as already added.
        Fixture fixture({ "P", "S" }, { "all|S|base", "base|P" });
        QVERIFY(fixture.build({}));
        ComponentAlias *copy = fixture.core->aliasByName(alias);
        InstallerCalculator calculator(fixture.core.get(), {});
        LogCapture log;
        QCOMPARE(calculator.solve(QList<ComponentAlias *> { copy, copy }), result);
        if (!result) {
            QCOMPARE(calculator.error(),
                     QStringLiteral("Recursion detected, component alias \"%1\" already added.")
                         .arg(alias));
        }
        // The same calculator is used again after the error: an empty list must succeed, whatever
        // the call before it returned.
        QVERIFY(calculator.solve(QList<ComponentAlias *>()));
    }

    // The alias is built and can be selected in an updater, but selecting it must not put it among
    // those marked for installation.
    void updaterMarksNoAlias()
    {
        Fixture fixture({ "P" }, { "a|P" }, BinaryMarker::Updater);
        QVERIFY(fixture.build({}));
        ComponentAlias *alias = fixture.core->aliasByName(QStringLiteral("a"));
        QVERIFY(alias);
        alias->setSelected(true);
        QVERIFY(alias->isSelected());
        QVERIFY(fixture.core->aliasesMarkedForInstallation().isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("virtualVisible");
        QTest::addColumn<QStringList>("listed");

        const QStringList none;
        QTest::newRow("case-insensitive start") << "^SDK" << false << QStringList { "sdk.tools" };
        // The expected names are in sorted order, not in the order of the definitions, where
        // sdk.tools comes first.
        QTest::newRow("virtual shown") << "^SDK" << true << QStringList { "SDK.hidden", "sdk.tools" };
        QTest::newRow("anywhere") << "tool" << false << QStringList { "sdk.tools" };
        QTest::newRow("everything") << "" << false << QStringList { "other", "sdk.tools" };
        QTest::newRow("nothing") << "^tools" << false << none;
    }

    void search()
    {
        QFETCH(QString, expression);
        QFETCH(bool, virtualVisible);
        QFETCH(QStringList, listed);

        Fixture fixture({ "x" }, { "sdk.tools|x", "SDK.hidden|x||||v", "other|x" });
        // A static setting that outlives this core. It is put back before the first comparison,
        // because a failing QCOMPARE returns at once and would leave virtual components visible
        // for later tests.
        PackageManagerCore::setVirtualComponentsVisible(virtualVisible);
        LogCapture log;
        bool result = false;
        const QString printed = QString::fromUtf8(AliasFixture::captureStdout([&] {
            result = fixture.core->listAvailableAliases(expression);
        }));
        PackageManagerCore::setVirtualComponentsVisible(false);

        QCOMPARE(result, !listed.isEmpty());
        // Listing turns the core into a package viewer, the mode in which aliases are copied but
        // not resolved.
        QVERIFY(fixture.core->isPackageViewer());
        QStringList names;
        for (const QString &line : printed.split(u'\n')) {
            // "Name: " is six characters long, so mid(6) leaves the bare alias name. Lines that
            // merely contain the word further in, such as a display name, don't match.
            if (line.startsWith(QLatin1String("Name: ")))
                names.append(line.mid(6));
        }
        QCOMPARE(names, listed);
        QCOMPARE(log.contains(QStringLiteral("No matching package aliases found.")), listed.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Searching aliases with regular expression: \"%1\"")
                                 .arg(expression)));
    }

    void selectForInstallation_data()
    {
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("unstableAlias");
        QTest::addColumn<QString>("error");

        QTest::newRow("stable") << QStringList { "a|x" } << "a" << false << true << false << "";
        QTest::newRow("virtual")
            << QStringList { "a|x||||v" } << "a" << false << false << false
            << "Cannot select a. Alias is marked virtual, meaning it cannot be selected manually.\n";
        QTest::newRow("unstable")
            << QStringList { "a|z" } << "a" << false << false << true
            << "Cannot select alias a. There was a problem loading this alias, so it is marked "
               "unstable and cannot be selected.\n";
        // A missing optional component gives no error text at first, only the unstable flag, which
        // tells the caller that another attempt may help. With fallback set, the next row selects
        // the same alias without z.
        QTest::newRow("missing optional component, first attempt")
            << QStringList { "a|x||z" } << "a" << false << false << true << "";
        QTest::newRow("missing optional component, with every category")
            << QStringList { "a|x||z" } << "a" << true << true << false << "";
        QTest::newRow("neither component nor alias")
            << QStringList { "a|x" } << "b" << false << false << false
            << "Cannot install b. Component not found.\n";
    }

    void selectForInstallation()
    {
        QFETCH(QStringList, aliases);
        QFETCH(QString, requested);
        QFETCH(bool, fallback);
        QFETCH(bool, result);
        QFETCH(bool, unstableAlias);
        QFETCH(QString, error);

        Fixture fixture({ "x" }, aliases);
        QVERIFY(fixture.build({ requested }));
        QString errorMessage;
        bool unstableFound = false;
        // The message and the flag are filled in by the call, so they are compared after it. A
        // refusal also leaves the core in the Canceled status.
        QCOMPARE(fixture.core->checkComponentsForInstallation({ requested }, errorMessage,
                                                              unstableFound, fallback),
                 result);
        QCOMPARE(unstableFound, unstableAlias);
        QCOMPARE(errorMessage, error);
        if (!result)
            QCOMPARE(fixture.core->status(), PackageManagerCore::Canceled);
        ComponentAlias *alias = fixture.core->aliasByName(requested);
        // The row that asks for b has no such alias and skips this. In the others the alias is
        // selected exactly when the check succeeds.
        if (alias)
            QCOMPARE(alias->isSelected(), result);
    }

    void installFromRepository_data()
    {
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("absentLines");

        // broken and hidden exist as aliases, so the text for unknown names must not appear for
        // them. The third row asks for a name that is neither a component nor an alias and expects
        // just that text.
        QTest::newRow("broken alias")
            << QStringList { "broken" }
            << QStringList { "broken alias requires component z, that is not found",
                             "Cannot select alias broken. There was a problem loading this alias",
                             "Components not found with the current selection. Searching from "
                             "additional repositories",
                             "No components available with the current selection." }
            << QStringList { "Component(s) not found." };
        QTest::newRow("virtual alias")
            << QStringList { "hidden" }
            << QStringList { "Cannot select hidden. Alias is marked virtual, meaning it cannot be "
                             "selected manually.\nNo components available with the current "
                             "selection." }
            << QStringList { "Component(s) not found." };
        QTest::newRow("no alias of that name")
            << QStringList { "nothing" }
            << QStringList { "Cannot select nothing. Component(s) not found." } << QStringList();
    }

    void installFromRepository()
    {
        QFETCH(QStringList, requested);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, absentLines);

        // The repository offers only the package x, so the component z that the alias broken
        // requires can't be found.
        QTemporaryDir repository;
        TestSupport::RepositorySpec spec;
        TestSupport::RepositoryPackage package;
        package.name = QStringLiteral("x");
        package.displayName = QStringLiteral("x");
        package.archives.clear();
        spec.packages.append(package);
        QString writeError;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, repository.path(), &writeError),
                 qPrintable(writeError));

        // No Fixture here: the component has to arrive through the fetch from the repository, and
        // the aliases come from JSON, where lists are arrays and Virtual is a boolean.
        auto core = makeCore();
        core->setCommandLineInstance(true);
        QTemporaryDir work;
        core->settings().setLocalCachePath(work.filePath(QStringLiteral("cache")));
        core->setTemporaryRepositories({ QUrl::fromLocalFile(repository.path()).toString() }, true);
        DefinitionFiles files;
        core->addAliasSource(files.add(QStringLiteral("aliases.json"), R"({"alias-packages": [
            {"Name": "broken", "RequiredComponents": ["x", "z"]},
            {"Name": "hidden", "RequiredComponents": ["x"], "Virtual": true}]})",
                                       AliasSource::Json));
        LogCapture log;
        QCOMPARE(core->installSelectedComponentsSilently(requested), PackageManagerCore::Canceled);
        // Searched as one text, since an expected string may run across a line break, as the one
        // for the virtual alias does.
        const QString all = log.captured().join(u'\n');
        for (const QString &line : std::as_const(expectedLines))
            QVERIFY2(all.contains(line), qPrintable(all));
        for (const QString &line : std::as_const(absentLines))
            QVERIFY2(!all.contains(line), qPrintable(all));
    }
};

// With Qt Widgets in the build this macro creates a QApplication, which a QMessageBox can't do
// without.
QTEST_MAIN(tst_ComponentAliases)
#include "tst_componentaliases.moc"
