/*
 * Checks how a selection of components is resolved into an ordered install list, first on
 * InstallerCalculator directly and then through PackageManagerCore. Components are written as
 * short strings that the fixture turns into objects inside a fresh core, so no test depends on
 * what another left behind. The direct tests compare order, reasons and error text after one
 * solve. The core tests put spies on the two calculation signals to tell a repeated calculation
 * from a reused one. A generated graph checks the order rule on hundreds of components and is then
 * closed into a cycle to force a failure.
 */
#include "calculatorfixture.h"

#include "binarymarker.h"
#include "component.h"
#include "installercalculator.h"
#include "packagemanagercore.h"
#include "settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using namespace CalculatorFixture;
using ComponentFixture::makeCore;

class tst_InstallerCalculator : public QObject
{
    Q_OBJECT

private slots:
    // A component line reads name|dependencies|automatic dependencies|installed
    // version|version|flags, and trailing fields may be left out: "B|||1.0|2.0" is B installed at
    // 1.0 and offered at 2.0. An expected entry reads name=reason, followed by ":name" when
    // another component pulled it in. The reason numbers are the Resolution values whose texts
    // resolutionTexts() checks: 0 selected, 3 dependency, 4 automatic, 5 resolved.
    void solve_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("selected"); // in the order given to solve
        QTest::addColumn<bool>("allowUnstable");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("expected"); // resolved, in order, with reasons
        QTest::addColumn<QString>("error");

        // The locals give the streamed values exactly the column's type, qint64, which QtTest
        // checks when a row is filled.
        const qint64 installer = BinaryMarker::Installer;
        const qint64 packageManager = BinaryMarker::PackageManager;
        const qint64 updater = BinaryMarker::Updater;

        QTest::newRow("nothing") << installer << QStringList { "A" } << QStringList() << false
                                 << true << QStringList() << QString();
        // Depth first: A waits for B and B for C, so the list comes out as C, B, A. Each
        // dependency names its direct dependant, not the component the user selected.
        QTest::newRow("chain") << installer << QStringList { "A|B", "B|C", "C" }
                               << QStringList { "A" } << false << true
                               << QStringList { "C=3:B", "B=3:A", "A=5" } << QString();
        // Y is selected before X, yet X leads: selected components with nothing to resolve are
        // taken in a first pass, and only then is Y handled, bringing Z in front of it.
        QTest::newRow("without dependencies first")
            << installer << QStringList { "X", "Y|Z", "Z" } << QStringList { "Y", "X" } << false
            << true << QStringList { "X=0", "Z=3:Y", "Y=5" } << QString();
        // D is reached twice, through B and through C. The second visit finds it resolved and adds
        // nothing, so its reason stays with B, the first to ask.
        QTest::newRow("diamond once")
            << installer << QStringList { "A|B, C", "B|D", "C|D", "D" } << QStringList { "A" }
            << false << true << QStringList { "D=3:B", "B=3:A", "C=3:A", "A=5" } << QString();
        // B exists, but only at 1.0, and the text after the first dash asks for at least 2.0. A
        // version that does not fit counts as a missing component, and A itself is not listed
        // either.
        QTest::newRow("missing dependency")
            << installer << QStringList { "A|B->=2.0", "B||||1.0" } << QStringList { "A" } << false
            << false << QStringList()
            << "Cannot find missing dependency \"B->=2.0\" for \"A\".";
        // With unstable components allowed, the same kind of gap no longer stops the run: the
        // result is true and A is still listed, but the error text stays set. A caller therefore
        // can't read a non-empty error as failure.
        QTest::newRow("missing dependency tolerated")
            << installer << QStringList { "A|M", "X" } << QStringList { "A", "X" } << true << true
            << QStringList { "X=0", "A=5" } << "Cannot find missing dependency \"M\" for \"A\".";
        // An installed B does not satisfy the dependency by its presence alone: 1.0 is below the
        // 2.0 asked for, so B is listed again, to be brought up to date before A.
        QTest::newRow("installed dependency too old")
            << packageManager << QStringList { "A|B:2.0", "B|||1.0|2.0" } << QStringList { "A" }
            << false << true << QStringList { "B=3:A", "A=5" } << QString();
        // B at 2.0 already satisfies A, so it is left out, while A still gets reason 5 because it
        // has a dependency.
        QTest::newRow("installed dependency current")
            << packageManager << QStringList { "A|B:2.0", "B|||2.0|2.0" } << QStringList { "A" }
            << false << true << QStringList { "A=5" } << QString();
        // A asks for B, and B asks for A while A is still open. The message quotes the reason
        // under which A was met the second time, and neither component reaches the list.
        QTest::newRow("mutual dependency")
            << installer << QStringList { "A|B", "B|A" } << QStringList { "A" } << false << false
            << QStringList()
            << "Recursion detected, component \"A\" already added with reason: "
               "\"Components added as dependency for \"B\":\"";
        // The first A is recorded before the second one is noticed, so a failed solve can leave a
        // partly filled list.
        QTest::newRow("listed twice without dependencies")
            << installer << QStringList { "A" } << QStringList { "A", "A" } << false << false
            << QStringList { "A=0" }
            << "Recursion detected, component \"A\" already added with reason: "
               "\"Selected components without dependencies:\"";
        // Unlike the row above, a repeated component that has dependencies is accepted: by the
        // second A it is already resolved and is passed over.
        QTest::newRow("listed twice with dependencies")
            << installer << QStringList { "A|B", "B" } << QStringList { "A", "A" } << false << true
            << QStringList { "B=3:A", "A=5" } << QString();
        // C is not selected. It comes in because A did, and then needs D in front of it. C keeps
        // reason 4, where a selected component with dependencies would show 5.
        QTest::newRow("automatic dependency with its own dependency")
            << installer << QStringList { "A", "C|D|A", "D" } << QStringList { "A" } << false
            << true << QStringList { "A=0", "D=3:C", "C=4" } << QString();
        // C names both A and B, and only A is selected. One match is not enough, and leaving C out
        // is no error.
        QTest::newRow("automatic dependency needs all")
            << installer << QStringList { "A", "B", "C||A, B" } << QStringList { "A" } << false
            << true << QStringList { "A=0" } << QString();
        // In a dependency a dash separates the name from a version. A dependant's own name must be
        // used whole, or "c-d" would be looked up as "c".
        QTest::newRow("dash in automatic dependant")
            << installer << QStringList { "A", "c-d||A" } << QStringList { "A" } << false << true
            << QStringList { "A=0", "c-d=4" } << QString();
        // The two components differ only in the flag u. B is dropped without an error although it
        // was passed to solve, so the updater filters the selection itself.
        QTest::newRow("updater takes updates only")
            << updater << QStringList { "A|||1.0|1.0|uc", "B|||1.0|1.0|c" }
            << QStringList { "A", "B" } << false << true << QStringList { "A=0" } << QString();
    }

    void solve()
    {
        QFETCH(qint64, marker);
        QFETCH(QStringList, components);
        QFETCH(QStringList, selected);
        QFETCH(bool, allowUnstable);
        QFETCH(bool, result);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);

        auto core = makeCore(marker);
        core->settings().setAllowUnstableComponents(allowUnstable);
        // Names must be unique within a row, because the hash is the only way back from a name to
        // its component.
        const QHash<QString, Component *> byName = addComponents(core.get(), components);
        QList<Component *> selection;
        // Each selected name must also appear in the row's components: value() returns a null
        // pointer for an unknown key.
        for (const QString &name : selected)
            selection.append(byName.value(name));

        InstallerCalculator calculator(core.get(), autoDependencyHash(byName));
        // solve() comes first, since the list, the reasons and the error read below are what it
        // leaves in the calculator.
        QCOMPARE(calculator.solve(selection), result);
        QCOMPARE(reasons(calculator), expected);
        QCOMPARE(calculator.error(), error);
        // The calculator offers its result both as an ordered list and as a set of names; the two
        // must agree after failures too.
        const QStringList resolved = names(calculator.resolvedComponents());
        QCOMPARE(calculator.resolvedComponentNames(),
                 QSet<QString>(resolved.cbegin(), resolved.cend()));
        // Applies to the tolerated row alone. The component with the gap has to carry the unstable
        // mark, since the result is true there.
        if (allowUnstable && !error.isEmpty())
            QVERIFY(byName.value(QStringLiteral("A"))->isUnstable());
    }

    void resolutionTexts_data()
    {
        // The value travels as int and is cast back in the test, which spares registering the enum
        // as a metatype.
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("text");

        QTest::newRow("selection") << 0 << "Selected components without dependencies:";
        QTest::newRow("replacement") << 1 << "Selected components without dependencies:";
        QTest::newRow("dependency") << 3 << "Components added as dependency for \"R\":";
        QTest::newRow("automatic") << 4 << "Components added as automatic dependencies:";
        QTest::newRow("resolved") << 5 << "Components that have resolved dependencies:";
        QTest::newRow("alias") << 6 << "Components selected by alias \"R\":";
    }

    void resolutionTexts()
    {
        QFETCH(int, resolution);
        QFETCH(QString, text);

        auto core = makeCore();
        Component component(core.get());
        component.setValue(QStringLiteral("Name"), QStringLiteral("A"));
        InstallerCalculator calculator(core.get(), {});
        // A component without any recorded reason already reads as selected, the same text as for
        // 0 and 1.
        QCOMPARE(calculator.resolutionText(&component),
                 QStringLiteral("Selected components without dependencies:"));
        calculator.insertResolution(&component, CalculatorBase::Resolution(resolution),
                                    QStringLiteral("R"));
        // The first reason recorded wins.
        calculator.insertResolution(&component, CalculatorBase::AsAutoDependency);
        // The second insertion gives the first two rows their weight: had the first reason not
        // been stored, the automatic text would show here instead of the default one. It must not
        // clear the reference "R" either.
        QCOMPARE(calculator.resolutionText(&component), text);
        QCOMPARE(calculator.referencedComponent(&component), QStringLiteral("R"));
    }

    void throughTheCore()
    {
        // The core's calculation takes the marked components and leaves the
        // install actions and the summary.
        auto core = makeCore();
        core->settings().setAllowUnstableComponents(false);
        const auto byName = addComponents(core.get(), { "A|B||||c", "B|C", "C", "D" });
        // The spies have to exist before the calculation, as they record only what is emitted
        // after they connect.
        QSignalSpy about(core.get(), &PackageManagerCore::aboutCalculateComponentsToInstall);
        QSignalSpy finished(core.get(), &PackageManagerCore::finishedCalculateComponentsToInstall);
        // Asking before any calculation is allowed: the summary is empty and the reason falls back
        // to the default text.
        QVERIFY(core->componentResolveReasons().isEmpty());
        QCOMPARE(core->installReason(byName.value("A")),
                 QStringLiteral("Selected components without dependencies:"));

        QVERIFY(core->recalculateAllComponents());
        QCOMPARE(about.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(names(core->orderedComponentsToInstall()), (QStringList { "C", "B", "A" }));
        QCOMPARE(byName.value("A")->installAction(), ComponentModelHelper::Install);
        QCOMPARE(byName.value("D")->installAction(), ComponentModelHelper::KeepUninstalled);
        // The summary follows the install order C, B, A and opens a new heading whenever the
        // reason or the referenced component changes, hence one heading for each of the three.
        QCOMPARE(core->componentResolveReasons(),
                 QStringLiteral("<h3>Components added as dependency for \"B\":</h3><ul>"
                                "<li> C </li></ul>"
                                "<h3>Components added as dependency for \"A\":</h3><ul>"
                                "<li> B </li></ul>"
                                "<h3>Components that have resolved dependencies:</h3><ul>"
                                "<li> A </li></ul>"));

        // B now asks for something no component provides. The failure has to replace the earlier
        // summary completely, leaving no group from the successful run.
        byName.value("B")->setValue(QStringLiteral("Dependencies"), QStringLiteral("Missing"));
        QVERIFY(!core->calculateComponentsToInstall());
        QCOMPARE(core->componentResolveReasons(),
                 QStringLiteral("<h2><font color=\"red\">Cannot resolve all dependencies.</font>"
                                "</h2><ul><li> Cannot find missing dependency \"Missing\" for "
                                "\"B\". </li></ul>"));
    }

    // "calculated" says whether the second request runs the calculation again, "resolved" what it
    // returns. The row with the changed dependency is the one that fails, because A needs B and B
    // then needs "Missing".
    void reuseWhileUnchanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("calculated");
        QTest::addColumn<bool>("resolved");

        QTest::newRow("nothing") << "" << false << true;
        QTest::newRow("a check state") << "check" << true << true;
        QTest::newRow("a dependency set by a script") << "dependency" << true << false;
        QTest::newRow("the installed state") << "installed" << true << true;
        QTest::newRow("the run mode") << "mode" << true << true;
        // The install part alone replaces its calculator: the pair is not
        // the one last calculated any more.
        QTest::newRow("a calculation of the install part") << "install part" << true << true;
    }

    // A full calculation is kept while nothing it reads changed.
    void reuseWhileUnchanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, calculated);
        QFETCH(bool, resolved);

        auto core = makeCore();
        core->settings().setAllowUnstableComponents(false);
        const auto byName = addComponents(core.get(), { "A|B||||c", "B", "D" });
        QVERIFY(core->recalculateAllComponentsIfChanged());
        // D is outside the selection and its dependencies, yet changing it must still discard the
        // kept result: the comparison covers the inputs, not just the components that were listed.
        if (change == QLatin1String("check"))
            byName.value("D")->setCheckState(Qt::Checked);
        else if (change == QLatin1String("dependency"))
            byName.value("B")->setValue(QStringLiteral("Dependencies"), QStringLiteral("Missing"));
        else if (change == QLatin1String("installed"))
            byName.value("D")->setInstalled();
        else if (change == QLatin1String("mode"))
            core->setUserSetBinaryMarker(BinaryMarker::PackageManager);
        else if (change == QLatin1String("install part"))
            QVERIFY(core->calculateComponentsToInstall());

        // Created after the change, so the calculation that the "install part" row starts itself
        // is not counted.
        QSignalSpy about(core.get(), &PackageManagerCore::aboutCalculateComponentsToInstall);
        QCOMPARE(core->recalculateAllComponentsIfChanged(), resolved);
        QCOMPARE(about.count(), calculated ? 1 : 0);
        if (resolved)
            QVERIFY(core->componentsToInstallNames().contains(QStringLiteral("A")));
        // A failure is never kept: asking again calculates again.
        if (!resolved) {
            // Both requests of the failing row ran the calculation, which makes two signals.
            QVERIFY(!core->recalculateAllComponentsIfChanged());
            QCOMPARE(about.count(), 2);
        }
    }

    // A calculation someone listens to is made again; one nobody observes is
    // kept while nothing changed, and made again once something did.
    void recalculateIfObserved_data()
    {
        // Names the signal to listen to; any other text leaves the test without a spy. Such rows
        // can't count calculations, so the result and the install list have to show whether one
        // took place.
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<int>("calculations");

        QTest::newRow("unobserved, unchanged") << "" << false << true << 0;
        QTest::newRow("unobserved, changed") << "" << true << false << 0;
        QTest::newRow("observed before") << "about" << false << true << 1;
        QTest::newRow("observed after") << "finished" << false << true << 1;
        QTest::newRow("observed, changed") << "finished" << true << false << 1;
    }

    void recalculateIfObserved()
    {
        QFETCH(QString, listener);
        QFETCH(bool, changed);
        QFETCH(bool, resolved);
        QFETCH(int, calculations);

        auto core = makeCore();
        core->settings().setAllowUnstableComponents(false);
        const auto byName = addComponents(core.get(), { "A|B||||c", "B", "D" });
        QVERIFY(core->recalculateAllComponents());
        if (changed)
            byName.value("B")->setValue(QStringLiteral("Dependencies"), QStringLiteral("Missing"));

        // A spy is itself a connection and so makes the calculation observed. It is therefore
        // created only in the rows that ask for one, and after the first calculation.
        std::unique_ptr<QSignalSpy> spy;
        if (listener == QLatin1String("about"))
            spy = std::make_unique<QSignalSpy>(core.get(), &PackageManagerCore::aboutCalculateComponentsToInstall);
        else if (listener == QLatin1String("finished"))
            spy = std::make_unique<QSignalSpy>(core.get(), &PackageManagerCore::finishedCalculateComponentsToInstall);
        QCOMPARE(core->recalculateAllComponentsIfObserved(), resolved);
        if (spy)
            QCOMPARE(spy->count(), calculations);
        // A failed calculation must also withdraw what the first one left: A leaves the install
        // list and loses its Install action.
        QCOMPARE(core->componentsToInstallNames().contains(QStringLiteral("A")), resolved);
        QCOMPARE(byName.value("A")->installAction() == ComponentModelHelper::Install, resolved);
    }

    void reasonGroupsFollowRuns()
    {
        // F and D both come in automatically with A; D brings G first, so
        // the automatic reason heads two groups.
        auto core = makeCore();
        addComponents(core.get(), { "A|||||c", "F||A", "D|G|A", "G" });
        QVERIFY(core->calculateComponentsToInstall());
        // G stands between F and D because it must be installed before D. The summary keeps that
        // order, so F and D can't share a heading.
        QCOMPARE(names(core->orderedComponentsToInstall()), (QStringList { "A", "F", "G", "D" }));
        QCOMPARE(core->componentResolveReasons(),
                 QStringLiteral("<h3>Selected components without dependencies:</h3><ul>"
                                "<li> A </li></ul>"
                                "<h3>Components added as automatic dependencies:</h3><ul>"
                                "<li> F </li></ul>"
                                "<h3>Components added as dependency for \"D\":</h3><ul>"
                                "<li> G </li></ul>"
                                "<h3>Components added as automatic dependencies:</h3><ul>"
                                "<li> D </li></ul>"));
    }

    void largeGraphWithCycle();

private:
    // Turns the relation round: a component names what it follows, while the calculator needs, for
    // each name, the components that follow it. "C||A, B" yields A to C and B to C; whether all
    // conditions hold is left to the calculator. Iterating a QHash has no fixed order, which does
    // not matter here as no row of solve() has two dependants under one name.
    static QHash<QString, QStringList> autoDependencyHash(const QHash<QString, Component *> &byName)
    {
        QHash<QString, QStringList> hash;
        for (const Component *component : byName) {
            for (const QString &name : component->autoDependencies())
                hash[name].append(component->name());
        }
        return hash;
    }
};

// A generated graph of chains, diamonds and automatic dependencies resolves
// with every dependency before its dependant; closing one chain into a cycle
// fails with the recursion message.
void tst_InstallerCalculator::largeGraphWithCycle()
{
    auto core = makeCore();
    // Chains of ten, each head also pointing into its middle (a diamond);
    // every second head selected; the fifteenth of each twenty depends
    // automatically on the head of its group.
    QStringList lines;
    // A multiple of 20 keeps every group complete, so that i + 1, i + 5 and i - 15 stay within the
    // graph. Head 590, for example, points to 595, and 599 ends the last chain.
    const int count = 600;
    for (int i = 0; i < count; ++i) {
        QStringList dependencies;
        if (i % 10 != 9)
            dependencies.append(QStringLiteral("n%1").arg(i + 1));
        if (i % 10 == 0)
            dependencies.append(QStringLiteral("n%1").arg(i + 5));
        // In the first group n15 follows n0, which is selected. It brings its tail n16 to n19
        // along, but not n10 to n14 before it.
        const QString autoDependOn = i % 20 == 15 ? QStringLiteral("n%1").arg(i - 15) : QString();
        const QString flags = i % 20 == 0 ? QStringLiteral("c") : QString();
        lines.append(QStringLiteral("n%1|%2|%3|||%4")
                         .arg(QString::number(i), dependencies.join(QLatin1String(", ")),
                              autoDependOn, flags));
    }
    auto byName = addComponents(core.get(), lines);
    QVERIFY(core->calculateComponentsToInstall());
    const QList<Component *> ordered = core->orderedComponentsToInstall();
    QHash<const Component *, qsizetype> position;
    for (qsizetype i = 0; i < ordered.size(); ++i)
        position.insert(ordered.at(i), i);
    // A component listed twice would overwrite its own position and make the hash smaller than the
    // list.
    QCOMPARE(position.size(), ordered.size());
    for (const Component *component : ordered) {
        for (const QString &dependency : component->dependencies()) {
            const Component *target = byName.value(dependency);
            // Checked before the comparison, because value() returns 0 for an absent component and
            // would make it look like the first one installed.
            QVERIFY(position.contains(target));
            QVERIFY(position.value(target) < position.value(component));
        }
    }
    // The automatic dependants of selected chains came along.
    QVERIFY(position.contains(byName.value("n15")));
    // n10 depends on n15, but the pull works in one direction only: installing a dependency does
    // not bring in its dependants.
    QVERIFY(!position.contains(byName.value("n10")));
    QCOMPARE(core->installReason(byName.value("n15")),
             QStringLiteral("Components added as automatic dependencies:"));

    // n9 ends a chain; pointing it back to the chain's start closes a cycle.
    byName.value("n9")->setValue(QStringLiteral("Dependencies"), QStringLiteral("n0"));
    // n0 is selected, so the run enters the cycle n0, n1 and so on to n9 and back. Only the start
    // of the message is compared, leaving open at which component the recursion is noticed.
    QVERIFY(!core->calculateComponentsToInstall());
    QVERIFY2(core->componentsToInstallError().startsWith(
                 QLatin1String("Recursion detected, component \"")),
             qPrintable(core->componentsToInstallError()));
}

// Runs the private slots in the order of their declaration, each once for every row of its _data
// slot. The include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_InstallerCalculator)

#include "tst_installercalculator.moc"
