#include "fakeguiobject.h"
#include "functions_grabwidget.h"
#include "globalclass.h"
#include "grabwidget.h"
#include "inspector.h"
#include "menugeometrydelegates.h"
#include "methodlist.h"
#include "modelindexobject.h"
#include "qtguiobject.h"
#include "qtwrapperregistration.h"
#include "widgetinputfixture.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// Stands for a widget that draws with OpenGL, named in WEXEL_GRABWINDOW_CLASSES.
class MyGLView : public QWidget
{
    Q_OBJECT
};

class Other : public QWidget
{
    Q_OBJECT
};

namespace {

// Red left half, blue right half; notes who had the focus while painted.
class Painted : public QWidget
{
public:
    using QWidget::QWidget;
    QWidget *focusWhilePainted = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        focusWhilePainted = QApplication::focusWidget();
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

class FocusOutCount : public QObject
{
public:
    explicit FocusOutCount(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::FocusOut ? 1 : 0;
        return false;
    }
};

class ShowHideCount : public QObject
{
public:
    explicit ShowHideCount(QObject *watched) { watched->installEventFilter(this); }
    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        shows += event->type() == QEvent::Show ? 1 : 0;
        hides += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

QPixmap pixmapOf(const SharedPtr<Object> &result)
{
    return result ? *static_cast<QPixmap *>(result->data()) : QPixmap();
}

QPixmap green(QWidget *widget)
{
    QPixmap pixmap(widget->size());
    pixmap.fill(Qt::green);
    return pixmap;
}

// Bounds its objects have: (10, 20, width 0, height 30).
class FlatGeometry : public GeometryDelegate
{
public:
    FlatGeometry() : GeometryDelegate(QStringLiteral("QTimer")) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return Rect<>(10, 20, 0, 30, -1); }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override { return object; }
};

QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

// Pictures of widgets, GUI objects and actions.
class tst_GrabWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("WEXEL_GRABWINDOW_CLASSES", " MyGLView , Other,,");
        QtHookFixture fixture;
        // The bound classes first, so that the widget classes build on them.
        initQtTypes();
        WidgetInput::registerOnce();
        for (const QMetaObject *meta : {&QMenu::staticMetaObject, &QAction::staticMetaObject,
                                        &QTimer::staticMetaObject, &QGraphicsObject::staticMetaObject,
                                        &QTableView::staticMetaObject})
            QtClass::wrapClass(meta);
        initQtGUIObject();
        new MenuItemGeometryDelegate(QStringLiteral("QAction"));
        new FlatGeometry;
        initQtFunctions();
    }

    // Seven forms, each deprecated and answering a "QPixmap" value.
    void registered()
    {
        const MethodList methods = Inspector::self()->globalClass()->methods(QStringLiteral("grabWidget"));
        QStringList firsts;
        for (const Method *method : methods) {
            QCOMPARE(method->deprecationMessage(),
                     QStringLiteral("grabWidget() is deprecated. Please use object.grabScreenshot() instead."));
            QCOMPARE(method->returnType().type()->className(), QStringLiteral("QPixmap"));
            QCOMPARE(method->returnType().attribute(), ObjectAttribute::Value());
            firsts << method->signature().first().type()->className() + QLatin1Char('/')
                    + QString::number(method->signature().size());
        }
        for (const char *form : {"QWidget/1", "QWidget/2", "QtGUIObject/1", "QAction/1", "QModelIndex/1",
                                 "QGraphicsItem/1", "QGraphicsObject/1"})
            QVERIFY2(firsts.contains(QLatin1String(form)), qPrintable(firsts.join(QLatin1Char(' '))));
    }

    void rotation_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redPixel");
        QTest::newRow("0") << QByteArray("[General]\nDisplayRotation = 0\n") << QSize(100, 50) << QPoint(0, 0);
        QTest::newRow("90") << QByteArray("[General]\nDisplayRotation = 90\n") << QSize(50, 100) << QPoint(0, 99);
    }

    void rotation()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QSize, size);
        QFETCH(QPoint, redPixel);
        QtHookFixture fixture(settings);
        Painted widget;
        widget.resize(100, 50);
        const QPixmap pixmap = pixmapOf(grabWidgetWithOptions(&widget, 1));
        QCOMPARE(pixmap.size(), size);
        QCOMPARE(pixmap.toImage().pixelColor(redPixel), QColor(Qt::red));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void focus_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("keptDuringGrab");
        QTest::newRow("0 takes it") << 0 << false;
        QTest::newRow("1 keeps it") << 1 << true;
        QTest::newRow("8 takes it") << 8 << false;
    }

    void focus()
    {
        QFETCH(int, options);
        QFETCH(bool, keptDuringGrab);
        QtHookFixture fixture;
        QWidget top;
        auto *edit = new QLineEdit(&top);
        auto *painted = new Painted(&top);
        painted->setGeometry(0, 40, 60, 30);
        QVERIFY(WidgetInput::show(top));
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        painted->focusWhilePainted = nullptr;
        QVERIFY(grabWidgetWithOptions(painted, options));
        QCOMPARE(painted->focusWhilePainted == edit, keptDuringGrab);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void clip_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QSize>("size");
        QTest::newRow("whole widget") << 0 << QSize(300, 60);
        QTest::newRow("clipped to the window") << 8 << QSize(200, 60);
    }

    // A child larger than its window, from its top-left corner.
    void clip()
    {
        QFETCH(int, options);
        QFETCH(QSize, size);
        QtHookFixture fixture;
        QWidget top;
        top.resize(200, 100);
        auto *wide = new Painted(&top);
        wide->setGeometry(0, 0, 300, 60);
        const QPixmap pixmap = pixmapOf(grabWidgetWithOptions(wide, options));
        QCOMPARE(pixmap.size(), size);
        QCOMPARE(pixmap.toImage().pixelColor(0, 0), QColor(Qt::red));
    }

    void openGL_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromScreen");
        QTest::newRow("plain") << "plain" << false;
        QTest::newRow("contains a listed class") << "contains" << true;
        QTest::newRow("is a listed class") << "is" << true;
        QTest::newRow("parent named SoQtGL") << "named parent" << true;
        QTest::newRow("itself named GlxWidget") << "named" << true;
        QTest::newRow("prefix elsewhere in the name") << "name inside" << false;
    }

    void openGL()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fromScreen);
        QtHookFixture fixture;
        QWidget top;
        QWidget *target = nullptr;
        if (kind == QLatin1String("is")) {
            target = new Other;
            target->setParent(&top);
        } else {
            target = new Painted(&top);
        }
        target->setGeometry(10, 10, 40, 20);
        if (kind == QLatin1String("contains"))
            (new MyGLView)->setParent(new QWidget(target));
        if (kind == QLatin1String("named parent"))
            top.setObjectName(QStringLiteral("SoQtGLArea"));
        if (kind == QLatin1String("named"))
            target->setObjectName(QStringLiteral("GlxWidget1"));
        if (kind == QLatin1String("name inside"))
            target->setObjectName(QStringLiteral("mySoQtGL"));
        QCOMPARE(hasGL(target), fromScreen);
        // Whole pictures of such widgets go to the handler when there is one.
        setGrabPixmapHandler(&green);
        const QImage image = pixmapOf(grabWidgetWithOptions(target, 1)).toImage();
        setGrabPixmapHandler(nullptr);
        QCOMPARE(image.pixelColor(1, 1) == QColor(Qt::green), fromScreen);
    }

    // Without a handler the screen's picture of the widget's place.
    void openGLFromScreen()
    {
        QtHookFixture fixture;
        QWidget top;
        top.setObjectName(QStringLiteral("SoQtGLArea"));
        auto *target = new Painted(&top);
        target->setGeometry(10, 10, 40, 20);
        QVERIFY(WidgetInput::show(top, QSize(100, 60)));
        QTRY_VERIFY(!top.windowHandle()->screen()->grabWindow(0, top.x() + 11, top.y() + 11, 1, 1).isNull());
        const QImage image = pixmapOf(grabWidgetWithOptions(target, 1)).toImage();
        QCOMPARE(image.size(), QSize(40, 20));
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(38, 1), QColor(Qt::blue));
        QVERIFY(image.save(screenshotPath(QStringLiteral("grabwidget-from-screen.png"))));
    }

    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("both ends") << " \tMyGLView \n" << "MyGLView";
        QTest::newRow("inner space kept") << " a b " << "a b";
        QTest::newRow("only space") << "  " << "";
        QTest::newRow("empty") << "" << "";
    }

    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(QString::fromStdString(trimString(text.toStdString())), trimmed);
    }

    // Shown and hidden once, so that it has its size.
    void hiddenMenu()
    {
        QtHookFixture fixture;
        QMenu menu;
        menu.addAction(QStringLiteral("Open"));
        menu.addAction(QStringLiteral("Close"));
        const ShowHideCount count(&menu);
        const QPixmap pixmap = pixmapOf(grabWidgetWithOptions(&menu, 0));
        QCOMPARE(count.shows, 1);
        QCOMPARE(count.hides, 1);
        QVERIFY(menu.isHidden());
        QCOMPARE(pixmap.size(), menu.size());
        QVERIFY(pixmap.width() > 20);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("error");
        QTest::newRow("no widget") << "widget" << "grabWidget: invalid widget";
        QTest::newRow("no widget, options") << "widget options" << "grabWidget: invalid widget";
        QTest::newRow("GUI object of zero width")
            << "gui flat" << "grabWidget: Could not determine on-screen geometry for object of type ListItem";
        QTest::newRow("GUI object without geometry")
            << "gui none" << "grabWidget: Could not determine on-screen geometry for object of type ListItem";
        QTest::newRow("no action") << "null action" << "grabWidget: invalid widget of type QAction";
        QTest::newRow("action nowhere")
            << "action" << "grabWidget: Could not determine on-screen geometry for object of type QAction";
        QTest::newRow("no geometry delegate")
            << "qobject" << "grabWidget: Could not determine on-screen geometry for object of type QObject";
    }

    void failures()
    {
        QFETCH(QString, form);
        QFETCH(QString, error);
        QtHookFixture fixture;
        Inspector::self()->setError(QString());
        SharedPtr<Object> result;
        int options = 0;
        QAction action(QStringLiteral("Nowhere"));
        QObject plain;
        GUIObjectPtr held;
        if (form == QLatin1String("widget")) {
            void *args[] = {nullptr};
            result = grabWidget(args, nullptr);
        } else if (form == QLatin1String("widget options")) {
            void *args[] = {nullptr, &options};
            result = grabWidgetWithOptions(args, nullptr);
        } else if (form.startsWith(QLatin1String("gui"))) {
            GUIObject *object = nullptr;
            if (form == QLatin1String("gui flat")) {
                auto *flat = new FakeGUIObject<FakeGeometry>("ListItem");
                flat->rw = 0;
                object = flat;
            } else {
                object = new FakeGUIObject<>("ListItem");
            }
            held = GUIObjectPtr(object);
            void *args[] = {object};
            result = grabWidgetByGUIObject(args, nullptr);
        } else if (form == QLatin1String("null action")) {
            result = grabWidgetUsingGeometryDelegate(
                {Inspector::self()->createNull(classOfQObjectType<QAction>())}, nullptr);
        } else if (form == QLatin1String("action")) {
            result = grabWidgetUsingGeometryDelegate({WidgetInput::wrapped(&action)}, nullptr);
        } else {
            result = grabWidgetUsingGeometryDelegate({WidgetInput::wrapped(&plain)}, nullptr);
        }
        QVERIFY(!result);
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void modelIndex_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("error");
        QTest::newRow("cell") << "cell" << "";
        QTest::newRow("no item") << "none" << "grabWidget: Invalid QModelIndex";
        QTest::newRow("null item") << "null" << "grabWidget: Invalid QModelIndex";
        QTest::newRow("without a view") << "no view" << "grabWidget: Cannot grab QModelIndex without a view";
        QTest::newRow("hidden row") << "hidden" << "grabWidget: Cannot determine geometry of QModelIndex";
    }

    // A cell from its view's viewport; the focus stays where it is.
    void modelIndex()
    {
        QFETCH(QString, item);
        QFETCH(QString, error);
        QtHookFixture fixture;
        QStandardItemModel model(3, 2);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column)
                model.setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        }
        model.item(1, 1)->setBackground(Qt::red);
        QWidget top;
        auto *edit = new QLineEdit(&top);
        auto *view = new QTableView(&top);
        view->setModel(&model);
        view->setGeometry(0, 30, 260, 150);
        view->setRowHidden(2, true);
        QVERIFY(WidgetInput::show(top, QSize(280, 200)));
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        const FocusOutCount focusOuts(edit);
        SharedPtr<Object> object;
        if (item == QLatin1String("cell"))
            object = wrapModelIndex(view, model.index(1, 1));
        else if (item == QLatin1String("null"))
            object = Inspector::self()->createNull(modelIndexClass());
        else if (item == QLatin1String("no view"))
            object = wrapModelIndex(model.index(1, 1));
        else if (item == QLatin1String("hidden"))
            object = wrapModelIndex(view, model.index(2, 1));
        Inspector::self()->setError(QString());
        const SharedPtr<Object> result = grabModelIndex({object}, nullptr);
        QCOMPARE(Inspector::self()->lastError(), error);
        QCOMPARE(bool(result), error.isEmpty());
        QCOMPARE(focusOuts.count, 0);
        if (!result)
            return;
        const QImage image = pixmapOf(result).toImage();
        QCOMPARE(image.size(), view->visualRect(model.index(1, 1)).size());
        QCOMPARE(image.pixelColor(image.width() / 2, 1), QColor(Qt::red));
    }

    // Zero width is a valid rectangle for a delegate, and the screen is
    // asked; a GUI object of some size is taken from the screen too.
    void screenForms()
    {
        QtHookFixture fixture;
        Painted top;
        QVERIFY(WidgetInput::show(top, QSize(120, 80)));
        QTimer timer;
        Inspector::self()->setError(QString());
        QVERIFY(grabWidgetUsingGeometryDelegate({WidgetInput::wrapped(&timer)}, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QString());

        auto *object = new FakeGUIObject<FakeGeometry>("ListItem");
        const QPoint origin = top.mapToGlobal(QPoint(0, 0));
        object->rx = origin.x() + 2;
        object->ry = origin.y() + 2;
        object->rw = 10;
        object->rh = 6;
        const GUIObjectPtr held(object);
        void *args[] = {object};
        QTRY_VERIFY(!top.windowHandle()->screen()->grabWindow(0, object->rx, object->ry, 1, 1).isNull());
        const QImage image = pixmapOf(grabWidgetByGUIObject(args, nullptr)).toImage();
        QCOMPARE(image.size(), QSize(10, 6));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    }
};

QTEST_MAIN(tst_GrabWidget)
#include "tst_grabwidget.moc"
