#include "argument.h"
#include "class.h"
#include "dumpfilter.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "objectmap.h"
#include "objectservicesfixture.h"
#include "objectsnapshot.h"
#include "property.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

using namespace Wexel;
using ServicesModel::ask;
using ServicesModel::held;
using ServicesModel::Node;
using TestSupport::HookTestSeam;

namespace {

Node okNode{QStringLiteral("ok"), QStringLiteral("{name='ok' type='SvWidget'}"), QStringLiteral("OK"), {}};
Node busyNode{QStringLiteral("busy"), QStringLiteral("Window.Busy_Panel"), QStringLiteral("Busy"), {}};
Node mainNode{QStringLiteral("main"), QStringLiteral("{name='main' type='SvWidget'}"), QStringLiteral("Main"),
              {&okNode, &busyNode}};
Node otherNode{QStringLiteral("other"), QStringLiteral("other"), QString(), {}};

const Class *stringClass()
{
    return Inspector::self()->createPrimitive("")->type();
}

SharedPtr<Object> text(const QString &value)
{
    return Inspector::self()->createPrimitive(value.toUtf8().constData());
}

// A value without a text of its own and without properties.
class OpaqueClass : public Class
{
public:
    OpaqueClass() : Class("SvOpaque", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
};

struct Inner
{
    QString label;
    int level = 0;
};

// Nests without end: each value's "next" is one level deeper; "count" is
// static and never shown.
class InnerClass : public Class
{
public:
    InnerClass() : Class("SvInner", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(3);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Property *createProperty(int index) const override
    {
        const unsigned readable = Property::Readable;
        if (index == 0)
            return new Property(this, Argument(stringClass(), ObjectAttribute::Value()), QStringLiteral("label"),
                                readable, 0);
        if (index == 1)
            return new Property(this, Argument(this, ObjectAttribute::Pointer()), QStringLiteral("next"), readable, 1);
        return new Property(this, Argument(stringClass(), ObjectAttribute::Value()), QStringLiteral("count"),
                            readable | Property::Static, 2);
    }
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *) const override
    {
        const Inner *inner = static_cast<const Inner *>(object->data());
        if (index == 0)
            return text(inner->label);
        if (index == 1)
            return make(QStringLiteral("n%1").arg(inner->level + 1), inner->level + 1);
        return text(QStringLiteral("5"));
    }
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<Inner *>(data); }
    SharedPtr<Object> make(const QString &label, int level) const
    {
        SharedPtr<Object> object = wrap(new Inner{label, level}, ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
};

InnerClass *innerClass()
{
    static InnerClass *cls = new InnerClass;
    return cls;
}

OpaqueClass *opaqueClass()
{
    static OpaqueClass *cls = new OpaqueClass;
    return cls;
}

// text "hello", nothing (no value), inner (nested), empty "", nullobj (a
// null SvInner), opaque (an SvOpaque).
class RecordClass : public Class
{
public:
    RecordClass() : Class("SvRecord", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(6);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Property *createProperty(int index) const override
    {
        static const char *const names[] = {"text", "nothing", "inner", "empty", "nullobj", "opaque"};
        const Class *types[] = {stringClass(), stringClass(), innerClass(), stringClass(), innerClass(), opaqueClass()};
        return new Property(this, Argument(types[index], ObjectAttribute::Pointer()), QLatin1String(names[index]),
                            Property::Readable, index);
    }
    SharedPtr<Object> getProperty(int index, SharedPtr<Object>, const Property *) const override
    {
        switch (index) {
        case 0: return text(QStringLiteral("hello"));
        case 1: return SharedPtr<Object>();
        case 2: return innerClass()->make(QStringLiteral("x\t\"\u20ac"), 0);
        case 3: return text(QString());
        case 4: return Inspector::self()->createNull(innerClass());
        default: return opaqueClass()->wrap(opaqueClass(), ObjectAttribute::Pointer());
        }
    }
};

RecordClass *recordClass()
{
    static RecordClass *cls = new RecordClass;
    return cls;
}

// Without screenshots, which would serve events a second each.
QByteArray filterWith(const char *wrapper, const QByteArray &rules)
{
    return QByteArray("<objectdump wrapper=\"") + wrapper + "\"><element type=\"*\"><screenshot exclude=\"1\"/>"
        + rules + "</element></objectdump>";
}
QByteArray filterText(const char *wrapper)
{
    return filterWith(wrapper, QByteArray());
}
QByteArray childless(const char *wrapper)
{
    return filterWith(wrapper, "<children exclude=\"true\"/>");
}
QByteArray nameless(const char *wrapper)
{
    return filterWith(wrapper, "<realname exclude=\"yes\"/>");
}
QByteArray childlessAndNameless(const char *wrapper)
{
    return filterWith(wrapper, "<children exclude=\"true\"/><realname exclude=\"yes\"/>");
}

} // namespace

class tst_HookLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ServicesModel::install();
        ServicesModel::tops() = {&mainNode, &otherNode};
        recordClass();
    }

    void init()
    {
        // The inspector's last error outlives each case.
        Inspector::self()->setError(QString());
        m_wrapper.reset(new ServicesModel::Wrapper);
        m_wrapper->unclaimed = {&otherNode};
    }

    void objectByName_data()
    {
        QTest::addColumn<bool>("underMain");
        QTest::addColumn<int>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("top level") << false << 0 << "main" << "main" << QByteArray();
        QTest::newRow("child") << true << 0 << "ok" << "ok" << QByteArray();
        QTest::newRow("no such top level") << false << 0 << "nope" << QString()
                                           << QByteArray("Hook::objectByName: invalid object name nope\n");
        QTest::newRow("no such child") << true << 0 << "nope" << QString() << QByteArray();
        QTest::newRow("absent parent") << false << 999 << "ok" << QString()
                                       << QByteArray("Hook::objectByName: invalid parent object id 999\n");
    }
    void objectByName()
    {
        QFETCH(bool, underMain);
        QFETCH(int, parent);
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QByteArray, line);
        HookTestSeam seam(m_wrapper.get());
        if (underMain)
            parent = held(seam, ServicesModel::wrap(&mainNode));
        QVariant reply;
        const QByteArray written = TestSupport::captureStderr([&] { reply = ask(seam, "objectByName", {parent, name}); });
        QCOMPARE(written, line);
        if (found.isNull()) {
            QVERIFY(!reply.isValid());
            return;
        }
        const int id = ServicesModel::idOf(reply);
        QCOMPARE(ServicesModel::nodeOf(seam.hook()->objectById(id))->name, found);
    }

    void objectFindLeavesTheInspectorsError()
    {
        HookTestSeam seam(m_wrapper.get());
        QVERIFY(!ask(seam, "objectFind", {"main.nope"}).isValid());
        QVERIFY(!ask(seam, "getLastError").toString().isEmpty());
        QCOMPARE(ServicesModel::nodeOf(seam.hook()->objectById(ServicesModel::idOf(ask(seam, "objectFind", {"main.ok"})))),
                 &okNode);
    }

    void convertName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("converted");
        QTest::addColumn<QList<int>>("schemes");
        QTest::newRow("nothing found") << "main.nope" << "main.nope" << QList<int>();
        QTest::newRow("the wrapper's real name") << "main" << ":Main" << QList<int>{3, 0};
        QTest::newRow("braced name") << "main.ok" << "{name='ok' type='SvWidget'}" << QList<int>{3, 0};
        QTest::newRow("no braces") << "main.busy" << "main.busy" << QList<int>{3, 0};
    }
    void convertName()
    {
        QFETCH(QString, name);
        QFETCH(QString, converted);
        QFETCH(QList<int>, schemes);
        m_wrapper->realNames.insert(&mainNode, QStringLiteral(":Main"));
        HookTestSeam seam(m_wrapper.get());
        QSignalSpy changes(seam.hook(), &Hook::namingSchemeChanged);
        QCOMPARE(ask(seam, "convertName", {name, "3"}), QVariant(converted));
        QList<int> seen;
        for (const QList<QVariant> &change : changes)
            seen.append(change.first().toInt());
        QCOMPARE(seen, schemes);
        QCOMPARE(seam.hook()->namingScheme(), 0);
    }

    // A miss the wrapper remembered is forgotten with a new map.
    void setObjectMapEmptiesTheWrappersNames()
    {
        HookTestSeam seam(m_wrapper.get());
        const SharedPtr<Object> ok = ServicesModel::wrap(&okNode);
        QCOMPARE(m_wrapper->getExistingRealName(ok, okNode.qualified), QString());
        // A new map holds nothing of the old one (its address may be the
        // old one's: the allocator reuses it once no sanitizer keeps it).
        seam.call("addToObjectMap", {busyNode.qualified, ":Stale"});
        QVERIFY(ObjectMap::self()->symbolicNames().contains(QStringLiteral(":Stale")));
        seam.send("setObjectMap", {QStringLiteral(":OK\t") + okNode.qualified});
        QVERIFY(!ObjectMap::self()->symbolicNames().contains(QStringLiteral(":Stale")));
        QCOMPARE(ObjectMap::self()->realName(QStringLiteral(":OK")), okNode.qualified);
        QCOMPARE(m_wrapper->getExistingRealName(ok, okNode.qualified), okNode.qualified);
        seam.call("addToObjectMap", {busyNode.qualified, ":Busy"});
        QCOMPARE(ObjectMap::self()->realName(QStringLiteral(":Busy")), busyNode.qualified);
    }

    void objectDescriptorDataEndsWithAZeroByte()
    {
        HookTestSeam seam(m_wrapper.get());
        QSignalSpy received(seam.hook(), &Hook::objectDescriptorDataReceived);
        seam.send("objectDescriptorData", {QByteArray("<d/>")});
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("<d/>\0", 5));
    }

    void readiness_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("ready") << "main" << QStringList() << QString() << true << QString() << QByteArray();
        QTest::newRow("an empty reason is ready") << "main" << QStringList{QString()} << QString() << true << QString()
                                                  << QByteArray();
        QTest::newRow("not ready") << "main.ok" << QStringList{"busy"} << QString() << false
                                   << "Object '{name='ok' type='SvWidget'}' not ready: busy" << QByteArray();
        QTest::newRow("by its symbolic name") << "main.ok" << QStringList{"busy"}
                                              << QStringLiteral(":OK\t") + okNode.qualified << false
                                              << "Object ':OK' not ready: busy" << QByteArray();
        QTest::newRow("no wrapper")
            << "other" << QStringList() << QString() << false
            << "Internal error: No handler felt responsible for checking the ready-state for object of type 'SvWidget'."
            << QByteArray("No handler felt responsible for checking the ready-state for object of type SvWidget\n");
    }
    void readiness()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, reasons);
        QFETCH(QString, map);
        QFETCH(bool, ready);
        QFETCH(QString, error);
        QFETCH(QByteArray, line);
        m_wrapper->reasons.insert(&okNode, reasons);
        m_wrapper->reasons.insert(&mainNode, reasons);
        HookTestSeam seam(m_wrapper.get());
        if (!map.isEmpty())
            seam.send("setObjectMap", {map});
        QVariant reply;
        const QByteArray written = TestSupport::captureStderr([&] { reply = ask(seam, "objectReady", {name}); });
        QCOMPARE(written, line);
        QCOMPARE(reply.isValid(), ready);
        QCOMPARE(ask(seam, "getLastError").toString(), error);
        // The id form asks the wrapper again; the one reason queued is used up.
        const int id = held(seam, seam.hook()->objectFind(name));
        TestSupport::captureStderr([&] { reply = ask(seam, "objectReady2", {id}); });
        QCOMPARE(reply.isValid(), name != QLatin1String("other"));
    }

    // An id the runner no longer holds is no object to check.
    void readinessOfAbsentIds_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::newRow("objectReady2") << "objectReady2" << ArgumentList{999};
        QTest::newRow("getObjectItemIfReady2") << "getObjectItemIfReady2" << ArgumentList{999, "item"};
        QTest::newRow("getObjectItemByRowColIfReady2") << "getObjectItemByRowColIfReady2" << ArgumentList{999, 0, 0};
    }
    void readinessOfAbsentIds()
    {
        QFETCH(QString, function);
        QFETCH(ArgumentList, arguments);
        HookTestSeam seam(m_wrapper.get());
        QVERIFY(!ask(seam, function, arguments).isValid());
        QCOMPARE(ask(seam, "getLastError"), QVariant(QStringLiteral("Cannot check the ready-state of an invalid object")));
    }

    void itemReadiness_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("item") << "getObjectItemIfReady" << ArgumentList{"main", "x"} << true << QString() << QByteArray();
        QTest::newRow("missing item") << "getObjectItemIfReady" << ArgumentList{"main", "missing"} << false
                                      << "No item 'missing'" << QByteArray();
        QTest::newRow("cell") << "getObjectItemByRowColIfReady" << ArgumentList{"main", 1, 2} << true << QString()
                              << QByteArray();
        QTest::newRow("missing cell") << "getObjectItemByRowColIfReady" << ArgumentList{"main", -1, 0} << false
                                      << "No row -1" << QByteArray();
        QTest::newRow("no wrapper")
            << "getObjectItemIfReady" << ArgumentList{"other", "x"} << false << QString()
            << QByteArray("No handler felt responsible for checking the ready-state of items from object of type "
                          "SvWidget\n");
    }
    void itemReadiness()
    {
        QFETCH(QString, function);
        QFETCH(ArgumentList, arguments);
        QFETCH(bool, ready);
        QFETCH(QString, error);
        QFETCH(QByteArray, line);
        HookTestSeam seam(m_wrapper.get());
        QVariant reply;
        const QByteArray written = TestSupport::captureStderr([&] { reply = ask(seam, function, arguments); });
        QCOMPARE(written, line);
        QCOMPARE(reply.isValid(), ready);
        QCOMPARE(ask(seam, "getLastError").toString(), error);
    }

    void unmatchedProperties()
    {
        HookTestSeam seam(m_wrapper.get());
        Inspector::self()->setUnmatchedProperties(QStringLiteral("main.ok"), {QStringLiteral("text"), QStringLiteral("x")});
        const QVariantMap map = ask(seam, "getUnmatchedProperties").toMap();
        QCOMPARE(map.keys(), QStringList{"main.ok"});
        QCOMPARE(map.value("main.ok").toStringList(), (QStringList{"text", "x"}));
        Inspector::self()->setError(QString());
    }

    void components()
    {
        HookTestSeam seam(m_wrapper.get());
        const int record = held(seam, recordClass()->wrap(recordClass(), ObjectAttribute::Pointer()));
        const QString string = stringClass()->className();
        QCOMPARE(ask(seam, "fetchObjectComponents", {QStringList{QString::number(record)}}).toStringList(),
                 (QStringList{string + "#text=hello", "SvRecord#nothing=<null>", "SvInner#+inner=", string + "#empty=",
                              "SvInner#+nullobj=<null>", "SvOpaque#opaque=<complex value>"}));
        const int main = held(seam, ServicesModel::wrap(&mainNode));
        QCOMPARE(ask(seam, "fetchObjectComponents", {QStringList{QString::number(main)}}).toStringList(),
                 (QStringList{"SvWidget#0=OK", "SvWidget#1=Busy"}));
        const int leaf = held(seam, ServicesModel::wrap(&okNode));
        QCOMPARE(ask(seam, "objectHasComponents", {QStringList{QString::number(record)}}), QVariant(true));
        QCOMPARE(ask(seam, "objectHasComponents", {QStringList{QString::number(main)}}), QVariant(true));
        QCOMPARE(ask(seam, "objectHasComponents", {QStringList{QString::number(leaf)}}), QVariant(false));
        QVariant absent;
        const QByteArray lines = TestSupport::captureStderr([&] {
            absent = ask(seam, "objectHasComponents", {QStringList{"999"}});
            ask(seam, "fetchObjectComponents", {QStringList{"999"}});
        });
        QCOMPARE(absent, QVariant(false));
        QCOMPARE(lines, QByteArray("Hook::handleCall: F_ObjectHasComponents: Invalid object\n"
                                   "Hook::handleCall: F_FetchObjectComponents: Invalid object\n"));
    }

    void propertyValues()
    {
        HookTestSeam seam(m_wrapper.get());
        const QString record = QString::number(held(seam, recordClass()->wrap(recordClass(), ObjectAttribute::Pointer())));
        const QString nullRecord = QString::number(held(seam, Inspector::self()->createNull(recordClass())));
        QStringList pairs;
        for (int i = 0; i < 6; ++i)
            pairs << record << QString::number(i);
        pairs << "999" << "0" << nullRecord << "0" << record << "99" << record;
        QVariant reply;
        const QByteArray lines =
            TestSupport::captureStderr([&] { reply = ask(seam, "fetchPropertyValuesAsString", {pairs}); });
        QCOMPARE(reply.toStringList(),
                 (QStringList{"-hello", "-",
                              "+{ label = x\\t\\\"\\u20ac, next = { label = n1, next = { label = n2, next = ... } } }", "-",
                              "-<null>", "-"}));
        QCOMPARE(lines, QByteArray("Hook::handleCall: F_FetchPropertyValuesAsString: Invalid object\n"
                                   "Hook::handleCall: F_FetchPropertyValuesAsString: Null object\n"
                                   "Hook::handleCall: F_FetchPropertyValuesAsString: Invalid property\n"
                                   "Hook::handleCall: F_FetchPropertyValuesAsString: Invalid object\n"));
    }

    void dumpObject_data()
    {
        QTest::addColumn<QList<QByteArray>>("filters");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("reply");
        QTest::newRow("no filter") << QList<QByteArray>() << false << "Got too low arguments for dump object request";
        QTest::newRow("absent object") << QList<QByteArray>{filterText("Qt")} << true << "Requested object not found";
        QTest::newRow("syntax") << QList<QByteArray>{filterText("Qt"), "<objectdump"} << false
                                << "Error in parseDumpFilter for filter 1: ";
        QTest::newRow("no root") << QList<QByteArray>{"<!-- none -->"} << false
                                 << "Error in parseDumpFilter for filter 0: ";
        QTest::newRow("wrong root") << QList<QByteArray>{"<snapshot wrapper=\"Qt\"/>"} << false
                                    << "Error in parseDumpFilter for filter 0: Received snapshot filter has invalid root node";
        QTest::newRow("no wrapper") << QList<QByteArray>{"<objectdump/>"} << false
                                    << "Error in parseDumpFilter for filter 0: Attribute 'wrapper' for root tag "
                                       "<objectdump> is not specified";
        QTest::newRow("wildcard first") << QList<QByteArray>{filterText("*"), filterText("Qt")} << false
                                        << "Error in snapshot filters order, wildcard filter in between wrapper "
                                           "specific filters";
        QTest::newRow("wildcard last") << QList<QByteArray>{filterText("Qt"), filterText("Web"), childless("*")}
                                       << false << QString::fromLatin1(childless("Qt"));
        QTest::newRow("same wrapper") << QList<QByteArray>{childless("Qt"), nameless("Qt")} << false
                                      << QString::fromLatin1(childlessAndNameless("Qt"));
        QTest::newRow("writer fails") << QList<QByteArray>{filterText("Web")} << false
                                      << "Unable to find dump filter for Qt wrapper";
    }
    void dumpObject()
    {
        QFETCH(QList<QByteArray>, filters);
        QFETCH(bool, absent);
        QFETCH(QString, reply);
        HookTestSeam seam(m_wrapper.get());
        ArgumentList arguments{absent ? 999 : held(seam, ServicesModel::wrap(&mainNode))};
        for (const QByteArray &filter : filters)
            arguments.append(filter);
        const QByteArray framed = ask(seam, "dumpObject", arguments).toByteArray();
        QVERIFY(!framed.isEmpty());
        if (reply.startsWith(QLatin1String("<objectdump"))) {
            // The merged sets snapshot as the one text that says it all.
            DumpFilter expected;
            QString error;
            QVERIFY(parseDumpFilter(reply.toUtf8(), &expected, &error));
            const QByteArray dump =
                dumpObjectTreeToByteArray(ServicesModel::wrap(&mainNode), {{"Qt", &expected}}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(framed.at(0), char(0xC5));
            QCOMPARE(framed.mid(1), dump);
            return;
        }
        QCOMPARE(framed.at(0), char(0xC4));
        QVERIFY2(QString::fromUtf8(framed.mid(1)).startsWith(reply), framed.constData());
        if (reply.endsWith(QLatin1String(": ")))
            QVERIFY(framed.size() > reply.size() + 1);
    }

private:
    std::unique_ptr<ServicesModel::Wrapper> m_wrapper;
};

QTEST_GUILESS_MAIN(tst_HookLookup)

#include "tst_hooklookup.moc"
