/*
 * Tests ComponentModel the way a view uses it, through indexes, roles and setData(), and compares
 * the answers with the Component objects underneath. A test describes its components as short text
 * lines; Tree turns them into components of a new core, and Tree::model() gives the roots to the
 * default model of that core. From there the tests click, reset or change a component and read
 * back check states, signals and rows. Tree keeps the components reachable by name, so both sides
 * of a change can be looked at.
 */
#include "componentfixture.h"

#include "component.h"
#include "componentmodel.h"
#include "packagemanagercore.h"

#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace Tavlo;
using ComponentFixture::makeComponent;
using ComponentFixture::makeCore;

namespace {

// A tree written as "treename|values" lines; a name with dots hangs below
// the line of its prefix. Values: c checked, d disabled, u unstable, a
// automatic dependency, f forced installation (still checkable), v
// virtual, i installed, x not checkable.
struct Tree
{
    std::unique_ptr<PackageManagerCore> core;
    // Keyed by the dotted tree name, for example "a.b", and filled by addToTree() along with
    // roots.
    QHash<QString, Component *> byName;
    QList<Component *> roots;

    Tree(qint64 marker, const QStringList &lines)
        : core(makeCore(marker))
    {
        for (const QString &line : lines) {
            const QString name = line.section(u'|', 0, 0);
            // Runs to the end of the line, and is empty for a line without a bar. "n|fc" gives the
            // name "n" and the flags "fc"; since single letters are searched for, their order does
            // not matter.
            const QString flags = line.section(u'|', 1);
            Component *component = makeComponent(core.get(), name);
            if (flags.contains(u'a'))
                component->setValue("AutoDependOn", "other");
            if (flags.contains(u'f'))
                component->setValue("ForcedInstallation", "True");
            if (flags.contains(u'v'))
                component->setValue("Virtual", "true");
            if (flags.contains(u'i'))
                component->setInstalled();
            if (flags.contains(u'x'))
                component->setCheckable(false);
            if (flags.contains(u'c'))
                component->setCheckState(Qt::Checked);
            if (flags.contains(u'd'))
                component->setEnabled(false);
            ComponentFixture::addToTree(core.get(), byName, roots, component);
            if (flags.contains(u'u'))
                component->setUnstable(Component::MissingDependency, "missing");
        }
    }

    ComponentModel *model()
    {
        ComponentModel *model = core->defaultComponentModel();
        // The check states that the components have at this point become the defaults to which
        // DefaultChecked later returns. Flags such as c therefore have to be applied before this
        // call.
        model->reset(roots);
        return model;
    }
};

QStringList checkedNames(const QSet<Component *> &components)
{
    QStringList names;
    for (const Component *component : components)
        names.append(component->name());
    // A QSet has no fixed order, so the names are sorted to be comparable with a written list.
    names.sort();
    return names;
}

} // namespace

class tst_ComponentModel : public QObject
{
    Q_OBJECT

private slots:
    void passesModelTester_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QStringList>("lines");

        // Mixes nesting with components that are not checkable, unstable, automatic or virtual, so
        // that the tester also sees rows with special flags or, for the virtual one, none at all.
        const QStringList tree = { "a", "a.b|c", "a.b.c", "a.d|x", "e|u", "f|a", "g|v" };
        QTest::newRow("installer") << qint64(BinaryMarker::Installer) << tree;
        QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager) << tree;
        QTest::newRow("updater") << qint64(BinaryMarker::Updater)
                                 << QStringList { "a|c", "b", "c|i" };
    }

    void passesModelTester()
    {
        QFETCH(qint64, marker);
        QFETCH(QStringList, lines);

        Tree tree(marker, lines);
        ComponentModel *model = tree.core->defaultComponentModel();
        // Attached before the model gets its roots, so the reset itself is observed as well.
        // Tree::model() is not used here because it would already have filled the model.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->reset(tree.roots);
        // The tester records a failure without leaving this function, so it has to be asked for
        // explicitly.
        QVERIFY(!QTest::currentTestFailed());

        // Clicks and resets while the tester watches every signal.
        const QModelIndex first = model->index(0, 0);
        // Row 0 is "a", a parent in the first two trees, so one click can change several rows and
        // their signals.
        QVERIFY(model->setData(first, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model->setData(first, Qt::PartiallyChecked, Qt::CheckStateRole));
        model->setCheckedState(ComponentModel::AllChecked);
        model->setCheckedState(ComponentModel::DefaultChecked);
        QVERIFY(model->setData(model->index(0, 2), "edited", Qt::EditRole));
        // Without an argument reset() empties the model, so the tester sees it go from filled to
        // empty and back. Indexes taken earlier, such as first, must not be used from here on.
        model->reset();
        model->reset(tree.roots);
        QVERIFY(!QTest::currentTestFailed());
    }

    void emptyModel()
    {
        auto core = makeCore();
        ComponentModel *model = core->defaultComponentModel();
        QSignalSpy spy(model, &ComponentModel::checkStateChanged);
        model->reset();
        QCOMPARE(model->rowCount(), 0);
        // An empty model is neither checked nor unchecked. Its state is -1, which matches none of
        // the named flags, and no checkStateChanged is sent for it.
        QCOMPARE(int(model->checkedState()), -1);
        QCOMPARE(spy.count(), 0);
    }

    void tristateParentFollowsChildren()
    {
        Tree tree(BinaryMarker::Installer, { "p", "p.a", "p.b" });
        ComponentModel *model = tree.model();
        QSignalSpy spy(model, &ComponentModel::checkStateChanged);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        const QModelIndex parent = model->indexFromComponentName("p");
        QVERIFY(model->setData(parent, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model->data(parent, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(checkedNames(model->checked()), (QStringList { "p", "p.a", "p.b" }));
        // DefaultChecked is absent, since nothing was checked when the model was filled and the
        // state has now moved away from that.
        QCOMPARE(model->checkedState(), ComponentModel::ModelState(ComponentModel::AllChecked));
        // One dataChanged for each of p, p.a and p.b: the click on the parent also reaches both
        // children.
        QCOMPARE(changed.count(), 3);

        QVERIFY(model->setData(model->indexFromComponentName("p.a"), Qt::Unchecked,
                               Qt::CheckStateRole));
        // p.b is still checked while p.a no longer is, so the parent shows the state between the
        // two.
        QCOMPARE(tree.byName.value("p")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(model->checkedState(), ComponentModel::PartiallyChecked);
        QCOMPARE(spy.last().first().value<ComponentModel::ModelState>(),
                 ComponentModel::PartiallyChecked);

        // A view cycling the box asks for "partially" on a checked item.
        QVERIFY(model->setData(model->indexFromComponentName("p.b"), Qt::PartiallyChecked,
                               Qt::CheckStateRole));
        // The request unchecks p.b instead. It was the last checked child, so p drops from
        // partially checked to unchecked.
        QCOMPARE(tree.byName.value("p")->checkState(), Qt::Unchecked);
        // Two flags at once: nothing is checked, and that is also how this tree started.
        QCOMPARE(model->checkedState(),
                 ComponentModel::ModelState(ComponentModel::AllUnchecked
                                            | ComponentModel::DefaultChecked));
    }

    void componentsTheModelLeavesAlone_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // Whether the model returns a value for CheckStateRole at all; an invalid one makes a view
        // draw no box.
        QTest::addColumn<bool>("hasCheckBox");

        // Unstable components and automatic dependencies get no box and also refuse a direct
        // setData().
        QTest::newRow("unstable") << "n|u" << int(Qt::Checked) << int(Qt::Unchecked) << false;
        QTest::newRow("automatic dependency") << "n|a" << int(Qt::Checked) << int(Qt::Unchecked)
                                              << false;
        // Unlike the rows above, a disabled component still shows its state in a box; it just
        // cannot be changed.
        QTest::newRow("disabled") << "n|d" << int(Qt::Checked) << int(Qt::Unchecked) << true;
        // A forced installation can be checked but not unchecked, so this row and the next both
        // end checked, from opposite requests.
        QTest::newRow("forced and checked") << "n|fc" << int(Qt::Unchecked) << int(Qt::Checked)
                                            << true;
        QTest::newRow("forced and unchecked") << "n|f" << int(Qt::Checked) << int(Qt::Checked)
                                              << true;
    }

    void componentsTheModelLeavesAlone()
    {
        QFETCH(QString, line);
        QFETCH(int, requested);
        QFETCH(int, expected);
        QFETCH(bool, hasCheckBox);

        // replace() changes line itself: "n|u" becomes "p.n|u". The letter checks further down
        // still work, because "p.n|" contains none of u, a, d or c. The checked sibling p.a gives
        // the parent another child to act on.
        Tree tree(BinaryMarker::Installer, { "p", "p.a|c", line.replace("n|", "p.n|") });
        ComponentModel *model = tree.model();
        const QModelIndex index = model->indexFromComponentName("p.n");
        QCOMPARE(model->data(index, Qt::CheckStateRole).isValid(), hasCheckBox);
        model->setData(index, requested, Qt::CheckStateRole);
        QCOMPARE(int(tree.byName.value("p.n")->checkState()), expected);

        // Nor does a click on the parent reach it.
        model->setData(model->indexFromComponentName("p"), requested, Qt::CheckStateRole);
        // The row with the single flag f matches none of these letters and is not checked again;
        // it is the one whose component did accept the request.
        if (line.contains(u'u') || line.contains(u'a') || line.contains(u'd') || line.contains(u'c'))
            QCOMPARE(int(tree.byName.value("p.n")->checkState()), expected);
    }

    // A row found from the component up agrees with the rows found from the
    // roots down, for shown, hidden and detached components.
    void indexOfAgreesWithIndex_data()
    {
        QTest::addColumn<bool>("virtualVisible");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");

        // Runs the same names under both settings. The suffix keeps the row names apart.
        for (const bool visible : { false, true }) {
            const QByteArray suffix = visible ? ", virtual shown" : "";
            QTest::newRow("root" + suffix) << visible << "a" << true;
            QTest::newRow("child" + suffix) << visible << "a.b" << true;
            QTest::newRow("second child" + suffix) << visible << "a.c" << true;
            QTest::newRow("grandchild" + suffix) << visible << "a.b.c" << true;
            // A hidden virtual component takes its children with it: a.v.w is not virtual itself,
            // yet it is only shown when a.v is.
            QTest::newRow("virtual child" + suffix) << visible << "a.v" << visible;
            QTest::newRow("below a virtual child" + suffix) << visible << "a.v.w" << visible;
            QTest::newRow("virtual root" + suffix) << visible << "r" << visible;
            QTest::newRow("below a virtual root" + suffix) << visible << "r.s" << visible;
            // Has no place in the tree, so it stays without an index under either setting.
            QTest::newRow("detached" + suffix) << visible << "d" << false;
        }
    }

    void indexOfAgreesWithIndex()
    {
        QFETCH(bool, virtualVisible);
        QFETCH(QString, name);
        QFETCH(bool, shown);

        const bool wasVisible = PackageManagerCore::virtualComponentsVisible();
        // Set before the model is filled, as it decides which components get a row. The setting is
        // static and so not tied to the core of this test.
        PackageManagerCore::setVirtualComponentsVisible(virtualVisible);
        Tree tree(BinaryMarker::Installer, { "a", "a.c", "a.b", "a.b.c", "a.v|v", "a.v.w", "r|v", "r.s" });
        ComponentModel *model = tree.model();
        // Constructed with the core but not passed to addToTree(), so the model has no way down to
        // it. The pointer owns it and is declared after tree, so it goes before the core does.
        std::unique_ptr<Component> detached(makeComponent(tree.core.get(), QStringLiteral("d")));
        Component *component = name == QLatin1String("d") ? detached.get() : tree.byName.value(name);
        QVERIFY(component);
        // Found up from the component before the index of every row exists,
        // then from that index: the same row either way.
        const QModelIndex found = model->indexOf(component);
        QCOMPARE(found.isValid(), shown);
        QCOMPARE(model->indexFromComponentName(component->treeName()), found);
        QCOMPARE(model->indexOf(component), found);
        // For a hidden or detached component the index is invalid, and there is no component to
        // lead back to.
        if (shown)
            QCOMPARE(model->componentFromIndex(found), component);
        PackageManagerCore::setVirtualComponentsVisible(wasVisible);
    }

    void unstableIsGrey()
    {
        Tree tree(BinaryMarker::Installer, { "a|u", "b" });
        ComponentModel *model = tree.model();
        const QModelIndex unstable = model->indexFromComponentName("a");
        QCOMPARE(model->data(unstable, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        // An invalid value leaves the colour to the view, so ordinary rows follow its palette.
        QVERIFY(!model->data(model->indexFromComponentName("b"), Qt::ForegroundRole).isValid());
    }

    void setCheckedStateFlags()
    {
        Tree tree(BinaryMarker::Installer, { "a|c", "b", "c", "c.d|c", "c.e" });
        ComponentModel *model = tree.model();
        // c is not listed although its child c.d is checked: checked() returns fully checked
        // components only, and c.e is unchecked.
        const QStringList defaults = { "a", "c.d" };
        QCOMPARE(checkedNames(model->checked()), defaults);
        QCOMPARE(model->checkedState(), ComponentModel::DefaultChecked);
        QSignalSpy spy(model, &ComponentModel::checkStateChanged);

        model->setCheckedState(ComponentModel::AllUnchecked);
        QVERIFY(model->checked().isEmpty());
        // Tested as a flag because states can combine, as AllUnchecked and DefaultChecked do for a
        // tree that starts out unchecked.
        QVERIFY(model->checkedState().testFlag(ComponentModel::AllUnchecked));

        model->setCheckedState(ComponentModel::AllChecked);
        // The parent c counts as well now that both of its children are checked.
        QCOMPARE(model->checked().size(), 5);
        QVERIFY(model->checkedState().testFlag(ComponentModel::AllChecked));

        // Leaves a mixed state first, so the return to the defaults has to check and uncheck: a
        // and c.d stay, while b, c and c.e end up unchecked.
        model->setData(model->indexFromComponentName("b"), Qt::Unchecked, Qt::CheckStateRole);
        model->setCheckedState(ComponentModel::DefaultChecked);
        QCOMPARE(checkedNames(model->checked()), defaults);
        QCOMPARE(spy.last().first().value<ComponentModel::ModelState>(),
                 ComponentModel::DefaultChecked);

        const int before = spy.count();
        // PartiallyChecked does not say which components to check, so none changes. The signal is
        // still sent once and carries the actual state, DefaultChecked, not the requested one.
        model->setCheckedState(ComponentModel::PartiallyChecked);
        QCOMPARE(checkedNames(model->checked()), defaults);
        QCOMPARE(spy.count(), before + 1);
        QCOMPARE(spy.last().first().value<ComponentModel::ModelState>(),
                 ComponentModel::DefaultChecked);
    }

    void columnsAndIndexes()
    {
        Tree tree(BinaryMarker::Installer, { "a", "a.b" });
        Component *a = tree.byName.value("a");
        // Version and install action are set before the model is filled; columns 3 and 1 read them
        // below.
        a->setData("2.0", ComponentModelHelper::RemoteDisplayVersionRole);
        a->setInstallAction(ComponentModelHelper::Uninstall);
        ComponentModel *model = tree.model();
        model->setHeaderData(0, Qt::Horizontal, "Component Name");

        const QModelIndex root = model->index(0, 0);
        QCOMPARE(model->data(model->index(0, 3), Qt::DisplayRole).toString(), "2.0");
        QCOMPARE(model->data(model->index(0, 3), Qt::ToolTipRole).toString(), "2.0");
        // Only column 0 carries the check box, so other columns return nothing for this role.
        QVERIFY(!model->data(model->index(0, 3), Qt::CheckStateRole).isValid());
        QCOMPARE(model->data(model->index(0, 1), Qt::ToolTipRole).toString(),
                 "Component is marked for uninstallation.");
        // The request is refused with false and the component stays as it was, although the row
        // belongs to a checkable component.
        QVERIFY(!model->setData(model->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(a->checkState(), Qt::Unchecked);

        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "Component Name");
        // Header text exists for valid columns in the horizontal direction under the default role.
        // The three checks each break one of these conditions.
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model->headerData(model->columnCount(), Qt::Horizontal).isValid());
        QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

        // Rows just outside either end give an invalid index rather than a wrong component.
        QVERIFY(!model->index(-1, 0).isValid());
        QVERIFY(!model->index(model->rowCount(), 0).isValid());
        QVERIFY(!model->parent(root).isValid());
        QCOMPARE(model->parent(model->index(0, 0, root)), root);
        QCOMPARE(model->componentFromIndex(model->indexFromComponentName("a.b")),
                 tree.byName.value("a.b"));
        QVERIFY(!model->indexFromComponentName("unknown").isValid());
    }

    void hiddenVirtualRootResetsTheModel()
    {
        Tree tree(BinaryMarker::Installer, { "a", "v|v" });
        ComponentModel *model = tree.model();
        // Only "a" has a row, as virtual components are hidden here.
        QCOMPARE(model->rowCount(), 1);

        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        tree.byName.value("v")->setValue("Virtual", "false");
        // The hidden root had no row whose data could change, so the model announces a reset, and
        // exactly one. A view would otherwise not learn of the second row.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model->rowCount(), 2);
    }

    void componentsSelectedInPackageManager_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("selected");

        QTest::newRow("default selection") << QStringList { "a|ic", "b" } << false;
        // b is forced but not installed, so there is work to do without a single click. It cannot
        // be checked by the user, so its check state alone would not show this.
        QTest::newRow("forced, uncheckable, not installed") << QStringList { "a|ic", "b|xf" }
                                                            << true;
        // The same component already installed asks for nothing, and the selection counts as
        // untouched.
        QTest::newRow("forced, uncheckable, installed") << QStringList { "a|ic", "b|xfi" }
                                                        << false;
    }

    void componentsSelectedInPackageManager()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, selected);

        Tree tree(BinaryMarker::PackageManager, lines);
        ComponentModel *model = tree.model();
        QCOMPARE(model->componentsSelected(), selected);
        // a is installed and checked, so unchecking it requests its removal. That is a change by
        // itself, whatever the row expected before.
        model->setData(model->indexFromComponentName("a"), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(model->componentsSelected());
    }
};

QTEST_MAIN(tst_ComponentModel)
#include "tst_componentmodel.moc"
