#include "delegatefactory.h"
#include "eventnotifydelegate.h"
#include "geometrydelegate.h"
#include "interactiondelegate.h"
#include "sendeventdelegate.h"
#include "testclasses.h"
#include "windowinteractiondelegate.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace TestModel;

namespace {
class FixedGeometry : public GeometryDelegate
{
public:
    FixedGeometry(const QString &className, Rect<> bounds) : GeometryDelegate(className), bounds(bounds) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return bounds; }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object>) override { return SharedPtr<Object>(); }
    Rect<> bounds;
};

class ShiftedGeometry : public FixedGeometry
{
public:
    using FixedGeometry::FixedGeometry;
    Point<> relativeToGlobal(SharedPtr<Object>, int x, int y) override { return Point<>(x * 2, y * 2, 0); }
};

class NoInteraction : public InteractionDelegate
{
public:
    explicit NoInteraction(const QString &className) : InteractionDelegate(className) {}
    bool click(SharedPtr<Object>) override { return false; }
    bool click(SharedPtr<Object>, int, int, int, int) override { return false; }
    bool openContextMenu(SharedPtr<Object>, int, int, int) override { return false; }
    FunctionCallResult<void> ensureReady(SharedPtr<Object>) override { return {}; }
};

class NoWindows : public WindowInteractionDelegate
{
public:
    explicit NoWindows(const QString &className) : WindowInteractionDelegate(className) {}
    FunctionCallResult<void> closeWindow(SharedPtr<Object>) override { return {}; }
    FunctionCallResult<void> maximizeWindow(SharedPtr<Object>) override { return {}; }
    FunctionCallResult<void> minimizeWindow(SharedPtr<Object>) override { return {}; }
    FunctionCallResult<void> moveWindowTo(SharedPtr<Object>, int, int) override { return {}; }
    FunctionCallResult<void> resizeWindowTo(SharedPtr<Object>, int, int) override { return {}; }
    FunctionCallResult<void> restoreWindow(SharedPtr<Object>) override { return {}; }
};

class Notified : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &) override {}
};

class Receiver : public SendEventDelegate
{
public:
    bool sendEvent(const Event *, SharedPtr<Object>, const ObjectList &) override { return true; }
};

// Casts a button to a label that shares its native data.
class ButtonCast : public CastDelegate
{
public:
    ButtonCast(const Class *label) : CastDelegate("DfButton"), m_label(label) {}
    bool canCastTo(const Class *target) override { return target == m_label; }
    bool canCastFrom(const Class *) override { return false; }
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) override
    {
        return target->wrap(object->data(), object->objectAttribute());
    }
    SharedPtr<Object> castFrom(SharedPtr<Object>, const Class *) override { return SharedPtr<Object>(); }

private:
    const Class *m_label;
};
}

class tst_DelegateFactory : public QObject
{
    Q_OBJECT

private slots:
    void superClassesServe()
    {
        TestClass a("DfA");
        TestClass b("DfB", &a);
        TestClass c("DfC", &b);
        DelegateFactory *factory = DelegateFactory::self();
        FixedGeometry *forA = new FixedGeometry("DfA", Rect<>());
        QCOMPARE(factory->delegate(&c, Delegate::Geometry), forA);
        QVERIFY(!factory->delegate(QString("DfC"), Delegate::Geometry));
        FixedGeometry *forB = new FixedGeometry("DfB", Rect<>());
        QCOMPARE(factory->delegate(&c, Delegate::Geometry), forB);
        QCOMPARE(getDelegate<GeometryDelegate>(&a), forA);
        QVERIFY(!factory->delegate(static_cast<const Class *>(nullptr), Delegate::Geometry));
        // The walk up from B's delegate meets A's.
        QCOMPARE(forB->super(), forA);
        QVERIFY(!forA->super());
    }

    void laterRegistrationReplaces()
    {
        TestClass cls("DfTwice");
        FixedGeometry *first = new FixedGeometry("DfTwice", Rect<>());
        FixedGeometry *second = new FixedGeometry("DfTwice", Rect<>());
        QCOMPARE(DelegateFactory::self()->delegate(&cls, Delegate::Geometry), second);
        QCOMPARE(first->super(), second);
        QVERIFY(!second->super());
    }

    void serializeKindIsNeverFound()
    {
        TestClass cls("DfSerialize");
        QVERIFY(!DelegateFactory::self()->delegate(&cls, Delegate::Serialize));
        QVERIFY(DelegateFactory::self()->delegatesForType(Delegate::Serialize).empty());
    }

    void delegatesForTypeByClassName()
    {
        NoWindows *b = new NoWindows("DfWinB");
        NoWindows *a = new NoWindows("DfWinA");
        std::vector<Delegate *> found = DelegateFactory::self()->delegatesForType(Delegate::WindowInteraction);
        auto pa = std::find(found.begin(), found.end(), a);
        auto pb = std::find(found.begin(), found.end(), b);
        QVERIFY(pa != found.end() && pb != found.end());
        QVERIFY(pa < pb);
    }

    void childrenSkipNull()
    {
        TestClass cls("DfKids");
        ListHierarchy *tree = new ListHierarchy("DfKids");
        int parent = 0, first = 1, third = 3;
        SharedPtr<Object> p = cls.wrap(&parent, ObjectAttribute::Value());
        SharedPtr<Object> c0 = cls.wrap(&first, ObjectAttribute::Value());
        SharedPtr<Object> c2 = cls.wrap(&third, ObjectAttribute::Value());
        tree->tree.insert(&parent, {c0, SharedPtr<Object>(), c2});
        const ObjectList children = p->children();
        QCOMPARE(children.size(), 2);
        QCOMPARE(children.at(0).data(), c0.data());
        QCOMPARE(children.at(1).data(), c2.data());
        QCOMPARE(p->numChildren(), 3);
    }

    void parentSearchesFromTheTopLevel()
    {
        TestClass cls("DfNode");
        ListHierarchy *nodes = new ListHierarchy("DfNode");
        ListHierarchy *tops = new ListHierarchy("Wexel::ToplevelQt");
        int v[6] = {};
        QList<SharedPtr<Object>> o;
        for (int &x : v)
            o << cls.wrap(&x, ObjectAttribute::Value());
        // Two top-level objects; o[4] lies two levels below the second.
        tops->tree.insert(nullptr, {o[0], o[1]});
        nodes->tree.insert(&v[1], {o[2], o[3]});
        nodes->tree.insert(&v[3], {o[4]});
        QCOMPARE(Inspector::self()->numObjects(), 2);
        QCOMPARE(Inspector::self()->object(1).data(), o[1].data());
        QVERIFY(!o[1]->parent());
        QCOMPARE(o[4]->parent().data(), o[3].data());
        QCOMPARE(o[2]->parent().data(), o[1].data());
        QVERIFY(!o[5]->parent());
    }

    void geometryDefaults()
    {
        TestClass cls("DfGeo");
        int v = 0;
        SharedPtr<Object> object = cls.wrap(&v, ObjectAttribute::Value());
        FixedGeometry geometry("DfGeoFixed", Rect<>(100, 50, 10, 10));
        const Point<> relative = geometry.globalToRelative(object, 130, 70);
        QVERIFY(relative.isValid());
        QCOMPARE(relative.x, 30);
        QCOMPARE(relative.y, 20);
        QCOMPARE(relative.extra, -1);
        const Point<> global = geometry.relativeToGlobal(object, 30, 20);
        QCOMPARE(global.x, 130);
        QCOMPARE(global.y, 70);
        QCOMPARE(geometry.nativeGlobalBounds(object).x, 100);
        geometry.bounds.width = -1;
        QVERIFY(!geometry.globalToRelative(object, 130, 70).isValid());
        QVERIFY(!geometry.relativeToGlobal(object, 1, 1).isValid());

        ShiftedGeometry shifted("DfGeoShifted", Rect<>(0, 0, 1, 1));
        QCOMPARE(shifted.relativeToNative(object, 3, 4).x, 6);
    }

    void interactionTexts_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty handle") << 0 << "Cannot mousePress on invalid object";
        QTest::newRow("null object") << 1 << "Cannot mousePress on null-object of type DfWidget";
        QTest::newRow("object") << 2 << "Cannot mousePress on an object of type DfWidget";
    }
    void interactionTexts()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        static TestClass widget("DfWidget");
        int v = 0;
        SharedPtr<Object> object = which == 0 ? SharedPtr<Object>()
            : which == 1 ? widget.createNull() : widget.wrap(&v, ObjectAttribute::Value());
        NoInteraction interaction("DfWidgetInteraction");
        QCOMPARE(interaction.mousePress(object, 0, 0, 1, 0, true).errorMessage(), text);
        QCOMPARE(interaction.mousePress(object, 0, 0, 1, 0, false).errorMessage(),
                 QString(text).replace("mousePress", "mouseRelease"));
        QCOMPARE(interaction.typeText(object, "x").errorMessage(), QString(text).replace("mousePress", "type"));
        QCOMPARE(interaction.setFocus(object).errorMessage(), QString(text).replace("mousePress", "set focus"));
        QCOMPARE(interaction.longMouseDrag(object, 0, 0, 0, 0, 0, 0).errorMessage(),
                 QString(text).replace("mousePress", "drag mouse"));
        QCOMPARE(interaction.touchPressOrRelease(object, 0, 0, 0, false).errorMessage(),
                 QString(text).replace("mousePress", "touchRelease"));
        QVERIFY(!interaction.doubleClick(object));
        QVERIFY(interaction.ensureVisible(object, 0, 0));
        QVERIFY(!interaction.dragItemBy(object, 0, 0, 0, 0, 0, 0));
        QCOMPARE(Inspector::self()->lastError(), QString(text).replace("mousePress", "dragItemBy"));
    }

    void windowTexts()
    {
        TestClass cls("DfWindow");
        int v = 0;
        SharedPtr<Object> window = cls.wrap(&v, ObjectAttribute::Value());
        NoWindows windows("DfWindowDelegate");
        QCOMPARE(windows.setFocusedWindow(window).errorMessage(),
                 QString("Focusing objects of type DfWindow is not supported."));
        QCOMPARE(windows.setFullscreenWindow(window).errorMessage(),
                 QString("Setting fullscreen state on objects of type DfWindow is not supported."));
        QCOMPARE(windows.setForegroundWindow(window).errorMessage(),
                 QString("Setting foreground state on objects of type DfWindow is not supported."));
        QCOMPARE(windows.windowGeometry(window).errorMessage(),
                 QString("Fetching window geometry for objects of type DfWindow is not supported."));
        const auto focused = windows.focusedWindow();
        QVERIFY(!focused.isError());
        QVERIFY(!focused.value());
    }

    void conversionDefaultsUseTheIntegerForms()
    {
        FixedConversion conversion("DfConv", "four");
        QCOMPARE(conversion.toInt64(SharedPtr<Object>()), 4LL);
        conversion.fromInt64((1LL << 32) + 5, SharedPtr<Object>());
        QCOMPARE(conversion.lastInteger, 5);
        QCOMPARE(conversion.toDouble(SharedPtr<Object>()), 0.0);
    }

    void eventDelegatesJoinTheInspector()
    {
        Inspector *inspector = Inspector::self();
        Receiver *receiver = new Receiver;
        QVERIFY(inspector->sendEventDelegates()->contains(receiver));
        inspector->setEventRecordingEnabled(true);
        QVERIFY(!inspector->isEventRecordingEnabled());
        Notified *first = new Notified;
        Notified *second = new Notified;
        QCOMPARE(inspector->eventNotifyDelegate(), second);
        QVERIFY(inspector->isEventRecordingEnabled());
        Q_UNUSED(first);
    }

    // A button under a widget, with a cast to a label: it converts,
    // compares and streams through the registered delegates.
    void buttonTree()
    {
        TestClass widget("DfWidgetBase");
        TestClass button("DfButton", &widget);
        TestClass label("DfLabel");
        new ButtonCast(&label);
        ListHierarchy *tree = new ListHierarchy("DfWidgetBase");
        new FixedConversion("DfWidgetBase", "OK");
        int window = 0, ok = 1;
        SharedPtr<Object> top = widget.wrap(&window, ObjectAttribute::Value());
        SharedPtr<Object> okButton = button.wrap(&ok, ObjectAttribute::Value());
        tree->tree.insert(&window, {okButton});
        tree->names.insert(&ok, "ok");
        QCOMPARE(top->childByName("ok").data(), okButton.data());
        QCOMPARE(okButton->name(), QString("ok"));

        QVERIFY(button.canConvertTo(&label, false, false));
        SharedPtr<Object> asLabel = button.convertTo(okButton, &label, false);
        QVERIFY(asLabel);
        QCOMPARE(asLabel->type(), &label);
        QVERIFY(button.convertTo(okButton, &widget, false) == okButton);

        SharedPtr<Object> otherLabel = label.wrap(&ok, ObjectAttribute::Value());
        QVERIFY(label.compare(otherLabel, okButton));
        int elsewhere = 1;
        QVERIFY(!label.compare(label.wrap(&elsewhere, ObjectAttribute::Value()), okButton));

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(3);
        okButton->streamObject(out);
        QDataStream in(bytes);
        in.setVersion(3);
        QString text;
        in >> text;
        QCOMPARE(text, QString("OK"));
    }
};

QTEST_GUILESS_MAIN(tst_DelegateFactory)
#include "tst_delegatefactory.moc"
