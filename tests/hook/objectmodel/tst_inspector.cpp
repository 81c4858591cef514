#include "delegatefactory.h"
#include "enum.h"
#include "propertydeclaration.h"
#include "staticpropertydelegate.h"
#include "testclasses.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace TestModel;

namespace {
class EnumClass : public TestClass
{
public:
    explicit EnumClass(const QByteArray &name, const Class *super = nullptr) : TestClass(name, super)
    {
        setNumEnums(1);
    }
    Enum *createEnum(int index) const override
    {
        static const Enum::Item items[] = {{"Left", 1}, {"Right", 2}, {nullptr, 0}};
        return new Enum(this, "Side", items, index);
    }
};
}

class tst_Inspector : public QObject
{
    Q_OBJECT

private slots:
    // First: the ids of a fresh process are protocol.
    void freshProcessIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("namespaceId");
        const char *names[] = {"short", "int", "long", "bool", "char", "double", "int64", "void", "undefined",
                               "Wexel::Global", "Wexel_Array", "Wexel_Map", "GestureBuilder",
                               "ScreenPoint", "ScreenRectangle", "DateTime"};
        for (int id = 0; id < 16; ++id)
            QTest::newRow(names[id]) << id << QString(names[id]) << (id >= 13 ? 1 : 0);
    }
    void freshProcessIds()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(int, namespaceId);
        Inspector *inspector = Inspector::self();
        QCOMPARE(inspector->numClasses(), 16);
        const Class *cls = inspector->type(id);
        QVERIFY(cls);
        QCOMPARE(cls->className(), name);
        QCOMPARE(cls->classId(), id);
        QCOMPARE(cls->nameSpace(), inspector->nameSpace(namespaceId));
        QCOMPARE(inspector->nameSpace(namespaceId)->getClass(name), cls);
        QCOMPARE(inspector->nameSpace(0)->name(), QString());
        QCOMPARE(inspector->nameSpace(1)->name(), QString("UiTypes"));
        QCOMPARE(inspector->nameSpaceFromFullyQualifiedName("UiTypes"), inspector->nameSpace(1));
        QCOMPARE(inspector->globalClass(), inspector->type(9));
        QCOMPARE(inspector->voidObject()->type(), inspector->type(7));
        QVERIFY(inspector->voidObject()->isNull());
    }

    void idsAreChecked_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 100000;
    }
    void idsAreChecked()
    {
        QFETCH(int, id);
        QVERIFY(!Inspector::self()->type(id));
        QVERIFY(!Inspector::self()->nameSpace(id));
    }

    void typeByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("pointer") << "int*" << "int";
        QTest::newRow("reference") << "int&" << "int";
        QTest::newRow("double pointer") << "int**" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unknown") << "NoSuchClass" << "";
    }
    void typeByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const Class *cls = Inspector::self()->type(name);
        QCOMPARE(cls ? cls->className() : QString(), found);
    }

    void tablesGrowKeepingIds()
    {
        Inspector *inspector = Inspector::self();
        QList<const Class *> before;
        for (int id = 0; id < inspector->numClasses(); ++id)
            before << inspector->type(id);
        QList<TestClass *> added;
        while (inspector->numClasses() < 73)
            added << new TestClass("Grow" + QByteArray::number(inspector->numClasses()));
        QCOMPARE(inspector->classCapacity(), 80u);
        for (int id = 0; id < before.size(); ++id)
            QCOMPARE(inspector->type(id), before.at(id));
        QCOMPARE(inspector->type(64), static_cast<const Class *>(added.at(64 - before.size())));
        QCOMPARE(inspector->type(72), static_cast<const Class *>(added.last()));
    }

    void sameNameInTwoNamespaces()
    {
        Inspector *inspector = Inspector::self();
        Namespace *first = new Namespace(inspector->globalNamespace(), "SameFirst");
        Namespace *second = new Namespace(inspector->globalNamespace(), "SameSecond");
        TestClass *a = new TestClass("Twin", nullptr, {}, -1, first);
        TestClass *b = new TestClass("Twin", nullptr, {}, -1, second);
        QVERIFY(a->classId() != b->classId());
        QCOMPARE(inspector->type(a->classId()), a);
        QCOMPARE(inspector->type("Twin"), b);
        QCOMPARE(first->getClass("Twin"), a);
        QCOMPARE(inspector->nameSpaceFromFullyQualifiedName("SameFirst")->getClass("Twin"), a);
    }

    void namespaces()
    {
        Inspector *inspector = Inspector::self();
        Namespace *outer = new Namespace(inspector->globalNamespace(), "NsOuter");
        Namespace *inner = new Namespace(outer, "NsInner");
        Namespace *again = new Namespace(outer, "NsInner");
        QCOMPARE(outer->numNamespaces(), 2);
        QCOMPARE(outer->getNamespace("NsInner"), again);
        QCOMPARE(outer->getNamespace(0), inner);
        QVERIFY(outer->containsIdentifier("NsInner"));
        QVERIFY(!outer->containsIdentifier("Nothing"));
        QCOMPARE(outer->fullyQualifiedName(), QString("NsOuter"));
        QCOMPARE(inner->fullyQualifiedName(), QString("NsOuter::NsInner"));
        QCOMPARE(inspector->nameSpaceFromFullyQualifiedName("NsOuter::NsInner"), again);
        new TestClass("NsClass", nullptr, {}, -1, outer);
        QVERIFY(!inspector->nameSpaceFromFullyQualifiedName("NsOuter::NsClass"));
        QVERIFY(!inspector->nameSpaceFromFullyQualifiedName("Missing::NsInner"));
        QVERIFY(!inspector->nameSpaceFromFullyQualifiedName(""));
        QCOMPARE(inspector->nameSpace(again->id()), again);

        Namespace loose(nullptr, "NsLoose");
        QVERIFY(!loose.parent());
        QCOMPARE(inspector->nameSpace(loose.id()), &loose);
    }

    void perClassSettings()
    {
        Inspector *inspector = Inspector::self();
        QVERIFY(inspector->hasRecordMouseDrag("SetA"));
        QVERIFY(!inspector->hasMouseTracking("SetA"));
        QCOMPARE(inspector->isKeyEventCompressionAllowed("SetA"), -1);
        inspector->setRecordMouseDrag("SetA", false);
        inspector->setMouseTracking("SetA", true);
        inspector->setAllowKeyEventCompression("SetA", false);
        QVERIFY(!inspector->hasRecordMouseDrag("SetA"));
        QVERIFY(inspector->hasMouseTracking("SetA"));
        QCOMPARE(inspector->isKeyEventCompressionAllowed("SetA"), 0);

        inspector->setUniqueProperty("A", "x");
        inspector->setUniqueProperty("A", "x");
        inspector->setUniqueProperty("A", "y");
        QCOMPARE(inspector->uniqueProperty("A"), QString("y"));
        QCOMPARE(inspector->uniquePropertyClasses(), QList<QString>({"A", "A", "A"}));
        QCOMPARE(inspector->uniqueProperty("B"), QString());

        inspector->setExtensionCode("code", "js");
        QCOMPARE(inspector->extensionCode(), QString("code"));
        QCOMPARE(inspector->extensionLanguage(), QString("js"));
    }

    void recorderFilter_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << "ObjectType" << "QWidget" << true;
        QTest::newRow("wildcard") << "ObjectType" << "QMenu" << true;
        QTest::newRow("whole text only") << "ObjectType" << "QMenuBar" << false;
        QTest::newRow("star stops at a slash") << "ObjectType" << "Q/Menu" << false;
        QTest::newRow("negated set") << "ObjectType" << "Rb" << true;
        QTest::newRow("negated set refuses") << "ObjectType" << "Ra" << false;
        QTest::newRow("other key") << "ObjectName" << "QWidget" << false;
    }
    void recorderFilter()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, matches);
        static bool once = [] {
            for (const char *pattern : {"QWidget", "Q*Menu", "R[!a]"})
                Inspector::self()->setRecorderFilter("ObjectType", pattern);
            return true;
        }();
        Q_UNUSED(once);
        QCOMPARE(Inspector::self()->matchRecordFilter(key, value), matches);
    }

    void errorsAndNearMisses()
    {
        Inspector *inspector = Inspector::self();
        inspector->setUnmatchedProperties("n", {"a", "b"});
        inspector->setUnmatchedProperties("n", {"c", "d", "e"});
        QCOMPARE(inspector->unmatchedProperties().value("n"), QList<QString>({"a", "b"}));
        inspector->setUnmatchedProperties("n", {"f", "g"});
        QCOMPARE(inspector->unmatchedProperties().value("n"), QList<QString>({"f", "g"}));
        inspector->addUnmatchedProperty("m", "a");
        inspector->addUnmatchedProperty("m", "a");
        QCOMPARE(inspector->unmatchedProperties().value("m"), QList<QString>({"a"}));
        inspector->removeUnmatchedProperties("m");
        QVERIFY(!inspector->unmatchedProperties().contains("m"));

        inspector->setError("broken");
        QVERIFY(!inspector->unmatchedProperties().isEmpty());
        QCOMPARE(inspector->lastError(), QString("broken"));
        QCOMPARE(inspector->lastError(), QString());
        QVERIFY(inspector->unmatchedProperties().isEmpty());
        inspector->setUnmatchedProperties("n", {"a"});
        inspector->setError(QString());
        QVERIFY(inspector->unmatchedProperties().isEmpty());

        QVERIFY(!inspector->call("anything", FList<QVariant>{1}).isValid());
        QCOMPARE(inspector->lastError(),
                 QString("Cannot make remote calls right now. Make sure your application is running and "
                         "hooked by Wexel."));
    }

    void propertyDeclarations()
    {
        Inspector *inspector = Inspector::self();
        inspector->addPropertyDelegate("PdUnknown", {"int,x,getX,setX,0,1"});
        QVERIFY(!DelegateFactory::self()->delegate(QString("PdUnknown"), Delegate::StaticProperty));

        TestClass *cls = new TestClass("PdKnown");
        // Empty parts are dropped, so the last one is short too.
        inspector->addPropertyDelegate("PdKnown", {"int,x,getX,setX,1,1", "int,short,declaration",
                                                   "QString,title,getTitle,setTitle,0,0", "int,y,,,0,0"});
        auto *delegate = static_cast<StaticPropertyDelegate *>(
            DelegateFactory::self()->delegate(QString("PdKnown"), Delegate::StaticProperty));
        QVERIFY(delegate);
        QCOMPARE(delegate->numProperties(), 2);
        QCOMPARE(cls->numProperties(), 2);
        const Property *title = cls->property("title");
        QVERIFY(title);
        QCOMPARE(title->index(), 1);
        QCOMPARE(title->propertyClass(), cls);
        QVERIFY(!title->isReadable());
        // No class is named QString here: the type falls back to undefined.
        QCOMPARE(title->type().type(), inspector->type(Inspector::Undefined));
        const Property *x = cls->property(0);
        QCOMPARE(x->name(), QString("x"));
        QVERIFY(x->isStatic());
        QVERIFY(x->stored());
        QCOMPARE(x->type().type(), inspector->type(Inspector::Int));
    }

    void enumerators()
    {
        EnumClass *base = new EnumClass("EnA");
        TestClass *derived = new TestClass("EnB", base);
        Inspector *inspector = Inspector::self();
        const Enum *side = inspector->enumerator("EnA::Side");
        QVERIFY(side);
        QCOMPARE(side->enumClass(), base);
        QCOMPARE(inspector->enumerator("EnB::Side"), side);
        QVERIFY(!inspector->enumerator("EnMissing::Side"));
        QVERIFY(!inspector->enumerator("Side"));
        QVERIFY(!inspector->enumerator("::Side"));
        QVERIFY(side->isMask());
        bool ok = false;
        QCOMPARE(side->value("Right", &ok), 2);
        QVERIFY(ok);
        QCOMPARE(side->value("right", &ok), -1);
        QVERIFY(!ok);
        QCOMPARE(side->valueToKey(1, &ok), QString("Left"));
        Q_UNUSED(derived);
    }
};

QTEST_GUILESS_MAIN(tst_Inspector)
#include "tst_inspector.moc"
