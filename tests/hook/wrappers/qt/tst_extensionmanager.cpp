#include "delegatefactory.h"
#include "eventnotifydelegate.h"
#include "extensionmanager.h"
#include "fakeguiobject.h"
#include "geometrydelegate.h"
#include "guiobjectclass.h"
#include "guiobjectdelegates.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "method.h"
#include "nativeobject.h"
#include "objectname.h"
#include "property.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "qtwrapperstandins.h"
#include "qthookfixture.h"
#include "staticextensionregistry.h"
#include "topleveldelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// Containers whose items the test extension lists: a board shows its own
// QObject children after the items, a strip only the items.
class ItemBoard : public QWidget
{
    Q_OBJECT
};

class BigBoard : public ItemBoard
{
    Q_OBJECT
};

class ItemStrip : public QWidget
{
    Q_OBJECT
};

namespace {

// A native object over the board widget: its title, and a method to set it.
class BoardNativeType : public NativeObjectType
{
public:
    std::vector<IString> nameSpace() const override { return {IString("boards")}; }
    IString name() const override { return IString("Board"); }
    std::vector<PropertyDeclaration> properties() const override
    {
        return {{IString("title"), primitiveString(), false, false}};
    }
    std::vector<MethodDeclaration> methods() const override
    {
        return {{IString("setTitle"), nullptr, {{IString("text"), primitiveString()}}, false}};
    }
    NativeObject *getProperty(const IString &, NativeObject *object, Error &) override;
    void setProperty(const IString &, NativeObject *, NativeObject *, Error &) override {}
    NativeObject *invoke(int, NativeObject *object, const std::vector<NativeObject *> &arguments, Error &) override;
};

BoardNativeType &boardType()
{
    static BoardNativeType type;
    return type;
}

struct BoardNative : NativeObject
{
    explicit BoardNative(QWidget *widget) : NativeObject(&boardType()), widget(widget) {}
    void deref() override { delete this; }
    QPointer<QWidget> widget;
};

NativeObject *BoardNativeType::getProperty(const IString &, NativeObject *object, Error &)
{
    QWidget *widget = object ? static_cast<BoardNative *>(object)->widget.data() : nullptr;
    return new PrimitiveStringObject(IString::fromUtf8(widget ? widget->windowTitle().toUtf8().constData() : ""));
}

NativeObject *BoardNativeType::invoke(int, NativeObject *object, const std::vector<NativeObject *> &arguments,
                                      Error &)
{
    if (QWidget *widget = object ? static_cast<BoardNative *>(object)->widget.data() : nullptr)
        widget->setWindowTitle(QString::fromUtf8(arguments.at(0)->asString().utf8()));
    return nullptr;
}

struct FakeContainer : QtContainerInterface
{
    QObject *in = nullptr;
    QObject *container() const override { return in; }
};

struct FakeBoardNative : NativeObjectAccessInterface2
{
    QWidget *board = nullptr;
    NativeObject *nativeObject() override { return board ? new BoardNative(board) : nullptr; }
};

using Item = FakeGUIObject<FakeTraversal, FakeProperties, FakeContainer, FakeGeometry, FakeInteraction, FakeBoardNative>;

// The items of each container, as the extension's children functions list them.
QHash<QObject *, std::list<GUIObjectPtr>> &itemsOf()
{
    static QHash<QObject *, std::list<GUIObjectPtr>> items;
    return items;
}

// The runner's test has the "ListItem" class made before its eyes.
Item *addItem(QWidget *container, const char *text, int x, const char *type = "Entry")
{
    auto *item = new Item(type);
    item->addProperty(0, "text", text);
    item->in = container;
    item->board = container;
    item->rx = x;
    item->rw = 10;
    item->rh = 10;
    itemsOf()[container].push_back(GUIObjectPtr(item));
    return item;
}

std::list<GUIObjectPtr> children(QObject *container)
{
    return itemsOf().value(container);
}

// The item whose rectangle holds the point.
GUIObjectPtr boardChildAt(QObject *container, int x, int y)
{
    for (const GUIObjectPtr &item : itemsOf().value(container)) {
        const auto *geometry = iface_cast<GeometryInterface>(item);
        if (x >= geometry->x() && x < geometry->x() + geometry->width() && y >= geometry->y()
            && y < geometry->y() + geometry->height())
            return item;
    }
    return GUIObjectPtr();
}

GUIObjectPtr otherChildAt(QObject *, int, int)
{
    return GUIObjectPtr();
}

int g_finds = 0;
GUIObjectPtr stripFind(QWidget *, ObjectQuery *query)
{
    ++g_finds;
    return query ? GUIObjectPtr() : GUIObjectPtr();
}

QStringList g_asked;
bool g_buttonAnswer = false;
bool buttonHandles(QObject *, QEvent *)
{
    g_asked << QStringLiteral("QPushButton");
    return g_buttonAnswer;
}

bool areaHandles(QObject *receiver, QEvent *)
{
    g_asked << QStringLiteral("QScrollArea ") + receiver->objectName();
    return true;
}

bool widgetHandles(QObject *, QEvent *)
{
    g_asked << QStringLiteral("QWidget");
    return false;
}

int g_heard = 0;
void buttonListener(QObject *, const QEvent *)
{
    ++g_heard;
}

int g_cleanups = 0;
void countCleanup()
{
    ++g_cleanups;
}

bool noImage(QImage *, double *)
{
    return false;
}

bool smallImage(QImage *image, double *scale)
{
    *image = QImage(4, 2, QImage::Format_RGB32);
    *scale = 2.0;
    return true;
}

// Recording needs someone to hand records to; nobody here.
class DroppingDelegate : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &) override {}
};

int g_registered = 0;
int g_flushed = 0;

class TestExtension : public Extension
{
public:
    void registerTypes(RegistrationFactory *factory) override
    {
        ++g_registered;
        factory->registerChildren(&ItemBoard::staticMetaObject, children, RegistrationFactory::ExtensionAndQObjectChildren);
        factory->registerChildren(&ItemStrip::staticMetaObject, children, stripFind, 0);
        factory->registerChildAt(&ItemBoard::staticMetaObject, boardChildAt);
        factory->registerHandlesEvent(&QPushButton::staticMetaObject, buttonHandles);
        factory->registerPassiveEventListener(&QPushButton::staticMetaObject, buttonListener);
        factory->registerCleanup(countCleanup);
    }
    void flushEventQueue() override { ++g_flushed; }
};

void *initTestExtension()
{
    return new TestExtension;
}

// Before the manager's first self(), which loads it.
void setUp()
{
    QtHookFixture::registerOnce([] {
        StaticExtensionRegistry::registerInitFunction("wexelqtquick", initTestExtension);
        QtClass::wrapClass(&QWidget::staticMetaObject);
        QtClass::wrapClass(&QPushButton::staticMetaObject);
        initQObjectTreeDelegates();
        initQtGUIObject();
        new QtGUIObjectHierarchyDelegate;
        new QtGUIObjectInteractionDelegate;
        new GUIObjectComparisonDelegate(QString::fromLatin1(QtGUIObjectClassName));
        new GUIObjectGeometryDelegate(QString::fromLatin1(QtGUIObjectClassName));
        ExtensionManager::self()->init();
    });
}

GUIObject *dataOf(const SharedPtr<Object> &object)
{
    return object ? GUIObjectClass::unwrapGUIObject(object).object() : nullptr;
}

ObjectHierarchyDelegate *hierarchyOf(const SharedPtr<Object> &object)
{
    return getDelegate<ObjectHierarchyDelegate>(object->type());
}

int idOf(const QVariant &wire)
{
    return wire.toString().section(QLatin1Char(','), 0, 0).toInt();
}

QVariant replyOf(const FunctionCallResult<ArgumentList> &answer)
{
    return answer.isError() || answer.value().isEmpty() ? QVariant() : answer.value().first();
}

// What a click on an object by name does: find it, then its class's
// interaction delegate clicks its centre.
bool clickByName(const QString &name)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    InteractionDelegate *interaction = found ? getDelegate<InteractionDelegate>(found->type()) : nullptr;
    return interaction && interaction->click(found);
}

} // namespace

class tst_ExtensionManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }

    // Loaded once from the embedded descriptor, however often init() runs.
    void loadedOnce()
    {
        QtHookFixture fixture;
        QCOMPARE(g_registered, 1);
        ExtensionManager::self()->init();
        QCOMPARE(g_registered, 1);
        QVERIFY(!fixture.takeLog().contains("Read "));
        const std::vector<Extension *> &loaded = ExtensionManager::self()->extensions();
        QCOMPARE(loaded.size(), size_t(1));
        QCOMPARE(loaded.front()->name(), std::string("WexelQtQuickExtension"));
    }

    // A refused registration logs why and changes nothing.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("childAt without type") << 0 << "Invalid type passed to registerChildAt()\n";
        QTest::newRow("null childAt") << 1 << "Null childAt function passed for type 'QFrame'\n";
        QTest::newRow("null children") << 2 << "Null children function passed for type 'QFrame'\n";
        QTest::newRow("null handlesEvent") << 3 << "Null handlesEvent function passed for type 'QFrame'\n";
        QTest::newRow("null listener") << 4 << "Null PassiveEventListener function passed for type 'QFrame'\n";
        QTest::newRow("null clean-up") << 5 << "Null cleanup function passed for extension";
    }

    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QtHookFixture fixture;
        ExtensionManager *manager = ExtensionManager::self();
        const QMetaObject *frame = &QFrame::staticMetaObject;
        const int delegatesBefore = int(DelegateFactory::self()->delegatesForType(Delegate::Hierarchy).size());
        Inspector::self()->setError(QString());
        switch (kind) {
        case 0: manager->registerChildAt(nullptr, boardChildAt); break;
        case 1: manager->registerChildAt(frame, nullptr); break;
        case 2: manager->registerChildren(frame, nullptr, 1); break;
        case 3: manager->registerHandlesEvent("QFrame", nullptr); break;
        case 4: manager->registerPassiveEventListener(frame, nullptr); break;
        default: manager->registerCleanup(nullptr); break;
        }
        QCOMPARE(Inspector::self()->lastError(), message);
        QVERIFY(fixture.takeLog().contains(message.trimmed().toUtf8()));
        QVERIFY(!manager->hasRegisteredChildAt(frame));
        QCOMPARE(int(DelegateFactory::self()->delegatesForType(Delegate::Hierarchy).size()), delegatesBefore);
        const int cleanups = g_cleanups;
        manager->cleanup();
        QCOMPARE(g_cleanups, cleanups + 1);
    }

    // Functions of the derived class are asked first; a claim ends the walk.
    void handlesEventOrder()
    {
        ExtensionManager *manager = ExtensionManager::self();
        manager->registerHandlesEvent("QWidget", widgetHandles);
        QPushButton button;
        QLabel label;
        QEvent event(QEvent::User);
        g_asked.clear();
        g_buttonAnswer = false;
        QVERIFY(!manager->handlesEvent(&button, &event));
        QCOMPARE(g_asked, QStringList({"QPushButton", "QWidget"}));
        g_asked.clear();
        g_buttonAnswer = true;
        QVERIFY(manager->handlesEvent(&button, &event));
        QCOMPARE(g_asked, QStringList({"QPushButton"}));
        g_asked.clear();
        QVERIFY(!manager->handlesEvent(&label, &event));
        QCOMPARE(g_asked, QStringList({"QWidget"}));
        g_buttonAnswer = false;
    }

    void childAt()
    {
        ExtensionManager *manager = ExtensionManager::self();
        QVERIFY(manager->hasRegisteredChildAt(&ItemBoard::staticMetaObject));
        QVERIFY(manager->hasRegisteredChildAt(&BigBoard::staticMetaObject));
        QVERIFY(!manager->hasRegisteredChildAt(&QWidget::staticMetaObject));

        ItemBoard board;
        addItem(&board, "left", 0);
        Item *right = addItem(&board, "right", 20);
        const SharedPtr<Object> wrapped = wrapQObject(&board);
        auto *geometry = getDelegate<GeometryDelegate>(wrapped->type());
        QVERIFY(geometry);
        QCOMPARE(dataOf(geometry->childAt(wrapped, 25, 5)), right);
        QVERIFY(!geometry->childAt(wrapped, 15, 5));
        itemsOf().remove(&board);

        // A later function for a class replaces the earlier one.
        manager->registerChildAt(&ItemStrip::staticMetaObject, boardChildAt);
        manager->registerChildAt(&ItemStrip::staticMetaObject, otherChildAt);
        QVERIFY(manager->childAtFunction("ItemStrip") == &otherChildAt);
    }

    // The board shows 2 items before its 3 QObject children; the strip only
    // the items.
    void childrenViews()
    {
        QWidget top;
        auto *board = new ItemBoard;
        board->setParent(&top);
        auto *strip = new ItemStrip;
        strip->setParent(&top);
        QList<QPushButton *> buttons;
        for (const char *name : {"one", "two", "three"}) {
            auto *b = new QPushButton(board);
            b->setObjectName(QLatin1String(name));
            buttons << b;
            new QPushButton(strip);
        }
        Item *first = addItem(board, "a", 0);
        addItem(board, "b", 10);
        addItem(strip, "c", 0);
        addItem(strip, "d", 10);

        const SharedPtr<Object> b = wrapQObject(board);
        ObjectHierarchyDelegate *d = hierarchyOf(b);
        QCOMPARE(d->numChildren(b), 5);
        QCOMPARE(dataOf(d->child(b, 0)), first);
        QCOMPARE(d->child(b, 1)->className(), QStringLiteral("Entry"));
        for (int i = 2; i < 5; ++i)
            QCOMPARE(retrieveQObject(d->child(b, i)), static_cast<QObject *>(buttons[i - 2]));
        QVERIFY(!d->child(b, -1));
        QVERIFY(!d->child(b, 5));
        QCOMPARE(dataOf(d->childByName(b, QStringLiteral("Entry1"))), first);
        QCOMPARE(retrieveQObject(d->childByName(b, QStringLiteral("two"))), static_cast<QObject *>(buttons[1]));
        QCOMPARE(retrieveQObject(d->parent(b)), static_cast<QObject *>(&top));

        const SharedPtr<Object> s = wrapQObject(strip);
        ObjectHierarchyDelegate *sd = hierarchyOf(s);
        QCOMPARE(sd->numChildren(s), 2);
        QVERIFY(sd->child(s, 1));
        QVERIFY(!sd->child(s, 2));
        QVERIFY(!sd->childByName(s, QStringLiteral("QPushButton1")));

        // The strip's find function is asked first, then its items.
        g_finds = 0;
        const SharedPtr<Object> d2 = sd->objectByQualifiedName(s, ObjectName(QStringLiteral("{type='Entry' text='d'}")));
        QCOMPARE(g_finds, 1);
        QVERIFY(d2);
        QVERIFY(!sd->objectByQualifiedName(s, ObjectName(QStringLiteral("{type='Entry' text='a'}"))));
        itemsOf().remove(board);
        itemsOf().remove(strip);
    }

    void queries()
    {
        ExtensionManager *manager = ExtensionManager::self();
        QImage image;
        double scale = 1.0;
        manager->registerDesktopImage(noImage);
        QVERIFY(!manager->desktopImage(&image, &scale));
        manager->registerDesktopImage(nullptr);
        manager->registerDesktopImage(smallImage);
        QVERIFY(manager->desktopImage(&image, &scale));
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(scale, 2.0);

        const int flushed = g_flushed;
        manager->flushEventQueue();
        QCOMPARE(g_flushed, flushed + 1);
        const int cleanups = g_cleanups;
        manager->cleanup();
        manager->cleanup();
        QCOMPARE(g_cleanups, cleanups + 2);
    }

    // While recording, what an extension claims never reaches the recorder;
    // for a viewport its scroll area is asked too.
    void claimedEventsAreNotRecorded()
    {
        QtHookFixture fixture;
        ExtensionManager::self()->registerHandlesEvent(&QScrollArea::staticMetaObject, areaHandles);
        QPushButton button;
        QScrollArea area;
        area.setObjectName(QStringLiteral("area"));
        QEvent event(QEvent::User);
        const auto deliver = [](void *, QObject *, QEvent *) { return false; };
        setKeepsStandInCalls(true);
        DroppingDelegate noHook;
        Inspector::self()->setEventRecordingEnabled(true);
        const auto recorded = [&](QObject *receiver) {
            standInCalls().clear();
            g_asked.clear();
            fixture.application().notify(receiver, &event, deliver);
            return !standInCalls().filter(QStringLiteral("recorder")).isEmpty();
        };
        g_buttonAnswer = true;
        QVERIFY(!recorded(&button));
        g_buttonAnswer = false;
        QVERIFY(recorded(&button));
        QVERIFY(!recorded(area.viewport()));
        QVERIFY(g_asked.contains(QStringLiteral("QScrollArea area")));
        Inspector::self()->setEventRecordingEnabled(false);
        setKeepsStandInCalls(false);
    }

    // Passive listeners hear the adapter's events only under GUI coverage.
    void listenersNeedCoverage_data()
    {
        QTest::addColumn<QByteArray>("coverage");
        QTest::addColumn<bool>("heard");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }

    void listenersNeedCoverage()
    {
        QFETCH(QByteArray, coverage);
        QFETCH(bool, heard);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WEXEL_GUI_COVERAGE"), QString::fromLatin1(coverage));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAllStandardError());
        QCOMPARE(output.trimmed(), heard ? QByteArray("heard 1") : QByteArray("heard 0"));
    }

    // A runner reaches the items below the container by name, clicks one and
    // reads the widget behind it through its native object.
    void throughTheRunner()
    {
        QtHookFixture fixture;
        QWidget top;
        top.setObjectName(QStringLiteral("main"));
        auto *board = new ItemBoard;
        board->setObjectName(QStringLiteral("board"));
        board->setParent(&top);
        board->setWindowTitle(QStringLiteral("Before"));
        addItem(board, "a", 0, "ListItem");
        Item *b = addItem(board, "b", 10, "ListItem");
        addItem(board, "c", 20, "ListItem");
        top.show();

        TestSupport::HookTestSeam seam;
        // Hierarchical names: the item's is its container's and its own.
        seam.setNamingScheme(1);
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();

        const int boardId = idOf(replyOf(seam.call(QStringLiteral("objectFind"), {QStringLiteral("main.board")})));
        const SharedPtr<Object> container = seam.hook()->objectById(boardId);
        QCOMPARE(retrieveQObject(container), static_cast<QObject *>(board));
        const SharedPtr<Object> item = hierarchyOf(container)->objectByQualifiedName(
            container, ObjectName(QStringLiteral("{type='ListItem' text='b'}")));
        QCOMPARE(dataOf(item), b);
        // The item's class went out on its own.
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);

        const int itemId = idOf(seam.hook()->objectToVariant(item));
        const QString name = replyOf(seam.call(QStringLiteral("qualifiedObjectName"), {itemId})).toString();
        QCOMPARE(name, QStringLiteral("main.board.ListItem2"));
        const int foundId = idOf(replyOf(seam.call(QStringLiteral("objectFind"), {name})));
        QCOMPARE(dataOf(seam.hook()->objectById(foundId)), b);

        QVERIFY(clickByName(name));
        // The centre of its own 10 x 10 rectangle.
        QCOMPARE(b->calls, QStringList{"click 5 5 0 1"});

        seam.clearMessages();
        const int nativeIndex = item->type()->property(QStringLiteral("nativeObject"))->index();
        const int nativeId = idOf(replyOf(seam.call(QStringLiteral("getProperty"), {itemId, nativeIndex})));
        const SharedPtr<Object> native = seam.hook()->objectById(nativeId);
        QVERIFY(native);
        QCOMPARE(native->type()->fullyQualifiedClassName(), QStringLiteral("Native::boards::Board"));
        // "Native" and "boards" are new; the class comes in one batch.
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerNamespace")).size(), 2);
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);

        const int titleIndex = native->type()->property(QStringLiteral("title"))->index();
        const int title = idOf(replyOf(seam.call(QStringLiteral("getProperty"), {nativeId, titleIndex})));
        QCOMPARE(seam.hook()->objectById(title)->toString(), QStringLiteral("Before"));
        const int setTitle = native->type()->methods(QStringLiteral("setTitle")).front()->id();
        const int text = idOf(replyOf(seam.call(QStringLiteral("createPrimitive"), {"char*", "After"})));
        QVERIFY(replyOf(seam.call(QStringLiteral("invoke"), {nativeId, setTitle, text})).isValid());
        QCOMPARE(board->windowTitle(), QStringLiteral("After"));
        itemsOf().remove(board);
    }
};

namespace {
// The child's side of listenersNeedCoverage: one event to a button.
int runChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUp();
    QtHookFixture fixture;
    QPushButton button;
    QEvent event(QEvent::User);
    fixture.application().notify(&button, &event, [](void *, QObject *, QEvent *) { return false; });
    std::printf("heard %d\n", g_heard > 0 ? 1 : 0);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(1, argv);
    QApplication app(argc, argv);
    tst_ExtensionManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_extensionmanager.moc"
