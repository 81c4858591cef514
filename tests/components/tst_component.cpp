/*
 * Drives Component through its public interface with Qt Test: stored values, check states, the
 * child tree, loading from packages, unstable marking and size sums. A test builds its own core
 * with makeCore() and creates components on it, so tests share nothing but the static switches of
 * PackageManagerCore. A slot whose name ends in _data fills a table, and the slot with the
 * matching name then runs once for each row. The marker given to makeCore() selects installer,
 * updater, package manager or uninstaller behaviour, which several expectations depend on.
 */
#include "componentfixture.h"

#include "component.h"
#include "errors.h"
#include "localpackagehub.h"
#include "packagemanagercore.h"

#include <QtGui/QFont>
#include <QtTest/QtTest>

using namespace Tavlo;
using namespace ComponentFixture;

// Qt Test finds the tests through the meta-object, so a test must stay a private slot without
// arguments. cleanup() and the _data slots have special roles and are not run as tests themselves.
class tst_Component : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and after each data row, also when a check has failed.
    // QCOMPARE and QVERIFY return from the test on failure, so a reset written at the end of a
    // test would be skipped and the static switches would leak into the next one.
    void cleanup()
    {
        PackageManagerCore::setNoDefaultInstallation(false);
        PackageManagerCore::setNoForceInstallation(false);
        PackageManagerCore::setVirtualComponentsVisible(false);
    }

    void newComponentItem()
    {
        auto core = makeCore();
        Component component(core.get());
        // 49 is 32 + 16 + 1, so exactly three flag bits are set. Comparing the whole number makes
        // the test fail for an extra flag as well as for a lost one.
        QCOMPARE(int(component.flags()), 49);
        QCOMPARE(component.checkState(), Qt::Unchecked);
        QVERIFY(!component.isTristate());
        QVERIFY(!component.isExpandedByDefault());
        QCOMPARE(component.installAction(), ComponentModelHelper::Install);
        QVERIFY(component.isUninstalled());
        // Nothing has stored "Default" here, yet it reads as "false" and not as empty text.
        QCOMPARE(component.value(QStringLiteral("Default")), QStringLiteral("false"));
    }

    void noOpSetValueIsSilent()
    {
        auto core = makeCore();
        Component component(core.get());
        QSignalSpy spy(&component, &Component::valueChanged);

        // Storing an empty value under a key that does not exist counts as no change: no signal is
        // sent and no entry is created.
        component.setValue(QStringLiteral("Key"), QString());
        QCOMPARE(spy.count(), 0);
        // The fallback "d" comes back only because the key is still absent.
        QCOMPARE(component.value(QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!component.variables().contains(QStringLiteral("Key")));

        component.setValue(QStringLiteral("Key"), QStringLiteral("v"));
        // The second call stores the text that is already there, so just the first one is
        // signalled and the count stays at 1.
        component.setValue(QStringLiteral("Key"), QStringLiteral("v"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), (QList<QVariant> { QStringLiteral("Key"), QStringLiteral("v") }));
    }

    void valueReachesTheItemBeforeListeners_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected");
        QTest::newRow("display name") << QStringLiteral("DisplayName") << int(Qt::DisplayRole)
                                      << QStringLiteral("Tools");
        QTest::newRow("release date") << QStringLiteral("ReleaseDate")
                                      << int(ComponentModelHelper::ReleaseDateRole)
                                      << QStringLiteral("2026-01-02");
        // The tooltip role returns composed text, not the raw value, so this row expects the
        // stored date inside the html wrapper.
        QTest::newRow("description") << QStringLiteral("Description") << int(Qt::ToolTipRole)
                                     << QStringLiteral("<html><body>2026-01-02</body></html>");
    }

    void valueReachesTheItemBeforeListeners()
    {
        QFETCH(QString, key);
        QFETCH(int, role);
        QFETCH(QString, expected);
        // Must agree with the rows above: "Tools" for DisplayName and the date for the other two
        // keys. A new row with another value needs its own case here.
        const QString value = key == QLatin1String("DisplayName") ? QStringLiteral("Tools")
                                                                  : QStringLiteral("2026-01-02");
        auto core = makeCore();
        Component component(core.get());
        QStringList seen;
        // Sender and receiver live in the same thread, so the lambda runs inside setValue(). It
        // reads the item's data at that moment, which shows whether the item was updated before
        // the signal went out.
        connect(&component, &Component::valueChanged, &component,
                [&](const QString &changed) {
                    if (changed == key)
                        seen.append(component.data(role).toString());
                });
        component.setValue(key, value);
        // One entry means one signal for this key, and its content means that the listener already
        // saw the new data. Old data would give an empty string here.
        QCOMPARE(seen, QStringList { expected });
        QCOMPARE(component.data(role).toString(), expected);
    }

    void manyValuesKeepTheirKeys()
    {
        auto core = makeCore();
        Component component(core.get());
        QHash<QString, QString> expected;
        // Stores Key0 to Key39, each with its own index as text, so a value that ends up under the
        // wrong key is noticed.
        for (int i = 0; i < 40; ++i) {
            const QString key = QStringLiteral("Key%1").arg(i);
            component.setValue(key, QString::number(i));
            expected.insert(key, QString::number(i));
        }
        component.setValue(QStringLiteral("Key7"), QStringLiteral("seven"));
        expected.insert(QStringLiteral("Key7"), QStringLiteral("seven"));
        // Removes the first, a middle and the last key added, the places where moving entries
        // around could damage their neighbours.
        for (const int i : { 0, 20, 39 }) {
            QVERIFY(component.removeValue(QStringLiteral("Key%1").arg(i)));
            expected.remove(QStringLiteral("Key%1").arg(i));
        }
        // Removing a key that is already gone reports false. The key can still be stored again
        // afterwards, as the next step does with Key20.
        QVERIFY(!component.removeValue(QStringLiteral("Key20")));
        component.setValue(QStringLiteral("Key20"), QStringLiteral("back"));
        expected.insert(QStringLiteral("Key20"), QStringLiteral("back"));

        // Works on a copy, because take() below removes each expected entry from it. Of the 40
        // keys, three were removed and one came back, so 38 are taken and any other entry stays
        // behind for the last loop.
        QHash<QString, QString> stored = component.variables();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(stored.take(it.key()), it.value());
            QCOMPARE(component.value(it.key()), it.value());
        }
        // Beyond the keys set here, only what a new component holds.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QLatin1String("Key")), qPrintable(it.key()));
        QCOMPARE(component.value(QStringLiteral("Key0"), QStringLiteral("gone")), QStringLiteral("gone"));
    }

    void variablesReplacedWhenStored()
    {
        auto core = makeCore();
        core->setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/first"));
        Component component(core.get());
        // The placeholder is replaced when the value is stored, not when it is read. The path
        // therefore keeps /opt/first after TargetDir has changed, and a caller must set TargetDir
        // before storing values that use it.
        component.setValue(QStringLiteral("Path"), QStringLiteral("@TargetDir@/bin"));
        core->setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/second"));
        QCOMPARE(component.value(QStringLiteral("Path")), QStringLiteral("/opt/first/bin"));
    }

    void defaultValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<bool>("noDefaultInstallations");
        QTest::addColumn<bool>("isDefault");

        // Columns are the stored text, virtual, no default installations, and the expected result.
        // Only the word "true", in either case, makes a component default.
        QTest::newRow("true") << "true" << false << false << true;
        QTest::newRow("upper case") << "TRUE" << false << false << true;
        QTest::newRow("false") << "false" << false << false << false;
        QTest::newRow("other text") << "yes" << false << false << false;
        // Being virtual overrides a stored "true".
        QTest::newRow("virtual") << "true" << true << false << false;
        // "Script" asks a script for the answer. This component has loaded none, so the result is
        // false and not an error.
        QTest::newRow("script without method") << "Script" << false << false << false;
        QTest::newRow("no default installations") << "true" << false << true << false;
    }

    void defaultValue()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isVirtual);
        QFETCH(bool, noDefaultInstallations);
        QFETCH(bool, isDefault);

        // Set before the value is stored, because the switch changes what setValue() writes, as
        // the last check of this test shows. cleanup() turns it off again.
        PackageManagerCore::setNoDefaultInstallation(noDefaultInstallations);
        auto core = makeCore();
        Component component(core.get());
        component.setValue(QStringLiteral("Virtual"), isVirtual ? "true" : "false");
        component.setValue(QStringLiteral("Default"), stored);
        QCOMPARE(component.isDefault(), isDefault);
        // value() returns the evaluated result, not the stored text: "TRUE" reads as "true" and
        // "yes" as "false". The fallback "x" must never appear.
        QCOMPARE(component.value(QStringLiteral("Default"), QStringLiteral("x")),
                 isDefault ? QStringLiteral("true") : QStringLiteral("false"));
        // variables() gives the raw entry, so this shows that the "true" passed in was itself
        // stored as "false".
        if (noDefaultInstallations)
            QCOMPARE(component.variables().value(QStringLiteral("Default")), QStringLiteral("false"));
    }

    void flags_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");

        // Virtual and Essential ignore case, while Unstable has to be exactly "true". "1" is not
        // accepted as true.
        QTest::newRow("virtual TRUE") << "Virtual" << "TRUE" << true;
        QTest::newRow("virtual missing") << "Virtual" << "" << false;
        QTest::newRow("essential True") << "Essential" << "True" << true;
        QTest::newRow("essential 1") << "Essential" << "1" << false;
        QTest::newRow("unstable exact") << "Unstable" << "true" << true;
        QTest::newRow("unstable TRUE") << "Unstable" << "TRUE" << false;
    }

    void flags()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, expected);

        auto core = makeCore();
        Component component(core.get());
        component.setValue(key, stored);
        // Any key other than Virtual and Essential ends in isUnstable(), so a row with a new key
        // needs its own branch or it tests the wrong getter.
        const bool actual = key == QLatin1String("Virtual") ? component.isVirtual()
            : key == QLatin1String("Essential")             ? component.isEssential()
                                                            : component.isUnstable();
        QCOMPARE(actual, expected);
    }

    void forcedInstallation_data()
    {
        QTest::addColumn<bool>("fromPackage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("noForceInstallations");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("checkedAndLocked");

        // Loading from a package turns the text into lower case, so "TRUE" becomes "true" and the
        // component ends up both checked and locked.
        QTest::newRow("package TRUE") << true << "TRUE" << false << true << true;
        // With forced installation switched off, the package's request has no effect: the
        // component is neither forced, checked nor locked.
        QTest::newRow("package TRUE, no force") << true << "TRUE" << true << false << false;
        // setValue() keeps the text as given. forcedInstallation() ignores case and accepts
        // "True", but checking and locking the item needs exactly "true", so the two results
        // differ in this row.
        QTest::newRow("script True") << false << "True" << false << true << false;
        QTest::newRow("script true") << false << "true" << false << true << true;
    }

    void forcedInstallation()
    {
        QFETCH(bool, fromPackage);
        QFETCH(QString, text);
        QFETCH(bool, noForceInstallations);
        QFETCH(bool, forced);
        QFETCH(bool, checkedAndLocked);

        PackageManagerCore::setNoForceInstallation(noForceInstallations);
        auto core = makeCore();
        Component component(core.get());
        if (fromPackage) {
            MetadataRepository repository;
            const auto updates = repository.updates({ package(QStringLiteral("A"),
                QStringLiteral("<ForcedInstallation>%1</ForcedInstallation>").arg(text)) });
            // Guards front(), which is undefined on an empty container; QCOMPARE leaves the test
            // if the size is wrong. The cast gives both sides the same type, which QCOMPARE
            // requires.
            QCOMPARE(updates.size(), size_t(1));
            component.loadDataFromPackage(updates.front());
        } else {
            component.setValue(QStringLiteral("ForcedInstallation"), text);
        }
        QCOMPARE(component.forcedInstallation(), forced);
        QCOMPARE(component.checkState() == Qt::Checked, checkedAndLocked);
        // Locked means not checkable, so one column describes both the check state and the missing
        // ability to change it.
        QCOMPARE(component.isCheckable(), !checkedAndLocked);
    }

    // A record is read in one pass: each value it holds arrives, one it
    // lacks stays unset, and only known elements become values.
    void valuesFromPackage_data()
    {
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("set");

        QTest::newRow("first key") << QString() << "Name" << "A" << true;
        QTest::newRow("read before the script") << "<SortingPriority>7</SortingPriority>"
                                                << "SortingPriority" << "7" << true;
        QTest::newRow("read after the script") << "<Replaces>old</Replaces>"
                                               << "Replaces" << "old" << true;
        QTest::newRow("checksum") << "<ContentSha1>abc</ContentSha1>" << "ContentSha1" << "abc"
                                  << true;
        QTest::newRow("absent key") << QString() << "UpdateText" << QString() << false;
        QTest::newRow("unknown element") << "<Colour>blue</Colour>" << "Colour" << QString() << false;
        // A missing element is stored as "false", whereas the empty element two rows below leaves
        // the key unset.
        QTest::newRow("forced when absent") << QString() << "ForcedInstallation" << "false" << true;
        QTest::newRow("forced lower case") << "<ForcedInstallation>TRUE</ForcedInstallation>"
                                           << "ForcedInstallation" << "true" << true;
        QTest::newRow("forced empty") << "<ForcedInstallation></ForcedInstallation>"
                                      << "ForcedInstallation" << QString() << false;
        // Placeholders are replaced on loading too: the core of this test holds SdkVariant as
        // "Pro", so "in @SdkVariant@" becomes "in Pro".
        QTest::newRow("placeholder") << "<Description>in @SdkVariant@</Description>"
                                     << "Description" << "in Pro" << true;
        // A single at sign has no closing partner and stays in the text unchanged.
        QTest::newRow("lone at sign") << "<Description>ask @support</Description>"
                                      << "Description" << "ask @support" << true;
    }

    void valuesFromPackage()
    {
        QFETCH(QString, more);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(bool, set);

        auto core = makeCore(BinaryMarker::Installer,
                             { { QStringLiteral("SdkVariant"), QStringLiteral("Pro") } });
        Component component(core.get());
        MetadataRepository repository;
        const auto updates = repository.updates({ package(QStringLiteral("A"), more) });
        QCOMPARE(updates.size(), size_t(1));
        component.loadDataFromPackage(updates.front());
        // value() returns empty text for an unset key, so only contains() can tell an absent key
        // from one that holds an empty value.
        QCOMPARE(component.variables().contains(key), set);
        QCOMPARE(component.value(key), expected);
        // No row supplies a version, so it comes from the record that package() builds. Checking
        // it in each row shows that the extra element does not disturb the other values.
        QCOMPARE(component.value(QStringLiteral("Version")), QStringLiteral("1.0.0"));
    }

    void checkableInUpdater()
    {
        auto core = makeCore(BinaryMarker::Updater);
        Component component(core.get());
        // The updater ignores a stored "false", so the user can still choose each update.
        component.setValue(QStringLiteral("Checkable"), QStringLiteral("false"));
        QVERIFY(component.isCheckable());
    }

    void setCheckableWritesValueSilently()
    {
        auto core = makeCore();
        Component component(core.get());
        component.setCheckState(Qt::Checked);
        // Locking leaves the check state alone, unlike ForcedInstallation, which also checks the
        // item.
        component.setCheckable(false);
        // The spy starts after the first setCheckable(false), so the count of 0 belongs to the
        // repeated call alone.
        QSignalSpy spy(&component, &Component::valueChanged);
        component.setCheckable(false);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(component.variables().value(QStringLiteral("Checkable")), QStringLiteral("false"));
        QCOMPARE(component.checkState(), Qt::Checked);
        component.setCheckable(true);
        QCOMPARE(component.checkState(), Qt::Checked);
        QVERIFY(component.isCheckable());
    }

    void editRoleIsDisplayRole()
    {
        auto core = makeCore();
        Component component(core.get());
        // Both roles share one value. The test writes through each role and reads through the
        // other, so a one-way mapping would fail.
        component.setData(QStringLiteral("shown"), Qt::DisplayRole);
        QCOMPARE(component.data(Qt::EditRole).toString(), QStringLiteral("shown"));
        component.setData(QStringLiteral("edited"), Qt::EditRole);
        QCOMPARE(component.data(Qt::DisplayRole).toString(), QStringLiteral("edited"));
    }

    void installActionStreams()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << ComponentModelHelper::KeepUninstalled;
        }
        // QDataStream writes big-endian by default, so this is a 32-bit 3. Reordering the
        // enumerators or changing the width of the type alters the stream and breaks data written
        // earlier.
        QCOMPARE(bytes, QByteArray::fromHex("00000003"));
        QDataStream in(bytes);
        // Starts with a different action, so an operator that reads nothing cannot pass the check
        // below.
        ComponentModelHelper::InstallAction action = ComponentModelHelper::Install;
        in >> action;
        QCOMPARE(action, ComponentModelHelper::KeepUninstalled);
        // The registered name must include namespace and class, because lookups of a meta type by
        // name use the full text.
        QCOMPARE(QMetaType::fromType<ComponentModelHelper::InstallAction>().name(),
                 "Tavlo::ComponentModelHelper::InstallAction");
    }

    void treeName()
    {
        auto core = makeCore();
        Component component(core.get());
        // Adds the sources from weakest to strongest: Name is used when nothing else is set,
        // AutoTreeName wins over Name, and TreeName wins over both.
        component.setValue(QStringLiteral("Name"), QStringLiteral("a.b"));
        QCOMPARE(component.treeName(), QStringLiteral("a.b"));
        component.setValue(QStringLiteral("AutoTreeName"), QStringLiteral("auto.b"));
        QCOMPARE(component.treeName(), QStringLiteral("auto.b"));
        component.setValue(QStringLiteral("TreeName"), QStringLiteral("tree.b"));
        QCOMPARE(component.treeName(), QStringLiteral("tree.b"));
    }

    void installedVersionIsText()
    {
        auto core = makeCore(BinaryMarker::Uninstaller);
        Component component(core.get());
        LumoUpdater::LocalPackage local;
        local.name = QStringLiteral("A");
        local.version = QStringLiteral("1.0.0");
        // The list is joined with ", " for the Dependencies value, while localDependencies() gives
        // the separate names back.
        local.dependencies = QStringList { QStringLiteral("B"), QStringLiteral("C") };
        component.loadDataFromPackage(local);
        QVERIFY(component.isInstalled());
        // Without an argument any installed version counts. With one, the versions are compared as
        // text, so "1.0" does not match "1.0.0" although both could be read as the same number.
        QVERIFY(component.isInstalled(QStringLiteral("1.0.0")));
        QVERIFY(!component.isInstalled(QStringLiteral("1.0")));
        QCOMPARE(component.value(QStringLiteral("Dependencies")), QStringLiteral("B, C"));
        QCOMPARE(component.localDependencies(), (QStringList { "B", "C" }));
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("priorityA");
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<QString>("priorityB");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");

        // Both directions have their own column because equal items must give false twice. Here 10
        // beats "abc", which counts as 0, although the name "z" would sort last.
        QTest::newRow("higher priority") << "10" << "z" << "abc" << "a" << true << false;
        // "abc" and the empty text both count as 0, so the names decide and "a" comes first.
        QTest::newRow("text counts as 0") << "abc" << "a" << "" << "b" << true << false;
        // Names are compared with regard to case: "B" has a lower character code than "a", so Beta
        // precedes alpha.
        QTest::newRow("upper case first") << "5" << "Beta" << "5" << "alpha" << true << false;
        // Neither goes before the other. Sorting algorithms need this strict ordering, and a
        // comparison that returned true for equal items would break them.
        QTest::newRow("equal") << "1" << "same" << "1" << "same" << false << false;
        // 99999999999 does not fit into a 32-bit int and counts as 0. The priorities then tie, and
        // the name "a" puts the second component first.
        QTest::newRow("out of range") << "99999999999" << "b" << "0" << "a" << false << true;
    }

    void sorting()
    {
        QFETCH(QString, priorityA);
        QFETCH(QString, nameA);
        QFETCH(QString, priorityB);
        QFETCH(QString, nameB);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);

        auto core = makeCore();
        Component a(core.get());
        Component b(core.get());
        a.setValue(QStringLiteral("SortingPriority"), priorityA);
        a.setValue(QStringLiteral("DisplayName"), nameA);
        b.setValue(QStringLiteral("SortingPriority"), priorityB);
        b.setValue(QStringLiteral("DisplayName"), nameB);
        const Component::SortingPriorityGreaterThan greater;
        QCOMPARE(greater(&a, &b), aFirst);
        QCOMPARE(greater(&b, &a), bFirst);
    }

    void childrenOrderAndVirtualTail()
    {
        auto core = makeCore();
        Component root(core.get());
        Component *virtualChild = makeComponent(core.get(), "v", { { "Virtual", "true" } });
        root.appendComponent(virtualChild);
        // A hidden virtual child is nothing the user can check, so it does not make the parent
        // tristate. The visible children added below do.
        QVERIFY(!root.isTristate());

        Component *c = makeComponent(core.get(), "c", { { "SortingPriority", "1" } });
        Component *b = makeComponent(core.get(), "b", { { "SortingPriority", "5" } });
        Component *a = makeComponent(core.get(), "a", { { "SortingPriority", "5" } });
        // Appends in the reverse of the expected order. The parent sorts by priority, and a and b,
        // which tie at 5, by name, giving a, b, c.
        for (Component *child : { c, b, a })
            root.appendComponent(child);
        QVERIFY(root.isTristate());

        // Four children are attached, but the virtual one is hidden and not counted. The valid
        // indexes are 0 to 2, and an index outside them gives null.
        QCOMPARE(root.childCount(), 3);
        QCOMPARE(root.childItems(), (QList<Component *> { a, b, c }));
        QCOMPARE(root.childAt(-1), nullptr);
        QCOMPARE(root.childAt(3), nullptr);
        // The switch takes effect at once on existing trees; the virtual child appears behind the
        // others at index 3.
        PackageManagerCore::setVirtualComponentsVisible(true);
        QCOMPARE(root.childCount(), 4);
        QCOMPARE(root.childAt(3), virtualChild);

        // Turning a child virtual moves it behind the others at once.
        QSignalSpy spy(b, &Component::virtualStateChanged);
        b->setValue(QStringLiteral("Virtual"), QStringLiteral("true"));
        QCOMPARE(spy.count(), 1);
        // Virtual children are not sorted by priority among themselves: b has 5 and virtualChild
        // has none, yet b lands last, after the one that was virtual before it.
        QCOMPARE(root.childItems(), (QList<Component *> { a, c, virtualChild, b }));
        PackageManagerCore::setVirtualComponentsVisible(false);
        QCOMPARE(root.childItems(), (QList<Component *> { a, c }));
        QCOMPARE(b->data(Qt::FontRole).value<QFont>(), PackageManagerCore::virtualComponentsFont());
    }

    void descendantsAndRemoval()
    {
        auto core = makeCore();
        Component root(core.get());
        Component *a = makeComponent(core.get(), "A", { { "SortingPriority", "2" } });
        Component *b = makeComponent(core.get(), "B", { { "SortingPriority", "1" } });
        Component *a1 = makeComponent(core.get(), "A1");
        root.appendComponent(a);
        root.appendComponent(b);
        a->appendComponent(a1);
        // Goes level by level: both children first, then the grandchild. Going down each branch
        // first would give a, a1, b.
        QCOMPARE(root.descendantComponents(), (QList<Component *> { a, b, a1 }));

        root.removeComponent(a1); // not its child
        QCOMPARE(a1->parentComponent(), a);
        // Removing only detaches the component and clears its parent. It is not deleted, so the
        // test has to delete b itself.
        root.removeComponent(b);
        QCOMPARE(b->parentComponent(), nullptr);
        QCOMPARE(root.descendantComponents(), (QList<Component *> { a, a1 }));
        delete b;
        // Deleting a child unlinks it from its parent.
        delete a1;
        QVERIFY(a->descendantComponents().isEmpty());
    }

    void noChildrenInUpdater()
    {
        auto core = makeCore(BinaryMarker::Updater);
        Component parent(core.get());
        Component child(core.get());
        try {
            // The exception must come before anything is linked. The checks after the catch block
            // confirm that neither side was changed: the child has no parent and the parent has no
            // child.
            parent.appendComponent(&child);
            QFAIL("appendComponent did not throw");
        } catch (const Error &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Components cannot have children in updater mode."));
        }
        QCOMPARE(child.parentComponent(), nullptr);
        QCOMPARE(parent.childCount(), 0);
    }

    void dependencyLists()
    {
        auto core = makeCore();
        Component component(core.get());
        // The first entry is stored without a leading separator.
        component.addDependency(QStringLiteral("B"));
        QCOMPARE(component.value(QStringLiteral("Dependencies")), QStringLiteral("B"));
        component.setValue(QStringLiteral("Dependencies"), QStringLiteral("A,,B"));
        // Appends ", C" to the raw text and leaves the empty entry in it. dependencies() drops
        // empty entries when it splits the text, so "A,,B, C" yields three names.
        component.addDependency(QStringLiteral("C"));
        QCOMPARE(component.value(QStringLiteral("Dependencies")), QStringLiteral("A,,B, C"));
        QCOMPARE(component.dependencies(), (QStringList { "A", "B", "C" }));
        component.addAutoDependOn(QStringLiteral("X"));
        QCOMPARE(component.autoDependencies(), QStringList { "X" });
    }

    void autoDependOn_data()
    {
        QTest::addColumn<QString>("autoDependOn");
        QTest::addColumn<QStringList>("toInstall");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("expected");

        // An empty list never triggers, otherwise each component without this value would be
        // selected automatically.
        QTest::newRow("none") << "" << QStringList { "A" } << QStringList() << false;
        QTest::newRow("all to install") << "A, B" << QStringList { "A", "B" } << QStringList()
                                        << true;
        // Each listed name has to be in one of the two sets, not all in the same one: A is about
        // to be installed and B is installed already.
        QTest::newRow("one installed") << "A, B" << QStringList { "A" } << QStringList { "B" }
                                       << true;
        QTest::newRow("one missing") << "A, B" << QStringList { "A" } << QStringList() << false;
        QTest::newRow("case matters") << "a" << QStringList { "A" } << QStringList() << false;
    }

    void autoDependOn()
    {
        QFETCH(QString, autoDependOn);
        QFETCH(QStringList, toInstall);
        QFETCH(QStringList, installed);
        QFETCH(bool, expected);

        auto core = makeCore();
        Component component(core.get());
        component.setValue(QStringLiteral("AutoDependOn"), autoDependOn);
        QCOMPARE(component.isAutoDependOn(QSet<QString>(toInstall.cbegin(), toInstall.cend()),
                                          QSet<QString>(installed.cbegin(), installed.cend())),
                 expected);
    }

    void autoDependOnAfterEssentialUpdate()
    {
        auto core = makeCore(BinaryMarker::PackageManager);
        core->setFoundEssentialUpdate(true);
        Component *a = makeComponent(core.get(), "A");
        Component *c = makeComponent(core.get(), "C", { { "AutoDependOn", "A" } });
        // c knows A only by name, so A has to be in the core's tree for its Essential value to be
        // found.
        core->appendRootComponent(a);
        core->appendRootComponent(c);
        // Installed packages do not count then, and A must be essential.
        QVERIFY(!c->isAutoDependOn({}, { "A" }));
        QVERIFY(!c->isAutoDependOn({ "A" }, {}));
        a->setValue(QStringLiteral("Essential"), QStringLiteral("TRUE"));
        QVERIFY(c->isAutoDependOn({ "A" }, {}));
    }

    void selection()
    {
        auto core = makeCore(BinaryMarker::PackageManager);
        Component component(core.get());
        // A partly checked component counts as selected, just like a fully checked one.
        component.setCheckState(Qt::PartiallyChecked);
        QVERIFY(component.isSelected());
        QVERIFY(component.isSelectedForInstallation());
        component.setInstalled();
        // Installed and unchecked together mean a request to uninstall.
        component.setCheckState(Qt::Unchecked);
        QVERIFY(component.uninstallationRequested());
        QVERIFY(component.componentChangeRequested());

        component.setUpdateAvailable(true);
        component.setCheckState(Qt::Checked);
        QVERIFY(component.updateRequested());
        QCOMPARE(component.currentDependencies(), component.dependencies());
        // Being unstable overrides the update set above: it is no longer requested nor reported as
        // available, although the component is still checked.
        component.setValue(QStringLiteral("Unstable"), QStringLiteral("true"));
        QVERIFY(!component.updateRequested());
        QVERIFY(!component.isUpdateAvailable());

        auto updater = makeCore(BinaryMarker::Updater);
        Component updaterComponent(updater.get());
        updaterComponent.setInstalled();
        // An updater does not uninstall, so an installed component that is unchecked there is
        // merely not updated.
        QVERIFY(!updaterComponent.uninstallationRequested());
    }

    void tooltip_data()
    {
        // The column type must match the type passed to QFETCH exactly, which is why the rows cast
        // the marker to qint64.
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("updateText");
        QTest::addColumn<QString>("tooltip");

        // The quoted target becomes both the address and the visible text of the link.
        QTest::newRow("external link") << qint64(BinaryMarker::Installer)
            << "Read {external-link}='docs/readme.html'" << ""
            << "<html><body>Read <a href=\"docs/readme.html\">docs/readme.html</a></body></html>";
        // In the updater the update text is appended after two line breaks, and the html wrapper
        // is left out.
        QTest::newRow("updater with text") << qint64(BinaryMarker::Updater) << "Desc" << "Fixes"
            << "Desc<br><br>Update Info: Fixes";
        QTest::newRow("installer ignores update text") << qint64(BinaryMarker::Installer)
            << "Desc" << "Fixes" << "<html><body>Desc</body></html>";
    }

    void tooltip()
    {
        QFETCH(qint64, marker);
        QFETCH(QString, description);
        QFETCH(QString, updateText);
        QFETCH(QString, tooltip);

        auto core = makeCore(marker);
        Component component(core.get());
        component.setValue(QStringLiteral("UpdateText"), updateText);
        component.setValue(QStringLiteral("Description"), description);
        QCOMPARE(component.data(Qt::ToolTipRole).toString(), tooltip);
    }

    void unstablePropagation()
    {
        auto core = makeCore();
        Component *a = makeComponent(core.get(), "A");
        Component *aChild = makeComponent(core.get(), "A.child");
        a->appendComponent(aChild);
        Component *b = makeComponent(core.get(), "B", { { "Dependencies", "A" } });
        Component *bChild = makeComponent(core.get(), "B.child");
        b->appendComponent(bChild);
        Component *c = makeComponent(core.get(), "C", { { "Dependencies", "B" } });
        // C depends on B, and B depends on A. The roots start checked and default, so the later
        // checks show a real change for A and B.
        for (Component *root : { a, b, c }) {
            root->setCheckState(Qt::Checked);
            root->setValue(QStringLiteral("Default"), QStringLiteral("true"));
            core->appendRootComponent(root);
        }

        QSignalSpy spy(core.get(), &PackageManagerCore::unstableComponentFound);
        a->setUnstable(Component::ShaMismatch, QStringLiteral("checksum differs"));

        // The order is fixed: A itself, then its dependent B, which reports its own child before
        // returning, and last the child of A.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0), (QList<QVariant> { "ShaMismatch", "checksum differs", "A" }));
        QCOMPARE(spy.at(1), (QList<QVariant> { "DepencyToUnstable",
                                               "Dependent on unstable component", "B" }));
        QCOMPARE(spy.at(2), (QList<QVariant> { "DescendantOfUnstable",
                                               "Descendant of unstable component", "B.child" }));
        QCOMPARE(spy.at(3), (QList<QVariant> { "DescendantOfUnstable",
                                               "Descendant of unstable component", "A.child" }));
        for (Component *marked : { a, aChild, b, bChild }) {
            QVERIFY(marked->isUnstable());
            QCOMPARE(marked->checkState(), Qt::Unchecked);
            QVERIFY(!marked->isDefault());
        }
        // Marking stops after one dependency step. C depends on B, which became unstable only
        // through A, so C stays checked.
        QVERIFY(!c->isUnstable());
        QCOMPARE(c->checkState(), Qt::Checked);
        QVERIFY(a->data(Qt::ToolTipRole).toString().endsWith(
            QLatin1String("<br>There was an error loading the selected component. "
                          "This component cannot be installed.")));
    }

    void unstableInstalledKeepsCheckStateInPackageManager()
    {
        auto core = makeCore(BinaryMarker::PackageManager);
        Component component(core.get());
        component.setInstalled();
        component.setCheckState(Qt::Checked);
        // Outside the package manager an unstable component is unchecked. Here it is already
        // installed, and unchecking it would request its removal, so only Default is set to
        // "false".
        component.markComponentUnstable(Component::ShaMismatch, QString());
        QCOMPARE(component.checkState(), Qt::Checked);
        QCOMPARE(component.variables().value(QStringLiteral("Default")), QStringLiteral("false"));
    }

    void sizes()
    {
        auto core = makeCore();
        Component parent(core.get());
        parent.setValue(QStringLiteral("UncompressedSize"), QStringLiteral("100"));
        parent.setInstallAction(ComponentModelHelper::Uninstall);
        // A component being uninstalled adds nothing, so its own 100 is ignored. The sum is stored
        // as "0", but the size role stays invalid and no size is shown.
        QCOMPARE(parent.updateUncompressedSize(), quint64(0));
        QCOMPARE(parent.value(QStringLiteral("UncompressedSizeSum")), QStringLiteral("0"));
        QVERIFY(!parent.data(ComponentModelHelper::UncompressedSizeRole).isValid());

        parent.setValue(QStringLiteral("UncompressedSize"), QStringLiteral("0"));
        parent.setInstallAction(ComponentModelHelper::KeepInstalled);
        parent.updateUncompressedSize();
        // A kept component with size 0 does have a valid size text, unlike the one being
        // uninstalled above.
        QCOMPARE(parent.data(ComponentModelHelper::UncompressedSizeRole).toString(),
                 QStringLiteral("0.00 bytes"));

        Component *child = makeComponent(core.get(), "child", { { "UncompressedSize", "2048" },
                                                                { "Virtual", "true" } });
        parent.appendComponent(child);
        // The parent has 0 and the child 2048. The hidden virtual child is counted too, because it
        // takes up space all the same; 2048 / 1024 gives "2.00 KB".
        QCOMPARE(parent.updateUncompressedSize(), quint64(2048));
        QCOMPARE(parent.data(ComponentModelHelper::UncompressedSizeRole).toString(),
                 QStringLiteral("2.00 KB"));
        QCOMPARE(parent.uncompressedSize(ComponentModelHelper::Install), qint64(2048));
    }

    void packageLoader()
    {
        auto core = makeCore();
        MetadataRepository repository;
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<Default>TRUE</Default><Dependencies>B, C</Dependencies>"
                           "<TreeName moveChildren=\"true\">tree.a</TreeName>"
                           "<SortingPriority>7</SortingPriority>"
                           "<UserInterfaces></UserInterfaces>"
                           "<Operations><Operation name=\"Copy\"><Argument>x</Argument>"
                           "</Operation></Operations>")) });
        QCOMPARE(updates.size(), size_t(1));
        Component component(core.get());
        component.loadDataFromPackage(updates.front());
        QCOMPARE(component.name(), QStringLiteral("A"));
        QVERIFY(component.isDefault());
        QCOMPARE(component.dependencies(), (QStringList { "B", "C" }));
        QCOMPARE(component.treeName(), QStringLiteral("tree.a"));
        // This comes from the moveChildren attribute of the element, while treeName() comes from
        // its text.
        QVERIFY(component.treeNameMoveChildren());
        QCOMPARE(component.localTempPath(), repository.path());
        QCOMPARE(component.data(Qt::DisplayRole).toString(), QStringLiteral("A"));
        // An empty UserInterfaces element must give an empty list, not one entry with an empty
        // name.
        QVERIFY(component.userInterfaces().isEmpty());
    }

    void packageViewerStopsAfterTreeName()
    {
        auto core = makeCore(BinaryMarker::Installer);
        // Has to be set before the package is loaded, as it cuts the loading short: neither the
        // local path nor the licenses are taken over, so the license file named in the record is
        // not needed.
        core->setPackageViewer();
        MetadataRepository repository;
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<Licenses><License name=\"L\" file=\"missing.txt\"/></Licenses>")) });
        Component component(core.get());
        component.loadDataFromPackage(updates.front());
        QVERIFY(component.localTempPath().isEmpty());
        QVERIFY(component.licenses().isEmpty());
    }
};

// Creates the application object before the tests run; the font check needs a GUI application. The
// moc file has to be included below because the class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_MAIN(tst_Component)

#include "tst_component.moc"
