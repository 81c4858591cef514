#include "autprocess.h"
#include "eventnotifydelegate.h"
#include "guiobjectclass.h"
#include "hook.h"
#include "ipc.h"
#include "multipropertyobjectquery.h"
#include "nullmessagechannel.h"
#include "objectnamecache.h"
#include "testclasses.h"

#include <QtTest>

#include <map>

using namespace Wexel;
using namespace TestModel;

namespace {
// A GUI object with properties, neighbours and an identity.
class FakeItem : public GUIObject, public PropertyInterface, public NeighbourhoodInterface, public IdentityInterface
{
public:
    FakeItem(const char *type, std::map<std::string, std::string> properties)
        : m_type(type), m_properties(std::move(properties)) {}

    const char *type() const override { return m_type.c_str(); }
    GUIObjectInterface *getInterface(int id) override
    {
        switch (id) {
        case PropertyInterface::Id:
            return static_cast<PropertyInterface *>(this);
        case NeighbourhoodInterface::Id:
            return static_cast<NeighbourhoodInterface *>(this);
        case IdentityInterface::Id:
            return static_cast<IdentityInterface *>(this);
        }
        return nullptr;
    }
    std::list<Property> properties() const override
    {
        std::list<Property> list;
        for (const auto &entry : m_properties)
            list.push_back(Property{0, entry.first});
        return list;
    }
    IString property(const std::string &name) const override
    {
        ++reads;
        const auto it = m_properties.find(name);
        return IString::fromUtf8(it == m_properties.end() ? "" : it->second.c_str());
    }
    GUIObjectPtr getContainerObject() override { return GUIObjectPtr(); }
    GUIObjectPtr getLeftObject() override { return left; }
    GUIObjectPtr getAboveObject() override { return above; }
    bool sameObjectAs(GUIObjectPtr other) const override { return other.object() == this; }

    GUIObjectPtr left;
    GUIObjectPtr above;
    mutable int reads = 0;

private:
    std::string m_type;
    std::map<std::string, std::string> m_properties;
};

GUIObjectPtr item(const char *type, std::map<std::string, std::string> properties = {})
{
    return GUIObjectPtr(new FakeItem(type, std::move(properties)));
}

FakeItem *fake(const GUIObjectPtr &object)
{
    return static_cast<FakeItem *>(object.object());
}

QStringList unmatched(const MultiPropertyObjectQuery &query)
{
    QStringList list;
    for (const IString &key : query.unmatchedProperties())
        list << QString::fromUtf8(key.utf8());
    return list;
}

QString text(const IString &s)
{
    return QString::fromUtf8(s.utf8());
}

// Top-level objects of GUI items, by name.
class ItemTopLevel : public ObjectHierarchyDelegate
{
public:
    ItemTopLevel() : ObjectHierarchyDelegate(QStringLiteral("Wexel::ToplevelQt")) {}
    int numChildren(SharedPtr<Object>) override { return 0; }
    SharedPtr<Object> child(SharedPtr<Object>, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override
    {
        if (object || !items.count(name))
            return SharedPtr<Object>();
        return SharedPtr<Object>(new Object(items.at(name).object(), cls, ObjectAttribute::Pointer()));
    }
    QString name(SharedPtr<Object>) override { return QString(); }
    QString qualifiedName(SharedPtr<Object>) override { return QString(); }
    int wrapperType() override { return 7; }

    std::map<QString, GUIObjectPtr> items;
    const Class *cls = nullptr;
};

class SilentRecorder : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &) override {}
};
}

class tst_ObjectQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testOrder_data();
    void testOrder();
    void occurrence_data();
    void occurrence();
    void bestUnmatched();
    void nothingCollectedWhileRecordingOrPicking_data();
    void nothingCollectedWhileRecordingOrPicking();
    void propertyValues_data();
    void propertyValues();
    void queryInterface();
    void relations();
    void nameCache();

private:
    ItemTopLevel *m_tops = nullptr;
};

void tst_ObjectQuery::initTestCase()
{
    m_tops = new ItemTopLevel;
    m_tops->cls = new TestClass("QueryItem");
}

void tst_ObjectQuery::testOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("neighbours last, occurrence left out")
        << "{aboveObject=':a' occurrence='2' text='x' type='T' window=':w'}"
        << QStringList{"type", "text", "window", "aboveObject"};
    QTest::newRow("every type first, scope left out")
        << "{Type='a' container=':c' leftObject=':l' parentObject=':p' type='b' x='1'}"
        << QStringList{"type", "Type", "x", "leftObject"};
}

void tst_ObjectQuery::testOrder()
{
    QFETCH(QString, name);
    QFETCH(QStringList, order);
    QCOMPARE(MultiPropertyObjectQuery(ObjectName(name), true).testOrder(), order);
}

void tst_ObjectQuery::occurrence_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("count");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("unmatched");

    // Candidates: A/x, B/x, A/x, A/y.
    QTest::newRow("second full match") << "{type='A' text='x' occurrence='2'}" << true
                                       << QList<bool>{false, false, true, false} << QStringList{"occurrence"};
    QTest::newRow("later matches too") << "{type='A' text='x'}" << true << QList<bool>{true, false, true, false}
                                       << QStringList{"type"};
    QTest::newRow("not counted") << "{type='A' text='x' occurrence='2'}" << false
                                 << QList<bool>{true, false, true, false} << QStringList{"type"};
    QTest::newRow("zero") << "{type='A' occurrence='0'}" << true << QList<bool>{false, false, false, false}
                          << QStringList();
    QTest::newRow("negative") << "{type='A' occurrence='-1'}" << true << QList<bool>{false, false, false, false}
                              << QStringList();
    QTest::newRow("not a number") << "{type='A' occurrence='x'}" << true << QList<bool>{false, false, false, false}
                                  << QStringList();
}

void tst_ObjectQuery::occurrence()
{
    QFETCH(QString, name);
    QFETCH(bool, count);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, unmatched);

    const QList<GUIObjectPtr> candidates{item("A", {{"text", "x"}}), item("B", {{"text", "x"}}),
                                         item("A", {{"text", "x"}}), item("A", {{"text", "y"}})};
    MultiPropertyObjectQuery query(ObjectName(name), count);
    QList<bool> got;
    for (const GUIObjectPtr &candidate : candidates)
        got << query.matches(candidate);
    QCOMPARE(got, answers);
    QCOMPARE(::unmatched(query), unmatched);
}

void tst_ObjectQuery::bestUnmatched()
{
    MultiPropertyObjectQuery query(ObjectName(QStringLiteral("{type='T' a='1' b='2' c='3'}")), true);
    // A wrong type reports only the type, whatever else fails.
    QVERIFY(!query.matches(item("U", {{"a", "9"}})));
    QCOMPARE(unmatched(query), QStringList{"type"});

    MultiPropertyObjectQuery second(ObjectName(QStringLiteral("{type='T' a='1' b='2' c='3'}")), true);
    QVERIFY(!second.matches(item("T", {{"a", "9"}, {"b", "2"}, {"c", "9"}})));
    QCOMPARE(unmatched(second), QStringList({"a", "c"}));
    // Failing the first two stops there, and the earlier list stays.
    const GUIObjectPtr allWrong = item("T", {{"a", "9"}, {"b", "9"}, {"c", "9"}});
    QVERIFY(!second.matches(allWrong));
    QCOMPARE(fake(allWrong)->reads, 2);
    QCOMPARE(unmatched(second), QStringList({"a", "c"}));
    // One failure is better.
    QVERIFY(!second.matches(item("T", {{"a", "1"}, {"b", "2"}})));
    QCOMPARE(unmatched(second), QStringList{"c"});
    QVERIFY(second.matches(item("T", {{"a", "1"}, {"b", "2"}, {"c", "3"}})));
    QCOMPARE(unmatched(second), QStringList{"c"});
}

void tst_ObjectQuery::nothingCollectedWhileRecordingOrPicking_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("picking");
    QTest::newRow("recording") << true << false;
    QTest::newRow("picking") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_ObjectQuery::nothingCollectedWhileRecordingOrPicking()
{
    QFETCH(bool, recording);
    QFETCH(bool, picking);

    SilentRecorder recorder;
    Inspector::self()->setEventRecordingEnabled(recording);
    Hook hook(new IPC(new NullMessageChannel, {}), -1, nullptr, new AUTProcess, nullptr, 0);
    hook.setSpyGui(picking);
    MultiPropertyObjectQuery query(ObjectName(QStringLiteral("{type='T' a='1'}")), true);
    const bool matched = query.matches(item("T", {{"a", "2"}}));
    Inspector::self()->setEventRecordingEnabled(false);
    Inspector::self()->setEventNotifyDelegate(nullptr);
    QVERIFY(!matched);
    QCOMPARE(unmatched(query), recording || picking ? QStringList() : QStringList{"a"});
}

void tst_ObjectQuery::propertyValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // The candidate has type T, text "" and tip "Hello OK".
    QTest::newRow("empty expects empty") << "{text=''}" << true;
    QTest::newRow("empty pattern against empty") << "{text~='x'}" << false;
    QTest::newRow("empty is no text") << "{tip=''}" << false;
    QTest::newRow("wildcard searches") << "{tip?='O*'}" << true;
    QTest::newRow("regular expression") << "{tip~='^Hello'}" << true;
    QTest::newRow("missing property") << "{label=''}" << false;
    QTest::newRow("type by wildcard") << "{type?='[ST]'}" << true;
    QTest::newRow("keys are exact") << "{Tip?='O*'}" << false;
}

void tst_ObjectQuery::propertyValues()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);
    MultiPropertyObjectQuery query(ObjectName(name), false);
    QCOMPARE(query.matches(item("T", {{"text", ""}, {"tip", "Hello OK"}})), matches);
}

void tst_ObjectQuery::queryInterface()
{
    const MultiPropertyObjectQuery query(ObjectName(QStringLiteral("{a='1' b~='x' c?='y*'}")), false);
    const auto mode = [&](const char *key) { return query.matchingMode(IString::fromUtf8(key)); };
    QCOMPARE(mode("a"), 0);
    QCOMPARE(mode("b"), 2);
    QCOMPARE(mode("c"), 1);
    QCOMPARE(mode("absent"), 0);
    QVERIFY(query.hasProperty(IString::fromUtf8("b")));
    QVERIFY(!query.hasProperty(IString::fromUtf8("B")));
    QCOMPARE(text(query.getProperty(IString::fromUtf8("c"))), QStringLiteral("y*"));
    QCOMPARE(text(query.getProperty(IString::fromUtf8("d"))), QString());
    QCOMPARE(text(query.asString()), QStringLiteral("{a='1' b~='x' c?='y*'}"));
    std::unique_ptr<MultiPropertyObjectQuery> copy(query.clone(ObjectName(QStringLiteral("{d='4'}")), true));
    QVERIFY(copy->hasProperty(IString::fromUtf8("d")));
}

void tst_ObjectQuery::relations()
{
    const GUIObjectPtr label = item("Label");
    const GUIObjectPtr other = item("Label");
    m_tops->items[QStringLiteral("NameLabel")] = label;
    const GUIObjectPtr beside = item("Edit");
    fake(beside)->left = label;
    const GUIObjectPtr elsewhere = item("Edit");
    fake(elsewhere)->left = other;

    MultiPropertyObjectQuery query(ObjectName(QStringLiteral("{type='Edit' leftObject='NameLabel'}")), false);
    QVERIFY(!query.matches(elsewhere));
    QCOMPARE(unmatched(query), QStringList{"leftobject"});
    QVERIFY(query.matches(beside));

    MultiPropertyObjectQuery lost(ObjectName(QStringLiteral("{type='Edit' aboveObject='Nowhere'}")), false);
    fake(beside)->above = label;
    QVERIFY(!lost.matches(beside));
    QCOMPARE(unmatched(lost), QStringList{"aboveobject"});
    m_tops->items.clear();
    fake(beside)->left = GUIObjectPtr();
    fake(beside)->above = GUIObjectPtr();
    fake(elsewhere)->left = GUIObjectPtr();
}

void tst_ObjectQuery::nameCache()
{
    QVERIFY(!ObjectNameCacheHolder::cache());
    {
        ObjectNameCacheHolder outer;
        ObjectNameCache *cache = ObjectNameCacheHolder::cache();
        QVERIFY(cache);
        const SharedPtr<Object> first = Inspector::self()->createPrimitive(1);
        const SharedPtr<Object> second = Inspector::self()->createPrimitive(2);
        {
            ObjectNameCacheHolder inner;
            QCOMPARE(ObjectNameCacheHolder::cache(), cache);
            cache->addEntry(ObjectName(QStringLiteral("{a='1'}")), first);
            cache->addEntry(ObjectName(QStringLiteral("{a='1'}")), second);
        }
        QCOMPARE(ObjectNameCacheHolder::cache(), cache);
        bool found = false;
        QCOMPARE(cache->getEntry(ObjectName(QStringLiteral("{a='1'}")), found).data(), second.data());
        QVERIFY(found);
        QVERIFY(!cache->getEntry(ObjectName(QStringLiteral("{a = '1'}")), found));
        QVERIFY(!found);
    }
    QVERIFY(!ObjectNameCacheHolder::cache());
}

QTEST_GUILESS_MAIN(tst_ObjectQuery)
#include "tst_objectquery.moc"
