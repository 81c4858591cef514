/*
 * Builds small component trees and checks the exact warnings that ComponentChecker gives for them.
 * checkComponent_data describes each tree as text; checkComponent turns a row into a core with
 * component A, its children and further roots, then compares A's warnings with the row's list. The
 * same tree then goes through checkComponents, which ties the list check to the single one. A
 * second test covers input that leaves the checker nothing to work with: no component, or a
 * component without a core.
 */
#include "calculatorfixture.h"

#include "component.h"
#include "componentchecker.h"
#include "packagemanagercore.h"

#include <QtTest/QtTest>

using namespace Tavlo;
using ComponentFixture::makeComponent;
using ComponentFixture::makeCore;

namespace {

const QString scLeafDefault = QStringLiteral(
    "Component A specifies \"Default\" property while being not checkable. The \"Default\" "
    "property will get a \"false\" value.");

} // namespace

class tst_ComponentChecker : public QObject
{
    Q_OBJECT

private slots:
    void checkComponent_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QStringList>("values"); // key=value pairs of A
        QTest::addColumn<QStringList>("children"); // of A
        QTest::addColumn<QStringList>("others"); // roots beside A: name or name>child
        QTest::addColumn<QStringList>("warnings");

        const qint64 installer = BinaryMarker::Installer;
        const qint64 maintenance = BinaryMarker::Uninstaller;

        QTest::newRow("clean leaf") << installer << QStringList { "Default=false" }
                                    << QStringList() << QStringList() << QStringList();
        QTest::newRow("default on locked leaf") << installer
            << QStringList { "Default=TRUE", "Checkable=false" } << QStringList() << QStringList()
            << QStringList { scLeafDefault };
        // The same A as in the row above, which warns for an installer, gives an empty list under
        // the maintenance marker.
        QTest::newRow("default on locked leaf, maintenance") << maintenance
            << QStringList { "Default=TRUE", "Checkable=false" } << QStringList() << QStringList()
            << QStringList();
        // Unlike the locked leaf, these combinations are reported under the maintenance marker
        // too. The ForcedInstallation text has to come before the Default text, because the lists
        // are compared in order.
        QTest::newRow("forced automatic script default") << maintenance
            << QStringList { "AutoDependOn=X", "ForcedInstallation=true", "Default=script" }
            << QStringList() << QStringList { "X" }
            << QStringList {
                   "Component A specifies \"ForcedInstallation\" property together with "
                   "\"AutoDependOn\" list. This combination of states may not work properly.",
                   "Component A specifies script value for \"Default\" property together with "
                   "\"AutoDependOn\" list. This combination of states may not work properly." };
        QTest::newRow("parent with dependencies") << installer << QStringList { "Dependencies=X" }
            << QStringList { "A.child" } << QStringList { "X", "D|A" }
            << QStringList {
                   "Component A depends on other components while having child components. "
                   "This will not work properly.",
                   "Other components depend on component A which has child components. This "
                   "will not work properly." };
        QTest::newRow("parent with dependencies, maintenance") << maintenance
            << QStringList { "Dependencies=X" } << QStringList { "A.child" }
            << QStringList { "X" } << QStringList();
        // D asks for A:1.0 and A has Version 1.0, so D counts as depending on A. In the next row D
        // asks for A:2.0, which A does not meet, and the warning goes away.
        QTest::newRow("parent with a dependee whose version it meets") << installer
            << QStringList { "Version=1.0" } << QStringList { "A.child" } << QStringList { "D|A:1.0" }
            << QStringList {
                   "Other components depend on component A which has child components. This "
                   "will not work properly." };
        QTest::newRow("parent with a dependee whose version it misses") << installer
            << QStringList { "Version=1.0" } << QStringList { "A.child" } << QStringList { "D|A:2.0" }
            << QStringList();
        // Here the children of the targets matter, A itself has none. The name "missing" matches
        // no component and is passed over without a warning; P and Q are reported in the order of
        // the AutoDependOn list.
        QTest::newRow("automatic dependencies with children") << installer
            << QStringList { "AutoDependOn=P, missing, Q" } << QStringList()
            << QStringList { "P>P.child", "Q>Q.child" }
            << QStringList {
                   "Component A auto depends on component P which has children components. "
                   "This will not work properly.",
                   "Component A auto depends on component Q which has children components. "
                   "This will not work properly." };
        // Both reasons apply to one value and each gives its own warning, the one about the leaf
        // node first.
        QTest::newRow("script default on locked parent") << installer
            << QStringList { "Default=script", "Checkable=false" } << QStringList { "A.child" }
            << QStringList()
            << QStringList {
                   "Component A specifies script value for \"Default\" property while not being "
                   "a leaf node. The \"Default\" property will get a \"false\" value.",
                   "Component A specifies script value for \"Default\" property while being not "
                   "checkable. The \"Default\" property will get a \"false\" value." };
    }

    void checkComponent()
    {
        QFETCH(qint64, marker);
        QFETCH(QStringList, values);
        QFETCH(QStringList, children);
        QFETCH(QStringList, others);
        QFETCH(QStringList, warnings);

        auto core = makeCore(marker);
        QHash<QString, QString> valueHash;
        // Only the first equals sign splits, so a value may itself contain one: "Default=TRUE"
        // becomes the key Default with the value TRUE.
        for (const QString &pair : values)
            valueHash.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        Component *a = makeComponent(core.get(), QStringLiteral("A"), valueHash);
        for (const QString &child : children)
            a->appendComponent(makeComponent(core.get(), child));
        core->appendRootComponent(a);
        for (const QString &other : others) {
            // "D|A:1.0" gives the name D and the dependencies "A:1.0"; "P>P.child" gives the name
            // P and empty dependencies. An entry uses one form or the other: with both, the text
            // after the bar would also end up in the child's name below.
            const QString name = other.section(u'>', 0, 0).section(u'|', 0, 0);
            const QString dependencies = other.section(u'|', 1);
            Component *root = makeComponent(core.get(), name,
                                            { { QStringLiteral("Dependencies"), dependencies } });
            if (other.contains(u'>'))
                root->appendComponent(makeComponent(core.get(), other.section(u'>', 1)));
            core->appendRootComponent(root);
        }
        QCOMPARE(ComponentChecker::checkComponent(a), warnings);

        // The whole tree at once says what each component says alone.
        const QList<Component *> all = core->components(PackageManagerCore::All);
        QStringList each;
        for (Component *component : all)
            each += ComponentChecker::checkComponent(component);
        // The list check has to keep the order of its input and join the warnings as they come,
        // without sorting them or merging equal texts.
        QCOMPARE(ComponentChecker::checkComponents(all), each);
        QCOMPARE(ComponentChecker::checkComponents({ a }), warnings);
    }

    void nothingWithoutComponentOrCore()
    {
        QVERIFY(ComponentChecker::checkComponent(nullptr).isEmpty());
        Component orphan(nullptr);
        // These values earn a warning in the "default on locked leaf" row, so the empty result
        // here comes from the null core and not from a harmless component.
        orphan.setValue(QStringLiteral("Default"), QStringLiteral("true"));
        orphan.setCheckable(false);
        QVERIFY(ComponentChecker::checkComponent(&orphan).isEmpty());
    }
};

QTEST_MAIN(tst_ComponentChecker)

#include "tst_componentchecker.moc"
