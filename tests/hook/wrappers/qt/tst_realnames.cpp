#include "delegatefactory.h"
#include "inspector.h"
#include "method.h"
#include "objectname.h"
#include "qobjectdelegate.h"
#include "qobjectmatch.h"
#include "qobjectmethoddelegate.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qtnamegenerator.h"
#include "qtwrapperregistration.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtTest/QtTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizard>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// A class the settings name as a container by its exact name.
class SpecialPanel : public QWidget
{
    Q_OBJECT
};

class DerivedPanel : public SpecialPanel
{
    Q_OBJECT
};

namespace {

const QByteArray Descriptors = R"(<objectdescriptors>
  <descriptor><type name="QPushButton"/>
    <realidentifiers><property>type</property><property>text</property><property>unnamed</property>
      <property>visible</property><object>window</object></realidentifiers></descriptor>
  <descriptor><type name="QLineEdit"/>
    <realidentifiers><property>type</property><object>buddy</object><object>parentWidget</object>
      <property>name</property></realidentifiers></descriptor>
  <descriptor><type name="QLabel"/>
    <realidentifiers><property>type</property><property>text</property><object>aboveWidget</object>
      </realidentifiers></descriptor>
  <descriptor><type name="QAction"/>
    <realidentifiers><property>type</property><property>text</property><object>container</object>
      </realidentifiers></descriptor>
  <descriptor><type name="QMenu"/>
    <realidentifiers><property>type</property><property>title</property></realidentifiers></descriptor>
  <descriptor><type name="QWidget"/>
    <realidentifiers><property>type</property><property>name</property><property>visible</property>
      </realidentifiers></descriptor>
</objectdescriptors>)";

QtNameGenerator *generator()
{
    return static_cast<QtNameGenerator *>(Application::nameGenerator());
}

QString value(QObject *object, const char *name, bool isObject = false)
{
    return generator()->getPropertyValue(QString::fromLatin1(name), wrapQObject(object), isObject);
}

QString realName(QObject *object)
{
    return generator()->realName(wrapQObject(object), true);
}

QObject *lookUp(const QString &name)
{
    return retrieveQObject(Application::self()->findObject(name));
}

QList<QString> unmatchedOf(const QString &name)
{
    return Inspector::self()->unmatchedProperties().value(ObjectName(name).qualifiedName());
}

} // namespace

class tst_RealNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The classes and delegates of the hook's start-up.
        QtHookFixture::registerOnce([] {
            initQtTypes();
            initQtDelegates();
            for (const QMetaObject *meta :
                 { &QObject::staticMetaObject, &QWidget::staticMetaObject, &QPushButton::staticMetaObject,
                   &QLabel::staticMetaObject, &QLineEdit::staticMetaObject, &QGroupBox::staticMetaObject,
                   &QDialog::staticMetaObject, &QWizard::staticMetaObject, &QComboBox::staticMetaObject,
                   &QFrame::staticMetaObject, &QTabWidget::staticMetaObject, &QTableWidget::staticMetaObject,
                   &QMenu::staticMetaObject, &QMenuBar::staticMetaObject, &QMainWindow::staticMetaObject,
                   &SpecialPanel::staticMetaObject, &DerivedPanel::staticMetaObject })
                QtClass::wrapClass(meta);
            Inspector::self()->setUniqueProperty(QStringLiteral("QAbstractButton"), QStringLiteral("text"));
            Inspector::self()->setUniqueProperty(QStringLiteral("QLabel"), QStringLiteral("text"));
        });
    }

    void init()
    {
        m_fixture = std::make_unique<QtHookFixture>(settings());
        QVERIFY(!generator()->objectDescriptorDataParsed());
        // As the hook hands them over when the runner sends them.
        m_fixture->application().parseDescriptorData(Descriptors);
        QVERIFY(generator()->objectDescriptorDataParsed());
    }
    void cleanup() { m_fixture.reset(); }

    void names()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("main"));
        auto *unnamed = new QPushButton(QStringLiteral("&Go"), &window);
        unnamed->setObjectName(QStringLiteral("unnamed"));
        auto *named = new QPushButton(QStringLiteral("Stop"), &window);
        named->setObjectName(QStringLiteral("stop"));
        auto *hidden = new QPushButton(&window);
        window.show();
        hidden->hide();
        QMenu menu;
        QCOMPARE(value(unnamed, "name"), QString());
        QVERIFY(value(unnamed, "name").isNull());
        QCOMPARE(value(unnamed, "unnamed"), QStringLiteral("1"));
        QVERIFY(value(named, "unnamed").isNull());
        QCOMPARE(value(named, "name"), QStringLiteral("stop"));
        QCOMPARE(value(unnamed, "text"), QStringLiteral("Go"));
        QCOMPARE(value(named, "visible"), QStringLiteral("1"));
        QCOMPARE(value(hidden, "visible"), QStringLiteral("0"));
        QCOMPARE(value(unnamed, "type"), QStringLiteral("QPushButton"));
        QVERIFY(value(&window, "window", true).isNull());
        QVERIFY(value(&menu, "window", true).isNull());
        QCOMPARE(value(named, "window", true), realName(&window));
        QVERIFY(!realName(&window).isEmpty());
        QCOMPARE(value(named, "hasUniqueProperty"), QStringLiteral("true"));
        QCOMPARE(value(hidden, "hasUniqueProperty"), QStringLiteral("false"));
        QCOMPARE(windowForWidget(&menu), nullptr);
    }

    void qmlType()
    {
        // No QML module's import folder is installed: the engine gets a
        // type of its own.
        qmlRegisterType<QObject>("Plain", 1, 0, "Plain");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Plain 1.0\nPlain { property int extra: 1 }", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        QVERIFY(QByteArray(made->metaObject()->className()).startsWith("QObject_QML_"));
        QCOMPARE(value(made.get(), "type"), QStringLiteral("QObject"));
    }

    void parentWidgetOfComboEditor()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("form"));
        auto *combo = new QComboBox(&window);
        combo->setObjectName(QStringLiteral("choice"));
        combo->setEditable(true);
        auto *edit = new QLineEdit(&window);
        window.show();
        QCOMPARE(value(combo->lineEdit(), "parentWidget", true), realName(combo));
        QVERIFY(value(edit, "parentWidget", true).isNull());
    }

    void containers()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("settingsWindow"));
        auto *tabs = new QTabWidget(&window);
        tabs->setObjectName(QStringLiteral("tabs"));
        auto *page = new QWidget;
        tabs->addTab(page, QStringLiteral("Se&ttings"));
        auto *inPage = new QPushButton(QStringLiteral("Apply"), page);
        auto *anonymousBox = new QGroupBox(&window);
        auto *frame = new QFrame(anonymousBox);
        frame->setObjectName(QStringLiteral("panel"));
        auto *inFrame = new QPushButton(QStringLiteral("Inner"), frame);
        auto *special = new SpecialPanel;
        special->setParent(&window);
        auto *inSpecial = new QPushButton(QStringLiteral("Special"), special);
        auto *derived = new DerivedPanel;
        derived->setParent(&window);
        auto *inDerived = new QPushButton(QStringLiteral("Derived"), derived);
        window.show();
        // The tab page is the candidate, with the tab text less its mnemonic.
        QCOMPARE(generator()->containerForWidget(inPage, 2009), page);
        // The nameless, titleless group box is passed over for the named frame,
        // which its own name finds again.
        QCOMPARE(generator()->containerForWidget(inFrame, 2009), frame);
        QCOMPARE(generator()->containerForWidget(inFrame, 2008), frame);
        QCOMPARE(value(inFrame, "container", true), realName(frame));
        // Listed by exact class name only.
        QCOMPARE(generator()->containerForWidget(inSpecial, 2008), special);
        QCOMPARE(generator()->containerForWidget(inDerived, 2008), nullptr);
        QCOMPARE(generator()->containerForWidget(&window, 2009), nullptr);
    }

    void buddyGuard()
    {
        // The label is named by the edit above it, which is named by its
        // label: the nested request gives no value and the recursion stops.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit;
        auto *label = new QLabel(QStringLiteral("&User:"));
        label->setBuddy(edit);
        layout->addWidget(edit);
        layout->addWidget(label);
        window.show();
        QCOMPARE(QtNameGenerator::findLabelBuddy(edit), label);
        const QString editName = realName(edit);
        QVERIFY2(editName.contains(QLatin1String("buddy=")), qPrintable(editName));
        QVERIFY(editName.contains(QLatin1String("User:")));
    }

    void cellPositions()
    {
        QTableWidget table(3, 3);
        table.setItem(1, 2, new QTableWidgetItem(QStringLiteral("cell")));
        auto *inCell = new QPushButton(QStringLiteral("Edit"));
        table.setCellWidget(1, 2, inCell);
        auto *noData = new QPushButton(QStringLiteral("Empty"));
        table.setCellWidget(0, 0, noData);
        table.show();
        QCOMPARE(value(inCell, "row"), QStringLiteral("1"));
        QCOMPARE(value(inCell, "columnIndex"), QStringLiteral("2"));
        // A cell without display data gives no position.
        QVERIFY(value(noData, "row").isNull());
        const ObjectName wrong(QStringLiteral("{type='QPushButton' row='1' column='1'}"));
        const ObjectName right(QStringLiteral("{type='QPushButton' row='1' column='2'}"));
        QList<QString> unmatched;
        QVERIFY(qObjectMatches(inCell, right, unmatched));
        QVERIFY(!qObjectMatches(inCell, wrong, unmatched));
        QVERIFY(unmatched.isEmpty());
        QWidget plain;
        auto *outside = new QPushButton(&plain);
        QVERIFY(!qObjectMatches(outside, right, unmatched));
        QVERIFY(unmatched.isEmpty());
    }

    void setObjectNameMethod()
    {
        // The start-up's own delegate of class "QObject".
        auto *delegate = static_cast<QObjectMethodDelegate *>(
            DelegateFactory::self()->delegate(QStringLiteral("QObject"), Delegate::StaticMethod));
        QVERIFY(delegate);
        QCOMPARE(delegate->numMethods(), 1);
        const Class *cls = Inspector::self()->type(QStringLiteral("QObject"));
        std::unique_ptr<Method> method(delegate->createMethod(cls, 0, 7));
        QCOMPARE(method->name(), QStringLiteral("setObjectName"));
        QObject object;
        QString name = QStringLiteral("renamed");
        void *args[] = { &name };
        delegate->invoke(cls, 0, &object, args, nullptr);
        QCOMPARE(object.objectName(), name);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QList<QString>>("unmatched");
        // The candidate: a hidden, checkable, nameless button 'Se&nd'.
        QTest::newRow("empty name matches at once") << "{type='QPushButton' name='' text='x'}" << false << true
                                                    << QList<QString>{ "kept" };
        QTest::newRow("unnamed name matches at once") << "{type='QPushButton' name='unnamed' text='x'}" << false
                                                      << true << QList<QString>{ "kept" };
        QTest::newRow("wildcard name against none") << "{type='QPushButton' name?='*'}" << false << false
                                                    << QList<QString>{ "name" };
        QTest::newRow("visible yes expects hidden") << "{type='QPushButton' visible='yes'}" << false << true
                                                    << QList<QString>();
        QTest::newRow("visible true") << "{type='QPushButton' visible='true'}" << false << false
                                      << QList<QString>{ "visible" };
        QTest::newRow("bool as 1") << "{checkable='1'}" << false << true << QList<QString>();
        QTest::newRow("bool as true") << "{checkable='true'}" << false << true << QList<QString>();
        QTest::newRow("bool as 0") << "{checkable='0'}" << false << false << QList<QString>{ "checkable" };
        QTest::newRow("text with or without mnemonic") << "{text='Send' toolTip='Se&nd it'}" << false << true
                                                       << QList<QString>();
        QTest::newRow("left text alone is plain") << "{leftWidgetText='Label'}" << false << false
                                                  << QList<QString>{ "leftWidgetText" };
        QTest::newRow("missing property") << "{colour='red'}" << false << false << QList<QString>{ "colour" };
        QTest::newRow("picking keeps the list") << "{text='Other'}" << true << false << QList<QString>{ "kept" };
        QTest::newRow("two misses while replaying") << "{flat='1' text='Other'}" << false << false
                                                    << QList<QString>{ "flat", "text" };
    }
    void matching()
    {
        QFETCH(QString, name);
        QFETCH(bool, picking);
        QFETCH(bool, matches);
        QFETCH(QList<QString>, unmatched);
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Se&nd"), &window);
        button->setCheckable(true);
        button->setToolTip(QStringLiteral("Se&nd it"));
        window.show();
        button->hide();
        m_fixture->application().setPickingMode(picking);
        QList<QString> list;
        if (unmatched.contains(QStringLiteral("kept")))
            list = { QStringLiteral("kept") };
        QCOMPARE(qObjectMatches(button, ObjectName(name), list), matches);
        QCOMPARE(list, unmatched);
        m_fixture->application().setPickingMode(false);
    }

    // The best candidate's misses limit the next one's.
    void replayKeepsTheBestCandidate()
    {
        QWidget window;
        auto *first = new QPushButton(QStringLiteral("One"), &window);
        auto *second = new QPushButton(QStringLiteral("Two"), &window);
        second->setFlat(true);
        const ObjectName name(QStringLiteral("{text='Three' flat='0' checkable='1'}"));
        QList<QString> unmatched;
        first->setCheckable(true);
        QVERIFY(!qObjectMatches(first, name, unmatched));
        QCOMPARE(unmatched, QList<QString>{ "text" });
        // Two misses: rejected at the second, the list stays the first's.
        QVERIFY(!qObjectMatches(second, name, unmatched));
        QCOMPARE(unmatched, QList<QString>{ "text" });
    }

    // Labels name widgets only: an action has no buddy, whatever its window.
    void buddyOfNonWidget()
    {
        QWidget window;
        auto *label = new QLabel(QStringLiteral("&Find"), &window);
        auto *edit = new QLineEdit(&window);
        label->setBuddy(edit);
        QAction action(QStringLiteral("Find"), &window);
        const ObjectName name(QStringLiteral("{buddyText='Find'}"));
        QList<QString> unmatched;
        QVERIFY(qObjectMatches(edit, name, unmatched));
        QVERIFY(!qObjectMatches(&action, name, unmatched));
        QCOMPARE(unmatched.mid(0, 3), (QList<QString>{ "buddy", "buddyName", "buddyText" }));
    }

    void skipMissingProperties()
    {
        m_fixture.reset();
        m_fixture = std::make_unique<QtHookFixture>(settings("QObjectLookupSkipMissingProperties = true\n"));
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Go"), &window);
        QList<QString> unmatched;
        QVERIFY(qObjectMatches(button, ObjectName(QStringLiteral("{text='Go' colour='red'}")), unmatched));
        QVERIFY(unmatched.isEmpty());
    }

    void lookupOrder()
    {
        QWidget first;
        first.setObjectName(QStringLiteral("first"));
        new QPushButton(QStringLiteral("a"), &first);
        QGroupBox second;
        second.setObjectName(QStringLiteral("second"));
        auto *inner = new QGroupBox(&second);
        new QPushButton(QStringLiteral("b"), inner);
        new QPushButton(QStringLiteral("c"), &second);
        first.show();
        second.show();
        // Top-level list order, pre-order inside a window, the window last.
        QList<QObject *> expectedButtons;
        QList<QObject *> expectedBoxes;
        for (QObject *root : *QObjectHierarchyDelegate::qobject_tree()) {
            if (root != &first && root != &second)
                continue;
            for (QPushButton *button : root->findChildren<QPushButton *>(Qt::FindChildrenRecursively))
                expectedButtons.append(button);
            if (root == &second)
                expectedBoxes = { inner, &second };
        }
        QCOMPARE(expectedButtons.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("{type='QPushButton' occurrence='%1'}").arg(i + 1);
            QCOMPARE(lookUp(name), expectedButtons.at(i));
        }
        QCOMPARE(lookUp(QStringLiteral("{type='QGroupBox'}")), expectedBoxes.at(0));
        QCOMPARE(lookUp(QStringLiteral("{type='QGroupBox' occurrence='2'}")), expectedBoxes.at(1));
        // Too few for the occurrence.
        QCOMPARE(lookUp(QStringLiteral("{type='QPushButton' occurrence='4'}")), nullptr);
    }

    void lookupRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QList<QString>>("records");
        QTest::newRow("no type") << "{text='OK'}" << QString() << QList<QString>();
        QTest::newRow("window beats windowType")
            << "{type='QPushButton' window={type='QDialog' name='two'} windowType='QDialog' windowName='one'}"
            << "okTwo" << QList<QString>();
        QTest::newRow("windowType") << "{type='QPushButton' windowType='QDialog' windowName='one'}" << "okOne"
                                    << QList<QString>();
        QTest::newRow("windowOccurrence 0")
            << "{type='QPushButton' windowType='QDialog' windowOccurrence='0'}" << QString()
            << QList<QString>{ "windowType" };
        QTest::newRow("group box without mnemonic")
            << "{type='QPushButton' windowType='QDialog' windowName='one' containerType='QGroupBox' "
               "containerLabel='AB'}"
            << "inBox" << QList<QString>();
        QTest::newRow("group box with mnemonic")
            << "{type='QPushButton' windowType='QDialog' windowName='one' containerType='QGroupBox' "
               "containerLabel='A&B'}"
            << "inBox" << QList<QString>();
        QTest::newRow("tab page") << "{type='QPushButton' windowType='QDialog' windowName='one' "
                                     "containerType='QTabWidget' containerLabel='Settings'}"
                                  << "inTab" << QList<QString>();
        QTest::newRow("frame by name") << "{type='QPushButton' windowType='QDialog' windowName='one' "
                                          "containerType='QFrame' containerName='panel'}"
                                       << "inFrame" << QList<QString>();
        QTest::newRow("wrong label") << "{type='QPushButton' windowType='QDialog' windowName='one' "
                                        "containerType='QGroupBox' containerLabel='XY'}"
                                     << QString() << QList<QString>{ "containerType" };
        QTest::newRow("unknown parentWidget")
            << "{type='QPushButton' parentWidget={type='QDialog' name='none'}}" << QString()
            << QList<QString>{ "parentWidget" };
        QTest::newRow("no such type") << "{type='QSlider'}" << QString() << QList<QString>{ "type" };
        QTest::newRow("unmatched text") << "{type='QPushButton' windowType='QDialog' windowName='two' text='No'}"
                                        << QString() << QList<QString>{ "text" };
    }
    void lookupRecords()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QList<QString>, records);
        QDialog one;
        one.setObjectName(QStringLiteral("one"));
        auto *layout = new QVBoxLayout(&one);
        auto *okOne = new QPushButton(QStringLiteral("OK"));
        okOne->setObjectName(QStringLiteral("okOne"));
        layout->addWidget(okOne);
        auto *box = new QGroupBox(QStringLiteral("A&B"));
        layout->addWidget(box);
        auto *inBox = new QPushButton(QStringLiteral("Box"), box);
        inBox->setObjectName(QStringLiteral("inBox"));
        auto *tabs = new QTabWidget;
        layout->addWidget(tabs);
        auto *page = new QWidget;
        tabs->addTab(new QWidget, QStringLiteral("General"));
        tabs->addTab(page, QStringLiteral("Se&ttings"));
        auto *inTab = new QPushButton(QStringLiteral("Tab"), page);
        inTab->setObjectName(QStringLiteral("inTab"));
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("panel"));
        layout->addWidget(frame);
        auto *inFrame = new QPushButton(QStringLiteral("Frame"), frame);
        inFrame->setObjectName(QStringLiteral("inFrame"));
        QDialog two;
        two.setObjectName(QStringLiteral("two"));
        auto *okTwo = new QPushButton(QStringLiteral("OK"), &two);
        okTwo->setObjectName(QStringLiteral("okTwo"));
        one.show();
        two.show();
        Inspector::self()->setUnmatchedProperties(ObjectName(name).qualifiedName(), { QStringLiteral("stale") });
        QObject *result = lookUp(name);
        QCOMPARE(result ? result->objectName() : QString(), found);
        const QList<QString> expected = found.isEmpty() && records.isEmpty() ? QList<QString>{ "stale" } : records;
        if (!found.isEmpty())
            QVERIFY(unmatchedOf(name).isEmpty());
        else
            QCOMPARE(unmatchedOf(name), expected);
        Inspector::self()->removeUnmatchedProperties(ObjectName(name).qualifiedName());
    }

    // Generated names find their objects again; a twin gets an occurrence.
    void generatedNamesFindTheirObjects()
    {
        QWizard wizard;
        wizard.setButtonText(QWizard::NextButton, QStringLiteral("&Next"));
        auto *page = new QWizardPage;
        auto *layout = new QVBoxLayout(page);
        auto *first = new QPushButton(QStringLiteral("Copy"));
        auto *twin = new QPushButton(QStringLiteral("Copy"));
        layout->addWidget(first);
        layout->addWidget(twin);
        wizard.addPage(page);
        wizard.addPage(new QWizardPage);
        wizard.show();
        QAbstractButton *next = wizard.button(QWizard::NextButton);
        QVERIFY(next->isVisible());
        QCOMPARE(lookUp(QStringLiteral("{type='QPushButton' text='Next' window={type='QWizard'}}")), next);
        const QString nextName = realName(next);
        QVERIFY2(nextName.contains(QLatin1String("window={type='QWizard'")), qPrintable(nextName));
        QCOMPARE(lookUp(nextName), next);
        const ObjectName firstName(realName(first));
        const ObjectName twinName(realName(twin));
        QVERIFY(!firstName.properties().contains(QStringLiteral("occurrence")));
        QCOMPARE(twinName.property(QStringLiteral("occurrence")).stringValue(), QStringLiteral("2"));
        QCOMPARE(lookUp(firstName.qualifiedName()), first);
        QCOMPARE(lookUp(twinName.qualifiedName()), twin);
    }

    // Menu entries too, by their text inside their menu; a twin gets an
    // occurrence and the same text in another menu stays apart.
    void generatedEntryNamesFindTheirEntries()
    {
        QMainWindow window;
        QMenu *edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        QAction *first = edit->addAction(QStringLiteral("Copy"));
        QAction *twin = edit->addAction(QStringLiteral("Copy"));
        QAction *paste = edit->addAction(QStringLiteral("&Paste"));
        QMenu *view = window.menuBar()->addMenu(QStringLiteral("View"));
        QAction *elsewhere = view->addAction(QStringLiteral("Copy"));
        window.show();
        QCOMPARE(lookUp(realName(edit)), edit);
        for (QAction *action : { first, twin, paste, elsewhere }) {
            const QString name = realName(action);
            QVERIFY2(name.contains(QLatin1String("text=")), qPrintable(name));
            QCOMPARE(lookUp(name), action);
        }
        QCOMPARE(ObjectName(realName(twin)).property(QStringLiteral("occurrence")).stringValue(), QStringLiteral("2"));
        QVERIFY(!ObjectName(realName(elsewhere)).properties().contains(QStringLiteral("occurrence")));
    }

private:
    static QByteArray settings(const QByteArray &extra = QByteArray())
    {
        return QByteArrayLiteral("[General]\nReplayDelay = 1\nContainer Type Names = \"SpecialPanel\"\n") + extra;
    }

    std::unique_ptr<QtHookFixture> m_fixture;
};

QTEST_MAIN(tst_RealNames)
#include "tst_realnames.moc"
