#include "inspector.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qtwutil.h"
#include "topleveldelegate.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// Classes of older toolkits, known to the view tests by name only.
class Q3ListView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class Q3ScrollView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class QClipperWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {
// A style whose tool buttons open their menus at once.
class NoPopupDelayStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_ToolButton_PopupDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QString qualified(QWidget *widget)
{
    return wrapQObject(widget)->qualifiedName();
}

// Views of every kind and the widgets that belong to them, by key.
struct Views
{
    QWidget window;
    QGraphicsScene scene;
    QHash<QString, QObject *> objects;

    Views()
    {
        auto *canvas = new QGraphicsView(&scene, &window);
        auto *edit = new QLineEdit;
        scene.addWidget(edit);
        auto *list = new QListView(&window);
        auto *area = new QScrollArea(&window);
        auto *custom = new QScrollArea(&window);
        custom->setViewport(new QWidget);
        auto *combo = new QComboBox(&window);
        auto *scrollView = new Q3ScrollView(&window);
        auto *middle = new QWidget(scrollView);
        auto *oldList = new Q3ListView(&window);
        auto *mdi = new QMdiArea(&window);
        objects = { { "canvas", canvas },
                    { "canvas viewport", canvas->viewport() },
                    { "embedded edit", edit },
                    { "list", list },
                    { "list viewport", list->viewport() },
                    { "list scroll bars", list->verticalScrollBar()->parentWidget() },
                    { "area", area },
                    { "area viewport", area->viewport() },
                    { "custom", custom },
                    { "custom viewport", custom->viewport() },
                    { "combo", combo },
                    { "combo popup", combo->view()->parentWidget() },
                    { "scroll view", scrollView },
                    { "clipper", new QClipperWidget(scrollView) },
                    { "deep clipper", new QClipperWidget(middle) },
                    { "old list", oldList },
                    { "old list clipper", new QClipperWidget(oldList) },
                    { "mdi", mdi },
                    { "mdi window", mdi->addSubWindow(new QWidget) },
                    { "label", new QLabel(&window) } };
    }
    QObject *operator[](const QString &key) const { return objects.value(key); }
};
}

class tst_QtWUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            for (const QMetaObject *meta : { &QObject::staticMetaObject, &QWidget::staticMetaObject })
                QtClass::wrapClass(meta);
            initQObjectTreeDelegates();
        });
    }

    void hiddenBeforeDisabled_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("allowHidden");
        QTest::addColumn<QString>("message");
        QTest::newRow("hidden and disabled") << false << false << false << "Widget '%1' is hidden";
        QTest::newRow("hidden, allowed, disabled") << false << false << true << "Widget '%1' is disabled";
        QTest::newRow("shown and disabled") << true << false << false << "Widget '%1' is disabled";
        QTest::newRow("hidden but allowed") << false << true << true << QString();
        QTest::newRow("shown") << true << true << false << QString();
    }
    void hiddenBeforeDisabled()
    {
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QFETCH(bool, allowHidden);
        QFETCH(QString, message);
        QtHookFixture fixture;
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        auto *button = new QPushButton(QStringLiteral("OK"), &window);
        button->setObjectName(QStringLiteral("ok"));
        button->setEnabled(enabled);
        window.setVisible(shown);
        const FunctionCallResult<void> result = checkModalBlocked(button, allowHidden);
        QCOMPARE(result.errorMessage(), message.isEmpty() ? QString() : message.arg(qualified(button)));
        QCOMPARE(blockedByModal(button, allowHidden), !message.isEmpty());
    }

    void blockedByModalWindows_data()
    {
        QTest::addColumn<bool>("messageBox");
        QTest::newRow("message box") << true;
        QTest::newRow("dialog") << false;
    }
    void blockedByModalWindows()
    {
        QFETCH(bool, messageBox);
        QtHookFixture fixture;
        QWidget window;
        window.setObjectName(QStringLiteral("main"));
        auto *button = new QPushButton(QStringLiteral("Next"), &window);
        window.show();
        QVERIFY(!checkModalBlocked(button, false).isError());
        std::unique_ptr<QDialog> modal;
        if (messageBox)
            modal = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Title"),
                                                  QStringLiteral("Disk full"));
        else
            modal = std::make_unique<QDialog>();
        modal->setWindowModality(Qt::ApplicationModal);
        modal->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), modal.get());
        const QString expected = messageBox
            ? QStringLiteral("widget '%1' is blocked by a modal message box which says 'Disk full'.")
            : QStringLiteral("widget '%1' is blocked by a modal dialog");
        QCOMPARE(checkModalBlocked(button, false).errorMessage(), expected.arg(qualified(button)));
        // The modal window's own widgets are not blocked.
        QVERIFY(!checkModalBlocked(modal.get(), false).isError());
        modal->hide();
        QVERIFY(!checkModalBlocked(button, false).isError());
    }

    void simpleButtons()
    {
        QWidget window;
        QMenu menu;
        auto *withMenu = new QToolButton(&window);
        withMenu->setMenu(&menu);
        auto *plainTool = new QToolButton(&window);
        auto *push = new QPushButton(&window);
        QVERIFY(isSimpleButton(push));
        QVERIFY(isSimpleButton(plainTool));
        QVERIFY(!isSimpleButton(&window));
        const bool delayed = withMenu->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, withMenu) != 0;
        QCOMPARE(isSimpleButton(withMenu), delayed);
        NoPopupDelayStyle style;
        withMenu->setStyle(&style);
        QVERIFY(!isSimpleButton(withMenu));
        plainTool->setStyle(&style);
        QVERIFY(isSimpleButton(plainTool));
        withMenu->setStyle(nullptr);
        plainTool->setStyle(nullptr);
    }

    void checkBoxClickArea_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void checkBoxClickArea()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        auto *box = new QCheckBox(QStringLiteral("Accept the licence"), &window);
        box->setLayoutDirection(direction);
        box->resize(300, 30);
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        option.iconSize = box->iconSize();
        const QRect styled = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        const QRect rect = buttonRect(box);
        QCOMPARE(rect.right(), styled.right());
        QCOMPARE(rect.left(), direction == Qt::LeftToRight ? 0 : styled.left());
        auto *push = new QPushButton(&window);
        push->resize(80, 20);
        QCOMPARE(buttonRect(push), push->rect());
    }

    // Siblings placed around a target at (100, 100, 50x20).
    void neighbours_data()
    {
        QTest::addColumn<QList<QRect>>("siblings");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("above");
        const QRect leftA(20, 100, 40, 20);
        QTest::newRow("tie keeps the earlier") << QList<QRect>{ leftA, leftA } << 0 << -1;
        QTest::newRow("nearest left") << QList<QRect>{ QRect(0, 100, 20, 20), leftA } << 1 << -1;
        QTest::newRow("above and left") << QList<QRect>{ QRect(100, 40, 50, 20), leftA } << 1 << 0;
        QTest::newRow("left but too low") << QList<QRect>{ QRect(20, 200, 40, 20) } << -1 << -1;
        QTest::newRow("overlapping is neither") << QList<QRect>{ QRect(90, 90, 40, 40) } << -1 << -1;
    }
    void neighbours()
    {
        QFETCH(QList<QRect>, siblings);
        QFETCH(int, left);
        QFETCH(int, above);
        QWidget parent;
        QList<QWidget *> widgets;
        for (const QRect &rect : siblings) {
            auto *sibling = new QLabel(&parent);
            sibling->setGeometry(rect);
            widgets.append(sibling);
        }
        auto *target = new QLineEdit(&parent);
        target->setGeometry(100, 100, 50, 20);
        auto *hidden = new QLabel(&parent);
        hidden->setGeometry(60, 100, 30, 20);
        parent.show();
        hidden->hide();
        QWidget *l = nullptr;
        QWidget *a = nullptr;
        leftAndAboveNeighbor(target, &l, &a);
        QCOMPARE(l, left < 0 ? nullptr : widgets.at(left));
        QCOMPARE(a, above < 0 ? nullptr : widgets.at(above));
        // Without a parent the outputs stay as they were.
        QWidget orphan;
        QWidget *untouched = &parent;
        leftAndAboveNeighbor(&orphan, &untouched, nullptr);
        QCOMPARE(untouched, &parent);
    }

    // Each object with a class name: the view isViewType finds, whether
    // it is any view, and the view a press on it belongs to.
    void viewTypes_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("any");
        QTest::addColumn<QString>("drag");
        QTest::newRow("the view itself") << "canvas" << QByteArray("QGraphicsView") << "canvas" << true << "canvas";
        QTest::newRow("the view as scroll area")
            << "canvas" << QByteArray("QAbstractScrollArea") << "canvas" << true << "canvas";
        QTest::newRow("a graphics viewport")
            << "canvas viewport" << QByteArray("QAbstractScrollArea") << "canvas" << true << "canvas";
        QTest::newRow("a graphics viewport is no list")
            << "canvas viewport" << QByteArray("QListView") << "" << true << "";
        QTest::newRow("an item viewport") << "list viewport" << QByteArray("QAbstractItemView") << "list" << true
                                          << "list";
        QTest::newRow("a scroll area's viewport")
            << "area viewport" << QByteArray("QAbstractScrollArea") << "area" << false << "area";
        QTest::newRow("a viewport set later")
            << "custom viewport" << QByteArray("QAbstractScrollArea") << "custom" << false << "custom";
        QTest::newRow("scroll bars are no viewport")
            << "list scroll bars" << QByteArray("QAbstractScrollArea") << "" << false << "";
        QTest::newRow("a transparent child") << "combo popup" << QByteArray("QComboBox") << "combo" << false
                                             << "combo";
        QTest::newRow("a clipper under an alias") << "clipper" << QByteArray("QScrollView") << "scroll view"
                                                  << false << "scroll view";
        QTest::newRow("a clipper two levels down")
            << "deep clipper" << QByteArray("Q3ScrollView") << "scroll view" << false << "scroll view";
        QTest::newRow("an old list's clipper")
            << "old list clipper" << QByteArray("QListView") << "old list" << true << "old list";
        QTest::newRow("an embedded widget is no child of the view")
            << "embedded edit" << QByteArray("QGraphicsView") << "" << false << "";
        QTest::newRow("a sub-window belongs to its area")
            << "mdi window" << QByteArray("QMdiArea") << "" << false << "mdi";
        QTest::newRow("a label") << "label" << QByteArray("QAbstractScrollArea") << "" << false << "";
    }

    void viewTypes()
    {
        QFETCH(QString, object);
        QFETCH(QByteArray, name);
        QFETCH(QString, view);
        QFETCH(bool, any);
        QFETCH(QString, drag);
        Views views;
        QVERIFY(views[object]);
        QObject *found = &views.window;
        QCOMPARE(isViewType(views[object], name.constData(), &found), !view.isEmpty());
        QCOMPARE(found, views[view]);
        QCOMPARE(isAnyViewType(views[object]), any);
        QCOMPARE(dragRealWidget(views[object], name.constData()), views[drag]);
    }

    void kinds()
    {
        QWidget window;
        auto *label = new QLabel(QStringLiteral("&Name:"), &window);
        auto *box = new QGroupBox(QStringLiteral("Options"), &window);
        auto *toolBox = new QToolBox(&window);
        toolBox->addItem(new QWidget, QStringLiteral("First"));
        toolBox->addItem(new QWidget, QStringLiteral("Second"));
        toolBox->setCurrentIndex(1);
        auto *slider = new QSlider(&window);
        slider->setValue(7);
        auto *combo = new QComboBox(&window);
        combo->setEditable(true);
        QCOMPARE(widgetText(label), QStringLiteral("&Name:"));
        QCOMPARE(widgetText(box), QStringLiteral("Options"));
        QCOMPARE(widgetText(toolBox), QStringLiteral("Second"));
        QCOMPARE(widgetText(&window), QString());
        QCOMPARE(sliderWidgetValue(slider), 7);
        QCOMPARE(sliderWidgetValue(&window), -1);
        QCOMPARE(isComboList(combo->lineEdit()), nullptr);
        QCOMPARE(isComboList(combo->view()), static_cast<QObject *>(combo));
        QCOMPARE(parentInheriting(combo->lineEdit(), "QComboBox"), static_cast<QWidget *>(combo));
    }
};

QTEST_MAIN(tst_QtWUtil)
#include "tst_qtwutil.moc"
