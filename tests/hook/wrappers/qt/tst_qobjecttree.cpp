#include "delegatefactory.h"
#include "enum.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "objectname.h"
#include "qobjectdumpobjecttreedelegate.h"
#include "qobjectfilter.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "stablenamescope.h"
#include "stdoutcapture.h"
#include "topleveldelegate.h"
#include "widgetdesktopimage.h"
#include "windowcontainerhierarchydelegate.h"
#include "windowpropertyvaluedelegate.h"
#include "windowstate.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizard>
#include <QtWidgets/private/qwindowcontainer_p.h>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using TestSupport::HookTestSeam;

class DerivedTimer : public QTimer
{
    Q_OBJECT
};

class SpecialLabel : public QLabel
{
    Q_OBJECT
};

// A window class the quick rule looks at by name.
class QQuickWindow : public QWindow
{
    Q_OBJECT
};

namespace {
QByteArray settingsWith(const QByteArray &lines)
{
    return QByteArrayLiteral("[General]\n"
                             "Blacklisted Type Names = \"QTimer\", \"QRubberBand\"\n")
        + lines;
}

QString nameOf(QObject *object)
{
    return wrapAndRegisterQObject(object)->name();
}

ObjectHierarchyDelegate *qobjectTree()
{
    return static_cast<ObjectHierarchyDelegate *>(Application::s_qobjectDelegate);
}

// The hierarchy delegate of the inspector's top-level objects.
ToplevelDelegate *toplevels()
{
    return static_cast<ToplevelDelegate *>(
        DelegateFactory::self()->delegate(QStringLiteral("Wexel::ToplevelQt"), Delegate::Hierarchy));
}
}

class tst_QObjectTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            for (const QMetaObject *meta : {&QObject::staticMetaObject, &QWidget::staticMetaObject,
                                            &QWindow::staticMetaObject, &QWindowContainer::staticMetaObject})
                QtClass::wrapClass(meta);
            Inspector::self()->setUniqueProperty(QStringLiteral("QAbstractButton"), QStringLiteral("text"));
            Inspector::self()->setUniqueProperty(QStringLiteral("QWidget"), QStringLiteral("windowTitle"));
            Inspector::self()->setUniqueProperty(QStringLiteral("QWindow"), QStringLiteral("title"));
            initQObjectTreeDelegates();
            initQWindowContainerDelegates();
            new WindowPropertyValueDelegate;
            new WindowStateClass;
        });
    }

    void filters_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("viewport");

        const QByteArray none;
        QTest::newRow("timer by its exact name") << none << "timer" << true << false << false;
        QTest::newRow("a derived timer") << none << "derived timer" << false << false << false;
        QTest::newRow("a derived timer, type listed")
            << QByteArray("Blacklisted Types = \"QTimer\"\n") << "derived timer" << true << false << false;
        QTest::newRow("label, labels listed") << QByteArray("Blacklisted Types = \"QLabel\"\n") << "label" << true
                                              << false << false;
        QTest::newRow("whitelisted subclass")
            << QByteArray("Blacklisted Types = \"QLabel\"\nWhitelisted Types = \"SpecialLabel\"\n") << "special label"
            << false << false << false;
        QTest::newRow("the whitelist does not lift an exact name")
            << QByteArray("Whitelisted Types = \"QTimer\"\n") << "timer" << true << false << false;
        QTest::newRow("hidden offscreen quick window") << none << "offscreen window" << true << false << false;
        QTest::newRow("quick window titled otherwise") << none << "titled window" << false << false << false;
        QTest::newRow("viewport of a scroll area") << none << "viewport" << false << true << true;
        QTest::newRow("viewport name without a scroll area") << none << "fake viewport" << false << false << false;
        QTest::newRow("viewports not filtered") << QByteArray("FilterViewportWidget = 0\n") << "viewport" << false
                                                << false << true;
        QTest::newRow("combo popup, viewports not filtered")
            << QByteArray("FilterViewportWidget = 0\n") << "combo popup" << false << true << false;
        QTest::newRow("combo popup") << none << "combo popup" << false << true << false;
    }
    void filters()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, object);
        QFETCH(bool, ignored);
        QFETCH(bool, transparent);
        QFETCH(bool, viewport);
        QtHookFixture fixture(settingsWith(settings));

        QTimer timer;
        DerivedTimer derived;
        QLabel label;
        SpecialLabel special;
        QQuickWindow offscreen;
        offscreen.setTitle(QStringLiteral("Offscreen"));
        QQuickWindow titled;
        titled.setTitle(QStringLiteral("Other"));
        QScrollArea area;
        QWidget plain;
        QWidget fake(&plain);
        fake.setObjectName(QStringLiteral("qt_scrollarea_viewport"));
        QComboBox combo;
        combo.addItem(QStringLiteral("one"));
        combo.showPopup();
        QObject *popup = combo.findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
        for (QObject *c : combo.children()) {
            if (c->inherits("QComboBoxPrivateContainer"))
                popup = c;
        }
        const QHash<QString, QObject *> objects{
            {QStringLiteral("timer"), &timer},           {QStringLiteral("derived timer"), &derived},
            {QStringLiteral("label"), &label},           {QStringLiteral("special label"), &special},
            {QStringLiteral("offscreen window"), &offscreen}, {QStringLiteral("titled window"), &titled},
            {QStringLiteral("viewport"), area.viewport()}, {QStringLiteral("fake viewport"), &fake},
            {QStringLiteral("combo popup"), popup}};
        QObject *o = objects.value(object);
        QVERIFY(o);
        QCOMPARE(isIgnored(o), ignored);
        QCOMPARE(isTransparentChildWidget(o), transparent);
        QCOMPARE(isViewportWidget(o), viewport);
        combo.hidePopup();
    }

    // A shown quick window titled "Offscreen" is seen again.
    void shownOffscreenWindowIsSeen()
    {
        QtHookFixture fixture;
        QQuickWindow window;
        window.setTitle(QStringLiteral("Offscreen"));
        QVERIFY(isIgnored(&window));
        window.show();
        QVERIFY(!isIgnored(&window));
    }

    void simplifiedType()
    {
        QtHookFixture fixture;
        QObjectDumpObjectTreeDelegate *dump = static_cast<QObjectDumpObjectTreeDelegate *>(
            DelegateFactory::self()->delegate(QStringLiteral("QObject"), Delegate::DumpObjectTree));
        QVERIFY(dump);
        QPushButton button;
        QString type = QStringLiteral("untouched");
        QVERIFY(!dump->simplifiedType(wrapQObject(&button), &type));
        QCOMPARE(type, QStringLiteral("untouched"));
        QVERIFY(!dump->simplifiedType(SharedPtr<Object>(), &type));

        // No QML module's import folder is installed: the engine gets a
        // type of its own.
        qmlRegisterType<QObject>("Plain", 1, 0, "Plain");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Plain 1.0\nPlain { property int extra: 1 }", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        QVERIFY(QByteArray(made->metaObject()->className()).startsWith("QObject_QML_"));
        QVERIFY(dump->simplifiedType(wrapQObject(made.get()), &type));
        QCOMPARE(type, QStringLiteral("QObject"));
    }

    void siblingNames_data()
    {
        QTest::addColumn<QStringList>("objectNames");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("equal names go by their texts")
            << QStringList{"a", "b", "a"} << QStringList{"One", "Two", "Three"} << QStringList{"One", "b", "Three"};
        QTest::newRow("no names, no texts") << QStringList{"", "", ""} << QStringList{"", "", ""}
                                            << QStringList{"QPushButton1", "QPushButton2", "QPushButton3"};
        QTest::newRow("a name already taken")
            << QStringList{"", "QPushButton1", ""} << QStringList{"", "", ""}
            << QStringList{"QPushButton2", "QPushButton1", "QPushButton3"};
        QTest::newRow("unnamed is always made up") << QStringList{"unnamed"} << QStringList{"Go"} << QStringList{"Go"};
        QTest::newRow("a text of unnamed") << QStringList{""} << QStringList{"unnamed"} << QStringList{"QPushButton1"};
        QTest::newRow("mnemonics dropped") << QStringList{"", ""} << QStringList{"&Save", "Fish && &Chips"}
                                           << QStringList{"Save", "Fish & Chips"};
        QTest::newRow("a text equal to a sibling's name")
            << QStringList{"", "Save"} << QStringList{"Save", ""} << QStringList{"QPushButton1", "Save"};
    }
    void siblingNames()
    {
        QFETCH(QStringList, objectNames);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        QtHookFixture fixture;
        QWidget parent;
        QList<QPushButton *> buttons;
        for (int i = 0; i < objectNames.size(); ++i) {
            auto *button = new QPushButton(texts.at(i), &parent);
            button->setObjectName(objectNames.at(i));
            buttons.append(button);
        }
        QStringList cached;
        QStringList fresh;
        for (QPushButton *button : buttons) {
            cached.append(nameOf(button));
            fresh.append(static_cast<QObjectHierarchyDelegateBase *>(toplevels())->QObjectHierarchyDelegateBase::name(
                wrapAndRegisterQObject(button)));
        }
        QCOMPARE(cached, names);
        QCOMPARE(fresh, names);
    }

    // Names handed out stay while siblings come and go; a new child takes
    // the next free number.
    void namesStayStable()
    {
        QtHookFixture fixture;
        QWidget parent;
        auto *first = new QWidget(&parent);
        auto *second = new QWidget(&parent);
        auto *third = new QWidget(&parent);
        QCOMPARE((QStringList{nameOf(first), nameOf(second), nameOf(third)}),
                 (QStringList{"QWidget1", "QWidget2", "QWidget3"}));
        delete first;
        auto *later = new QWidget(&parent);
        QCOMPARE((QStringList{nameOf(second), nameOf(third), nameOf(later)}),
                 (QStringList{"QWidget2", "QWidget3", "QWidget1"}));
        auto *fourth = new QWidget(&parent);
        QCOMPARE(nameOf(fourth), QStringLiteral("QWidget4"));
        // A generated name is not taken back when the object gets its own.
        second->setObjectName(QStringLiteral("own"));
        QCOMPARE(nameOf(second), QStringLiteral("QWidget2"));
        QVERIFY(QObjectHierarchyDelegate::hasCachedNames(&parent));
        QObjectHierarchyDelegate::resetTree();
        QVERIFY(!QObjectHierarchyDelegate::hasCachedNames(&parent));
        QCOMPARE(nameOf(second), QStringLiteral("own"));
    }

    void names()
    {
        QtHookFixture fixture(settingsWith(QByteArray()));
        QCOMPARE(ObjectHierarchyDelegateBase::escapeName(QStringLiteral("a.b\\c")), QStringLiteral("a\\.b\\\\c"));
        QObject lonely;
        QCOMPARE(nameOf(&lonely), QString());
        QWidget top;
        top.setObjectName(QStringLiteral("top"));
        auto *only = new QLabel(&top);
        const SharedPtr<Object> wrapped = wrapAndRegisterQObject(only);
        // The default name counts the parent's children of the same class.
        QCOMPARE(static_cast<ObjectHierarchyDelegateBase *>(toplevels())->ObjectHierarchyDelegateBase::name(wrapped),
                 QStringLiteral("QLabel1"));
        QCOMPARE(static_cast<ObjectHierarchyDelegateBase *>(toplevels())->ObjectHierarchyDelegateBase::name(
                     wrapAndRegisterQObject(&lonely)),
                 QStringLiteral("anonymous"));
        // Braces below a parent are plain text.
        auto *braced = new QWidget(&top);
        braced->setObjectName(QStringLiteral("{type='QWidget'}"));
        QCOMPARE(qobjectTree()->childByName(wrapAndRegisterQObject(&top), QStringLiteral("{type='QWidget'}"))->data(),
                 static_cast<void *>(braced));
        QVERIFY(!qobjectTree()->childByName(wrapAndRegisterQObject(&top), QStringLiteral("nothing")));
        // An ignored object has no name, and says so.
        auto *timer = new QTimer(&top);
        fixture.takeLog();
        QCOMPARE(static_cast<QObjectHierarchyDelegateBase *>(toplevels())->QObjectHierarchyDelegateBase::name(
                     wrapAndRegisterQObject(timer)),
                 QString());
        QVERIFY(fixture.takeLog().contains("No name found for  (QTimer)"));
    }

    void scrollAreaIsLookedThrough()
    {
        QtHookFixture fixture;
        HookTestSeam seam;
        seam.setNamingScheme(1);
        QScrollArea area;
        area.setObjectName(QStringLiteral("area"));
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("inner"));
        area.setWidget(inner);
        const SharedPtr<Object> wrappedInner = wrapAndRegisterQObject(inner);
        QCOMPARE(wrappedInner->parent()->data(), static_cast<void *>(&area));
        QCOMPARE(wrapAndRegisterQObject(area.viewport())->qualifiedName(), QStringLiteral("area"));
        const ObjectList children = wrapAndRegisterQObject(&area)->children();
        bool found = false;
        for (const SharedPtr<Object> &c : children)
            found = found || c->data() == inner;
        QVERIFY(found);
    }

    void hierarchicalName()
    {
        QtHookFixture fixture;
        HookTestSeam seam;
        seam.setNamingScheme(1);
        QWidget main;
        main.setObjectName(QStringLiteral("mainWindow"));
        auto *panel = new QWidget(&main);
        panel->setObjectName(QStringLiteral("panel"));
        auto *ok = new QPushButton(QStringLiteral("OK"), panel);
        ok->setObjectName(QStringLiteral("okButton"));
        QCOMPARE(wrapAndRegisterQObject(ok)->qualifiedName(), QStringLiteral("mainWindow.panel.okButton"));
        ObjectHierarchyDelegateBase::setKnownObjectName(wrapAndRegisterQObject(panel), QStringLiteral(":fixed"));
        QCOMPARE(wrapAndRegisterQObject(panel)->qualifiedName(), QStringLiteral(":fixed"));

        // Deferred deletions run first; a name for an object gone by then is empty.
        auto *doomed = new QWidget(&main);
        const SharedPtr<Object> wrapped = wrapAndRegisterQObject(doomed);
        doomed->deleteLater();
        fixture.takeLog();
        QCOMPARE(qobjectTree()->qualifiedName(wrapped), QString());
        QVERIFY(fixture.takeLog().contains("QObject of type QWidget deleted during name generation"));
    }

    // Inside a stable-names scope names are reused, yet they come out as
    // they would outside it when siblings come and go, and after a renewal
    // also when deferred deletions run and objects are renamed.
    void namesInsideStableScope_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("renew");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing changes") << "" << false
                                         << QStringList{"top.QWidget1", "top.QWidget2", "top.QWidget3", "top.own"};
        QTest::newRow("a sibling deleted")
            << "delete" << false << QStringList{"top.QWidget1", "top.QWidget3", "top.own"};
        QTest::newRow("a child added") << "add" << false
                                       << QStringList{"top.QWidget1", "top.QWidget2", "top.QWidget3", "top.own",
                                                      "top.QWidget4"};
        QTest::newRow("a deferred deletion, then events")
            << "deleteLater" << true << QStringList{"top.QWidget1", "top.QWidget3", "top.own"};
        QTest::newRow("a rename, then events")
            << "rename" << true << QStringList{"top.QWidget1", "top.QWidget2", "top.QWidget3", "top.renamed"};
    }
    void namesInsideStableScope()
    {
        QFETCH(QString, change);
        QFETCH(bool, renew);
        QFETCH(QStringList, names);
        QtHookFixture fixture;
        HookTestSeam seam;
        seam.setNamingScheme(1);
        QWidget top;
        top.setObjectName(QStringLiteral("top"));
        QList<QPointer<QWidget>> children;
        for (int i = 0; i < 3; ++i)
            children.append(new QWidget(&top));
        auto *own = new QWidget(&top);
        own->setObjectName(QStringLiteral("own"));
        children.append(own);
        const auto qualified = [&children] {
            QStringList out;
            for (QWidget *child : std::as_const(children)) {
                if (child)
                    out.append(wrapAndRegisterQObject(child)->qualifiedName());
            }
            return out;
        };
        QStringList inside;
        {
            const StableNamesScope scope;
            QCOMPARE(qualified().size(), 4);
            if (change == QLatin1String("delete"))
                delete children.at(1);
            else if (change == QLatin1String("add"))
                children.append(new QWidget(&top));
            else if (change == QLatin1String("deleteLater"))
                children.at(1)->deleteLater();
            else if (change == QLatin1String("rename"))
                own->setObjectName(QStringLiteral("renamed"));
            if (renew)
                StableNamesScope::renew();
            inside = qualified();
        }
        QCOMPARE(inside, names);
        QCOMPARE(qualified(), names);
    }

    void topLevels()
    {
        QtHookFixture fixture(settingsWith(QByteArray()));
        QWidget first;
        first.setObjectName(QStringLiteral("first"));
        QWindow window;
        window.setObjectName(QStringLiteral("window"));
        QTimer *ignored = new QTimer(&first);
        Q_UNUSED(ignored);
        QList<QObject *> *tree = QObjectHierarchyDelegate::qobject_tree();
        QVERIFY(tree);
        QVERIFY(tree->contains(&first));
        QVERIFY(tree->contains(&window));
        QCOMPARE(tree->count(&first), 1);
        // Not added again without "AlwaysAddTopLevels".
        QWidget second;
        QObjectHierarchyDelegate::qobject_tree();
        QVERIFY(!tree->contains(&second));
        // Events add it; destruction removes it.
        QShowEvent show;
        fixture.application().notify(&second, &show, [](void *, QObject *, QEvent *) { return false; });
        QVERIFY(tree->contains(&second));
        auto *third = new QWidget;
        QObjectHierarchyDelegate::add_qobject(third);
        delete third;
        QVERIFY(!tree->contains(third));

        QTimer timer;
        QObjectHierarchyDelegate::add_qobject(&timer);
        ObjectList tops = toplevels()->children(SharedPtr<Object>());
        QList<void *> seen;
        for (const SharedPtr<Object> &top : tops)
            seen.append(top->data());
        QVERIFY(seen.contains(&first));
        QVERIFY(seen.contains(&window));
        QVERIFY(!seen.contains(&timer));
        QVERIFY(tree->contains(&timer));
        QCOMPARE(toplevels()->numChildren(SharedPtr<Object>()), int(seen.size()));
        QCOMPARE(Inspector::self()->numObjects(), int(seen.size()));
    }

    // The inspector lists a shown wizard; its page's buttons carry their names.
    void wizardPageEndToEnd()
    {
        QtHookFixture fixture(settingsWith(QByteArray()));
        HookTestSeam seam;
        seam.setNamingScheme(1);
        QWizard wizard;
        wizard.setObjectName(QStringLiteral("wizard"));
        auto *page = new QWizardPage;
        page->setObjectName(QStringLiteral("page"));
        auto *layout = new QVBoxLayout(page);
        const QStringList names{"a", "b", "a"};
        const QStringList texts{"One", "Two", "Three"};
        QList<QPushButton *> buttons;
        for (int i = 0; i < 3; ++i) {
            buttons.append(new QPushButton(texts.at(i)));
            buttons.last()->setObjectName(names.at(i));
            layout->addWidget(buttons.last());
        }
        new QTimer(page);
        wizard.addPage(page);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QShowEvent show;
        fixture.application().notify(&wizard, &show, [](void *, QObject *, QEvent *) { return false; });

        const ObjectList objects = Inspector::self()->objects();
        SharedPtr<Object> shown;
        for (const SharedPtr<Object> &o : objects) {
            if (o->data() == &wizard)
                shown = o;
        }
        QVERIFY(shown);
        const SharedPtr<Object> wrappedPage = wrapAndRegisterQObject(page);
        QStringList childNames;
        for (const SharedPtr<Object> &c : wrappedPage->children()) {
            if (qobject_cast<QPushButton *>(static_cast<QObject *>(c->data())))
                childNames.append(c->name());
            QVERIFY(!qobject_cast<QTimer *>(static_cast<QObject *>(c->data())));
        }
        QCOMPARE(childNames, (QStringList{"One", "b", "Three"}));
        QCOMPARE(wrapAndRegisterQObject(buttons.at(2))->qualifiedName().section(QLatin1Char('.'), -2),
                 QStringLiteral("page.Three"));
        QCOMPARE(wrappedPage->childByName(QStringLiteral("Three"))->data(), static_cast<void *>(buttons.at(2)));
    }

    void alwaysAddTopLevels()
    {
        QtHookFixture fixture(QByteArrayLiteral("[General]\nAlwaysAddTopLevels = 1\n"));
        QObjectHierarchyDelegate::qobject_tree();
        QWidget later;
        QVERIFY(QObjectHierarchyDelegate::qobject_tree()->contains(&later));
    }

    void desktopImage_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("shrink");
        QTest::addColumn<bool>("grabbed");
        QTest::newRow("one full-size widget") << "" << 0 << true;
        QTest::newRow("one pixel smaller") << "" << 1 << false;
        QTest::newRow("a second visible widget") << "visible" << 0 << false;
        QTest::newRow("a second hidden widget") << "hidden" << 0 << true;
        QTest::newRow("a second minimized widget") << "minimized" << 0 << true;
    }
    void desktopImage()
    {
        QFETCH(QString, second);
        QFETCH(int, shrink);
        QFETCH(bool, grabbed);
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(screen, QSize(800, 800));
        QWidget main;
        main.setGeometry(0, 0, screen.width() - shrink, screen.height());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget other;
        other.resize(50, 50);
        if (second == QLatin1String("visible"))
            other.show();
        else if (second == QLatin1String("minimized"))
            other.showMinimized();
        QImage image;
        double scale = -1;
        QCOMPARE(qWidgetDesktopImage(&image, &scale), grabbed);
        QCOMPARE(scale, grabbed ? 1.0 : -1.0);
        if (grabbed)
            QCOMPARE(image.size(), screen);
        QVERIFY(qWidgetDesktopImage(&image, nullptr) == grabbed);
    }

    // The grab follows the device pixel ratio.
    void desktopImageScale()
    {
        if (qEnvironmentVariableIsSet("TST_SCALED_CHILD")) {
            QWidget widget;
            widget.resize(QGuiApplication::primaryScreen()->size());
            widget.show();
            QVERIFY(QTest::qWaitForWindowExposed(&widget));
            QImage image;
            double scale = 0;
            QVERIFY(qWidgetDesktopImage(&image, &scale));
            std::printf("scale %.1f width %d of %d\n", scale, image.width(), widget.width());
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_SCALED_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("desktopImageScale")});
        QVERIFY(child.waitForFinished(50000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains("scale 2.0 width 800 of 400"), out.constData());
    }

    void windowContainer()
    {
        QtHookFixture fixture;
        QWidget top;
        auto *window = new QWindow;
        window->setObjectName(QStringLiteral("embedded"));
        QWidget *container = QWidget::createWindowContainer(window, &top);
        container->setObjectName(QStringLiteral("container"));
        const SharedPtr<Object> wrapped = wrapAndRegisterQObject(container);
        ObjectHierarchyDelegate *delegate = getDelegate<ObjectHierarchyDelegate>(wrapped->type());
        QVERIFY(delegate);
        const int plain = qobjectTree()->numChildren(wrapped);
        QCOMPARE(delegate->numChildren(wrapped), plain + 1);
        QCOMPARE(delegate->child(wrapped, plain)->data(), static_cast<void *>(window));
        QVERIFY(!delegate->child(wrapped, plain + 1));
        QCOMPARE(delegate->children(wrapped).size(), plain + 1);
        QCOMPARE(delegate->children(wrapped).at(plain)->data(), static_cast<void *>(window));
        // A child of the same name loses against the window.
        auto *twin = new QObject(container);
        twin->setObjectName(QStringLiteral("embedded"));
        QCOMPARE(delegate->childByName(wrapped, QStringLiteral("embedded"))->data(), static_cast<void *>(window));
        QCOMPARE(delegate->qualifiedName(wrapped), qobjectTree()->qualifiedName(wrapped));
    }

    void containerChildren_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<int>("count");
        QTest::newRow("three children and a window") << true << 4;
        QTest::newRow("three children") << false << 3;
    }
    void containerChildren()
    {
        QFETCH(bool, embedded);
        QFETCH(int, count);
        QtHookFixture fixture;
        QWidget top;
        auto *window = new QWindow;
        QWidget *container = QWidget::createWindowContainer(window, &top);
        // The container's own children are its window's; three more go beside it.
        const QObjectList own = container->children();
        for (QObject *c : own)
            c->setParent(nullptr);
        for (int i = 0; i < 3; ++i)
            new QObject(container);
        if (!embedded)
            static_cast<QWindowContainer *>(container)->setParent(&top);
        std::unique_ptr<QWindow> detached(embedded ? nullptr : window);
        if (!embedded)
            window->setParent(nullptr);
        const SharedPtr<Object> wrapped = wrapAndRegisterQObject(container);
        ObjectHierarchyDelegate *delegate = getDelegate<ObjectHierarchyDelegate>(wrapped->type());
        QCOMPARE(delegate->numChildren(wrapped), count);
        QCOMPARE(bool(delegate->child(wrapped, 3)), embedded);
        QVERIFY(!delegate->child(wrapped, 4));
    }

    void registry()
    {
        QtHookFixture fixture;
        const Class *windowClass = Inspector::self()->type(QStringLiteral("QWindow"));
        const PropertyValueDelegate *first = propertyValueDelegate(windowClass);
        QVERIFY(first);
        WindowPropertyValueDelegate *second = nullptr;
        const QByteArray refused = TestSupport::captureStderr([&] { second = new WindowPropertyValueDelegate; });
        QCOMPARE(refused, QByteArrayLiteral("Duplicated delegate registration for class QWindow\n"));
        QCOMPARE(propertyValueDelegate(windowClass), first);
        fixture.takeLog();
        registerPropertyValueDelegate(second, "NoSuchClass");
        QVERIFY(fixture.takeLog().contains("Trying to register PropertyValue Delegate for unknown Class NoSuchClass"));
        // A subclass without a delegate of its own uses its nearest ancestor's.
        QtClass::wrapClass(&QQuickWindow::staticMetaObject);
        QCOMPARE(propertyValueDelegate(Inspector::self()->type(QStringLiteral("QQuickWindow"))), first);
        QVERIFY(!propertyValueDelegate(Inspector::self()->type(QStringLiteral("QObject"))));
        QVERIFY(!propertyValueDelegate(nullptr));
    }

    void windowContainerProperty()
    {
        QtHookFixture fixture;
        HookTestSeam seam;
        seam.setNamingScheme(1);
        const Class *windowClass = Inspector::self()->type(QStringLiteral("QWindow"));
        const PropertyValueDelegate *delegate = propertyValueDelegate(windowClass);
        QWidget top;
        top.setObjectName(QStringLiteral("top"));
        auto *embedded = new QWindow;
        QWidget *container = QWidget::createWindowContainer(embedded, &top);
        container->setObjectName(QStringLiteral("box"));
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QString value = QStringLiteral("untouched");
        QVERIFY(delegate->getPropertyValue(nullptr, QStringLiteral("container"), wrapQObject(embedded), false, value));
        QCOMPARE(value, QStringLiteral("top.box"));
        QCOMPARE(findWindowContainer(embedded), static_cast<QWindowContainer *>(container));

        value = QStringLiteral("untouched");
        QVERIFY(!delegate->getPropertyValue(nullptr, QStringLiteral("Container"), wrapQObject(embedded), false, value));
        QWindow alone;
        QVERIFY(!delegate->getPropertyValue(nullptr, QStringLiteral("container"), wrapQObject(&alone), false, value));
        QWindow child(&alone);
        QVERIFY(!delegate->getPropertyValue(nullptr, QStringLiteral("container"), wrapQObject(&child), false, value));
        QVERIFY(!delegate->getPropertyValue(nullptr, QStringLiteral("container"), wrapQObject(&top), false, value));
        QCOMPARE(value, QStringLiteral("untouched"));
        QVERIFY(delegate->extraObjectProperties(wrapQObject(embedded)).isEmpty());
    }

    void windowState()
    {
        const Class *cls = Inspector::self()->type(QStringLiteral("WindowState"));
        QVERIFY(cls);
        QCOMPARE(cls->numEnums(), 1);
        const Enum *values = cls->enumerator(0);
        QVERIFY(values);
        QCOMPARE(values->name(), QStringLiteral("WindowStateValue"));
        QStringList keys;
        QList<int> numbers;
        for (int i = 0; i < values->count(); ++i) {
            keys.append(values->key(i));
            numbers.append(values->value(i));
        }
        QCOMPARE(keys, (QStringList{"None", "Normal", "Maximize", "Minimize", "Fullscreen"}));
        QCOMPARE(numbers, (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(!values->isMask());
        QCOMPARE(QString::fromLatin1(WindowState::valueAsString(WindowState::Fullscreen)), QStringLiteral("Fullscreen"));
        QCOMPARE(WindowState::valueAsString(WindowState::Value(5)), nullptr);
        QCOMPARE(WindowState::values()[5], -1);
    }
};

QTEST_MAIN(tst_QObjectTree)
#include "tst_qobjecttree.moc"
