/*
 * Checks which installed components are removed together with the ones deselected, in what order
 * and for what reason. Most tests describe components as text lines, build them on a core and turn
 * their dependency lists round into a map from a component to its dependants. The calculator takes
 * these maps, solve() walks them from the components to be removed, and the resolved list, reasons
 * and error are read afterwards. Two tests go through the core instead, which starts from the
 * check states, and the last one runs the calculator on a large graph.
 */
#include "calculatorfixture.h"

#include "component.h"
#include "installercalculator.h"
#include "packagemanagercore.h"
#include "uninstallercalculator.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;
using namespace CalculatorFixture;
using ComponentFixture::makeCore;
using ComponentFixture::writeRegistry;

namespace {

// Turns the lists round. If B depends on A, B's list holds A and the result maps A to B. The
// member pointer chooses between ordinary and automatic dependencies. The outer loop follows the
// hash, so the order of several dependants under one name is not fixed.
QHash<QString, QStringList> dependantsBy(const QHash<QString, Component *> &byName,
                                         QStringList (Component::*list)() const)
{
    QHash<QString, QStringList> hash;
    for (const Component *component : byName) {
        for (const QString &name : (component->*list)())
            hash[name].append(component->name());
    }
    return hash;
}

} // namespace

class tst_UninstallerCalculator : public QObject
{
    Q_OBJECT

private slots:
    // A component line holds, between bars, the name, the dependencies, the automatic dependencies
    // and the installed version, with flags in the last field. An expected entry such as C=3:B
    // names the component, the number of its resolution and the component that caused it.
    void solve_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("registry");
        QTest::addColumn<QStringList>("localVirtual");
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");

        // Only A is asked for. B goes because of A (3:A) and C because of B (3:B), and the list
        // has the dependants first: C, B, A.
        QTest::newRow("chain") << QStringList { "A|||1.0", "B|A||1.0", "C|B||1.0" } << QStringList()
                               << QStringList() << QStringList { "A" } << true
                               << QStringList { "C=3:B", "B=3:A", "A=0" } << QString();
        // A has no installed version, so there is nothing to remove. That is a success with an
        // empty list, not an error.
        QTest::newRow("not installed") << QStringList { "A" } << QStringList() << QStringList()
                                       << QStringList { "A" } << true << QStringList() << QString();
        // F depends on A but must stay, so the whole calculation fails and resolves nothing, not
        // even A. The reason quoted at the end of the error is A's own.
        QTest::newRow("forced dependant")
            << QStringList { "A|||1.0", "F|A||1.0||f" } << QStringList() << QStringList()
            << QStringList { "A" } << false << QStringList()
            << "Impossible dependency resolution detected. Forced install component \"F\" would "
               "be uninstalled because its dependency \"A\" is marked for uninstallation with "
               "reason: \"Deselected Components:\".";
        // An essential component blocks the removal just like a forced one, and the error uses the
        // same words for it.
        QTest::newRow("essential dependant")
            << QStringList { "A|||1.0", "E|A||1.0||e" } << QStringList() << QStringList()
            << QStringList { "A" } << false << QStringList()
            << "Impossible dependency resolution detected. Forced install component \"E\" would "
               "be uninstalled because its dependency \"A\" is marked for uninstallation with "
               "reason: \"Deselected Components:\".";
        // Automatic dependants come after the component that pulls them out, so A is first. C then
        // follows the usual rule for its own dependants: D goes before it.
        QTest::newRow("automatic dependant after its dependants")
            << QStringList { "A|||1.0", "C||A|1.0", "D|C||1.0" } << QStringList() << QStringList()
            << QStringList { "A" } << true << QStringList { "A=0", "D=3:C", "C=4:A" } << QString();
        // After B is gone nothing needs V any more, so V is added at the end with resolution 2,
        // which carries no causing component.
        QTest::newRow("unneeded virtual")
            << QStringList { "B|V||1.0", "V|||1.0||v" } << QStringList { "B|V", "V|||v" }
            << QStringList { "V" } << QStringList { "B" } << true
            << QStringList { "B=0", "V=2" } << QString();
        // The same as above, but S stays and still depends on V, so V stays too.
        QTest::newRow("virtual still needed")
            << QStringList { "B|V||1.0", "S|V||1.0", "V|||1.0||v" }
            << QStringList { "B|V", "S|V", "V|||v" } << QStringList { "V" }
            << QStringList { "B" } << true << QStringList { "B=0" } << QString();
        // The search for unneeded virtual components does not depend on a selection: it runs with
        // nothing to remove.
        QTest::newRow("empty list removes unneeded virtual")
            << QStringList { "V|||1.0||v" } << QStringList { "V|||v" } << QStringList { "V" }
            << QStringList() << true << QStringList { "V=2" } << QString();
    }

    void solve()
    {
        QFETCH(QStringList, components);
        QFETCH(QStringList, registry);
        QFETCH(QStringList, localVirtual);
        QFETCH(QStringList, remove);
        QFETCH(bool, result);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);

        QTemporaryDir target;
        // Written before the core is created, since the core is given this directory as its
        // target.
        QVERIFY(writeRegistry(target.path(), registry));
        auto core = makeCore(BinaryMarker::PackageManager,
                             { { QStringLiteral("TargetDir"), target.path() } });
        const auto byName = addComponents(core.get(), components);
        QList<Component *> removal;
        // An unknown name would put a null pointer into the list, so the names to remove must
        // occur among the row's components.
        for (const QString &name : remove)
            removal.append(byName.value(name));

        // The automatic map comes before the ordinary one. Both have the same type, so swapping
        // them would compile and change the results.
        UninstallerCalculator calculator(core.get(), dependantsBy(byName, &Component::autoDependencies),
            dependantsBy(byName, &Component::localDependencies), localVirtual);
        // The reasons and the error are results of this call and are read after it.
        QCOMPARE(calculator.solve(removal), result);
        QCOMPARE(reasons(calculator), expected);
        QCOMPARE(calculator.error(), error);
    }

    // B depends on A and would normally go with it, as in the chain row of solve_data. Here B is
    // about to be installed again by the update, so removing A takes A alone.
    void dependantInstalledAgainStays()
    {
        auto core = makeCore(BinaryMarker::Updater);
        const auto byName = addComponents(core.get(), { "A|||1.0|1.0|u", "B|A||1.0|1.0|uc" });
        // Has to run before solve(), because it fills the core's list of components to install,
        // which the next line shows to hold B.
        QVERIFY(core->calculateComponentsToInstall());
        QCOMPARE(names(core->orderedComponentsToInstall()), QStringList { "B" });

        UninstallerCalculator calculator(core.get(), {},
            dependantsBy(byName, &Component::localDependencies), {});
        QVERIFY(calculator.solve({ byName.value("A") }));
        QCOMPARE(names(calculator.resolvedComponents()), QStringList { "A" });
    }

    // The reference R shows up in the texts for 1, 3 and 4; the others have no place for it.
    // Resolution 6 shares its text with 0.
    void resolutionTexts_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("text");

        QTest::newRow("selection") << 0 << "Deselected Components:";
        QTest::newRow("replacement") << 1 << "Components replaced by \"R\":";
        QTest::newRow("virtual") << 2 << "Removing virtual components without existing dependencies:";
        QTest::newRow("dependency") << 3 << "Components dependency \"R\" removed:";
        QTest::newRow("automatic") << 4 << "Components autodependency \"R\" removed:";
        QTest::newRow("alias") << 6 << "Deselected Components:";
    }

    void resolutionTexts()
    {
        QFETCH(int, resolution);
        QFETCH(QString, text);

        auto core = makeCore(BinaryMarker::PackageManager);
        Component component(core.get());
        component.setValue(QStringLiteral("Name"), QStringLiteral("A"));
        UninstallerCalculator calculator(core.get(), {}, {}, {});
        calculator.insertResolution(&component, CalculatorBase::Resolution(resolution),
                                    QStringLiteral("R"));
        // A second reason for the same component must not replace the first. In the row for 3 the
        // text would otherwise name "later" in place of "R".
        calculator.insertResolution(&component, CalculatorBase::AsDependency,
                                    QStringLiteral("later"));
        QCOMPARE(calculator.resolutionText(&component), text);
    }

    // A and B are installed but not checked, so recalculating marks them for removal, and X and Y
    // follow as their dependants. N is not installed and stays that way.
    void throughTheCore()
    {
        auto core = makeCore(BinaryMarker::PackageManager);
        const auto byName = addComponents(core.get(),
            { "B|||1.0", "A|||1.0", "Y|B||1.0||c", "X|A||1.0||c", "N" });
        QVERIFY(core->recalculateAllComponents());
        // Each dependant stands right before the component that takes it along: Y before B, X
        // before A.
        QCOMPARE(names(core->componentsToUninstall()), (QStringList { "Y", "B", "X", "A" }));
        QCOMPARE(byName.value("Y")->installAction(), ComponentModelHelper::Uninstall);
        QCOMPARE(byName.value("N")->installAction(), ComponentModelHelper::KeepUninstalled);
        QCOMPARE(core->uninstallReason(byName.value("X")),
                 QStringLiteral("Components dependency \"A\" removed:"));
        // The report groups components by reason text. The headings come in alphabetical order
        // here, and inside the last group B stays before A, as in the removal order.
        QCOMPARE(core->componentResolveReasons(),
                 QStringLiteral("<h3>Components about to be removed:</h3><ul>"
                                "<h4>Components dependency \"A\" removed:</h4><ul><li> X </li></ul>"
                                "<h4>Components dependency \"B\" removed:</h4><ul><li> Y </li></ul>"
                                "<h4>Deselected Components:</h4><ul><li> B </li><li> A </li></ul>"
                                "</ul>"));

        // A forced component that would go makes the whole removal fail.
        byName.value("X")->setValue(QStringLiteral("ForcedInstallation"), QStringLiteral("true"));
        byName.value("X")->setCheckState(Qt::Checked);
        // X is now forced and checked, but A is still unchecked and would take X with it. The
        // calculation fails, and the report opens with the error in place of the list.
        QVERIFY(!core->recalculateAllComponents());
        QVERIFY(core->componentResolveReasons().startsWith(QLatin1String(
            "<h2><font color=\"red\">Cannot resolve components to uninstall.</font></h2><ul><li> "
            "Impossible dependency resolution detected. Forced install component \"X\"")));
    }

    void dependantsInEveryForm_data()
    {
        QTest::addColumn<QString>("dependency"); // X's on A, as the installer accepts it
        QTest::newRow("name") << "A";
        QTest::newRow("name and colon") << "A:";
        QTest::newRow("at least") << "A:>=1.0";
        QTest::newRow("newer than") << "A:>0.5";
        QTest::newRow("exactly") << "A:=1.0";
        QTest::newRow("dash and version") << "A-1.0";
        // N is checked and stays, so this row shows that an entry is found behind another one and
        // that its neighbour is left alone.
        QTest::newRow("second of two") << "N, A:>=1.0";
    }

    // The selection the wizard and the commands calculate: a dependant goes
    // with the component it depends on, whatever the form of its entry.
    void dependantsInEveryForm()
    {
        QFETCH(QString, dependency);
        auto core = makeCore(BinaryMarker::PackageManager);
        // The row's dependency text is placed in X's second field. N is present in all rows,
        // though only the last one refers to it.
        const auto byName = addComponents(core.get(),
            { "A|||1.0", "N|||1.0|1.0|c", QStringLiteral("X|%1||1.0||c").arg(dependency) });
        QVERIFY(core->recalculateAllComponents());
        // The result is the same for all rows. An entry whose version part was taken for a piece
        // of the name would not lead back to A, and X would be left behind.
        QCOMPARE(names(core->componentsToUninstall()), (QStringList { "X", "A" }));
        QCOMPARE(byName.value("X")->installAction(), ComponentModelHelper::Uninstall);
    }

    void largeGraph()
    {
        // Fifty chains of ten installed components, each depending on the
        // previous one; removing every chain's base takes the whole chain,
        // dependants first. A forced component at one chain's end stops it.
        auto core = makeCore(BinaryMarker::PackageManager);
        QStringList lines;
        QStringList bases;
        for (int chain = 0; chain < 50; ++chain) {
            for (int i = 0; i < 10; ++i) {
                const QString name = QStringLiteral("c%1n%2").arg(chain).arg(i);
                // The first member of a chain has an empty dependency field, and each later one
                // names its predecessor: c0n1 depends on c0n0. That makes 500 components and 50
                // bases.
                const QString dependency = i ? QStringLiteral("c%1n%2").arg(chain).arg(i - 1)
                                             : QString();
                lines.append(QStringLiteral("%1|%2||1.0").arg(name, dependency));
                if (!i)
                    bases.append(name);
            }
        }
        auto byName = addComponents(core.get(), lines);
        QList<Component *> removal;
        for (const QString &base : bases)
            removal.append(byName.value(base));
        const auto localHash = dependantsBy(byName, &Component::localDependencies);

        {
            // The block ends this calculator's life, so the second calculation below starts
            // without any of its results. The map can be used again, as forcing a component does
            // not change its dependencies.
            UninstallerCalculator calculator(core.get(), {}, localHash, {});
            QVERIFY(calculator.solve(removal));
            const QList<Component *> resolved = calculator.resolvedComponents();
            // Only the 50 bases were passed in, but all 500 components must come back.
            QCOMPARE(resolved.size(), lines.size());
            QHash<const Component *, qsizetype> position;
            for (qsizetype i = 0; i < resolved.size(); ++i)
                position.insert(resolved.at(i), i);
            for (const Component *component : resolved) {
                // The dependant needs the smaller position, so c0n1 must stand before c0n0. A
                // dependency missing from the result would get the default position 0, and since
                // no position is below 0 the check would fail.
                for (const QString &dependency : component->localDependencies())
                    QVERIFY(position.value(component) < position.value(byName.value(dependency)));
            }
        }

        // The end of its chain: it is reached only by following nine dependencies up from c37n0,
        // so the check for forced components has to work at any depth.
        byName.value("c37n9")->setValue(QStringLiteral("ForcedInstallation"), QStringLiteral("true"));
        UninstallerCalculator calculator(core.get(), {}, localHash, {});
        // One blocked chain fails the whole call, although the other 49 could be removed.
        QVERIFY(!calculator.solve(removal));
        QVERIFY2(calculator.error().contains(QLatin1String("Forced install component \"c37n9\"")),
                 qPrintable(calculator.error()));
    }
};

QTEST_MAIN(tst_UninstallerCalculator)

#include "tst_uninstallercalculator.moc"
