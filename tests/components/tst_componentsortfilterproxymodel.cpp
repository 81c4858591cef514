/*
 * Checks how a recursive filter that ignores case decides which components stay visible and which
 * count as matches in their own right. Tree builds a core and its components from short text lines
 * and resets the core's default model with them, and render() turns the filtered model back into
 * one line of text. filtering() examines the core's own proxy as a whole, while acceptType() asks
 * a separate proxy about single source rows and the reason for each answer.
 */
#include "componentfixture.h"

#include "component.h"
#include "componentmodel.h"
#include "componentsortfilterproxymodel.h"
#include "packagemanagercore.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

using namespace Tavlo;
using ComponentFixture::makeComponent;
using ComponentFixture::makeCore;

namespace {

// The selection page's tree: "tree name|display name" lines, a dotted name
// below the line of its prefix.
struct Tree
{
    // Member initializers run before the constructor body, so the core exists by the time
    // components are made for it.
    std::unique_ptr<PackageManagerCore> core = makeCore();
    QList<Component *> roots;

    explicit Tree(const QStringList &lines)
    {
        // Shared by all lines, so that "sdk.tools" can be placed below the "sdk" of an earlier
        // line.
        QHash<QString, Component *> byName;
        for (const QString &line : lines) {
            // "sdk.tools|Tools" splits into the name "sdk.tools" and the display name "Tools". The
            // second part runs to the end of the line, so a display name may itself contain a bar.
            const QString name = line.section(u'|', 0, 0);
            Component *component = makeComponent(core.get(), name,
                                                 { { "DisplayName", line.section(u'|', 1) } });
            ComponentFixture::addToTree(core.get(), byName, roots, component);
        }
        // Done once after the loop, so the model is handed the finished tree.
        core->defaultComponentModel()->reset(roots);
    }
};

// The visible rows as "Name[Child, Child]".
QString render(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    // Calls itself for rows with children and puts their text in brackets; a leaf stays bare. A
    // model without rows gives an empty string, which is what the row "nothing matches" expects.
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QString text = index.data().toString();
        if (model->rowCount(index) > 0)
            text += u'[' + render(model, index) + u']';
        rows.append(text);
    }
    return rows.join(QLatin1String(", "));
}

// Tools stands before Kit here, yet the expected texts show Kit first, while SDK and Docs keep the
// order given.
const QStringList sdkTree = { "sdk|SDK", "sdk.tools|Tools", "sdk.tools.extra|Extras",
                              "sdk.kit|Kit", "docs|Docs", "docs.guide|Guide",
                              "docs.tour|Tour" };

} // namespace

class tst_ComponentSortFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void filtering_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QStringList>("directlyAccepted");

        QTest::newRow("a member keeps its group and its own members")
            << sdkTree << "tools" << "SDK[Tools[Extras]]" << QStringList { "Tools" };
        // Both Kit and Kit tools match "kit", but a matching group is not listed as directly
        // accepted when a member below it matches too.
        QTest::newRow("group and member both match")
            << QStringList { "kit|Kit", "kit.tools|Kit tools", "kit.other|Other" } << "kit"
            << "Kit[Kit tools, Other]" << QStringList { "Kit tools" };
        QTest::newRow("only the group matches")
            << sdkTree << "docs" << "Docs[Guide, Tour]" << QStringList { "Docs" };
        QTest::newRow("case does not matter")
            << sdkTree << "GUIDE" << "Docs[Guide]" << QStringList { "Guide" };
        // The letter occurs in Kit, Tools, Extras and Tour. Tools is left out of the direct
        // matches because Extras below it matches.
        QTest::newRow("matches in two branches")
            << sdkTree << "t" << "SDK[Kit, Tools[Extras]], Docs[Tour]"
            << QStringList { "Kit", "Extras", "Tour" };
        QTest::newRow("nothing matches") << sdkTree << "zzz" << "" << QStringList();
        // An empty pattern matches every row, so only the rows without children remain as direct
        // matches.
        QTest::newRow("empty filter")
            << sdkTree << "" << "SDK[Kit, Tools[Extras]], Docs[Guide, Tour]"
            << QStringList { "Kit", "Extras", "Guide", "Tour" };
    }

    void filtering()
    {
        QFETCH(QStringList, tree);
        QFETCH(QString, filter);
        QFETCH(QString, visible);
        QFETCH(QStringList, directlyAccepted);

        Tree components(tree);
        ComponentSortFilterProxyModel *proxy = components.core->componentSortFilterProxyModel();
        QCOMPARE(components.core->componentSortFilterProxyModel(), proxy);
        QVERIFY(proxy->isRecursiveFilteringEnabled());
        QCOMPARE(proxy->filterCaseSensitivity(), Qt::CaseInsensitive);

        // Created before the source model is set, so it also watches the reset and the filter
        // change that follow.
        QAbstractItemModelTester tester(proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy->setSourceModel(components.core->defaultComponentModel());
        proxy->setFilterRegularExpression(filter);

        QCOMPARE(render(proxy), visible);
        QStringList accepted;
        for (const QModelIndex &index : proxy->directlyAcceptedIndexes()) {
            // The indexes belong to the proxy and not to the source model, so they can be used
            // directly on the filtered view.
            QCOMPARE(index.model(), proxy);
            QCOMPARE(index.column(), 0);
            accepted.append(index.data().toString());
        }
        QCOMPARE(accepted, directlyAccepted);
        // Detached while the core still exists, so the proxy holds no source model when the core
        // is torn down.
        proxy->setSourceModel(nullptr);
    }

    void acceptType_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("row"); // a tree name of the source model
        // Stored as int, so the enum need not be registered as a metatype for the test data.
        QTest::addColumn<int>("type");

        QTest::newRow("itself") << "tools" << "sdk.tools"
                                << int(ComponentSortFilterProxyModel::AcceptedDirectly);
        QTest::newRow("parent") << "tools" << "sdk.tools.extra"
                                << int(ComponentSortFilterProxyModel::AcceptedByAncestor);
        QTest::newRow("grandparent") << "sdk" << "sdk.tools.extra"
                                     << int(ComponentSortFilterProxyModel::AcceptedByAncestor);
        // A descendant that matches keeps the row visible, yet the test
        // itself does not accept it.
        QTest::newRow("child only") << "extras" << "sdk.tools"
                                    << int(ComponentSortFilterProxyModel::NotAccepted);
        QTest::newRow("sibling") << "kit" << "sdk.tools"
                                 << int(ComponentSortFilterProxyModel::NotAccepted);
    }

    void acceptType()
    {
        QFETCH(QString, filter);
        QFETCH(QString, row);
        QFETCH(int, type);

        Tree components(sdkTree);
        ComponentModel *model = components.core->defaultComponentModel();
        // A fresh proxy has neither setting, so recursion and case handling are set here;
        // filtering() checks that the core's proxy comes with both.
        ComponentSortFilterProxyModel proxy;
        proxy.setRecursiveFilteringEnabled(true);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(model);
        proxy.setFilterRegularExpression(filter);

        const QModelIndex index = model->indexFromComponentName(row);
        QVERIFY(index.isValid());
        auto accepted = ComponentSortFilterProxyModel::NotAccepted;
        // The return value has to agree with the reason: true for a direct match and for one
        // through an ancestor, false for NotAccepted.
        QCOMPARE(proxy.acceptsRow(index.row(), index.parent(), &accepted),
                 type != ComponentSortFilterProxyModel::NotAccepted);
        QCOMPARE(int(accepted), type);

        // Without recursive filtering no ancestor counts.
        proxy.setRecursiveFilteringEnabled(false);
        // The variable still holds the first answer, so this also checks that a refusal overwrites
        // it. The row "parent" goes from AcceptedByAncestor to NotAccepted, while "itself" stays
        // AcceptedDirectly.
        proxy.acceptsRow(index.row(), index.parent(), &accepted);
        QCOMPARE(int(accepted), type == ComponentSortFilterProxyModel::AcceptedDirectly
                     ? type : int(ComponentSortFilterProxyModel::NotAccepted));
    }
};

QTEST_MAIN(tst_ComponentSortFilterProxyModel)
#include "tst_componentsortfilterproxymodel.moc"
