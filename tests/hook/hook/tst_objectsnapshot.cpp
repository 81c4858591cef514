#include "delegatefactory.h"
#include "dumpobjecttreedelegate.h"
#include "hook.h"
#include "interactiondelegate.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "objectmap.h"
#include "objectname.h"
#include "primitive.h"
#include "qobjectwrapper.h"
#include "qthookfixture.h"
#include "qtitemdelegate.h"
#include "snapshotreader.h"
#include "dumpfilter.h"
#include "idgenerator.h"
#include "objectsnapshot.h"
#include "uielement.h"
#include "wrapperlog.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

using namespace Wexel;
using TestSupport::HookTestSeam;

namespace {

// Screenshots serve events a second each: left out unless a test asks.
QByteArray filterText(const QByteArray &rules, const QByteArray &elements = QByteArray(),
                      const QByteArray &wrapper = "Qt")
{
    return "<objectdump wrapper=\"" + wrapper + "\"><element type=\"*\"><screenshot exclude=\"1\"/>"
        "<screenshotIfRoot exclude=\"1\"/><properties><property name=\"toolTip\"/></properties>" + rules
        + "</element>" + elements + "</objectdump>";
}

struct Snapshot
{
    QByteArray bytes;
    QString error;
    QList<ReadElement> trees;
};

Snapshot snapshot(SharedPtr<Object> object, const QList<QByteArray> &texts)
{
    std::vector<std::unique_ptr<DumpFilter>> sets;
    DumpFilters filters;
    for (const QByteArray &text : texts) {
        sets.push_back(std::make_unique<DumpFilter>());
        QString error;
        if (!parseDumpFilter(text, sets.back().get(), &error))
            qFatal("%s", qPrintable(error));
        filters.emplace(sets.back()->wrapperName().toStdString(), sets.back().get());
    }
    Snapshot result;
    result.bytes = dumpObjectTreeToByteArray(object, filters, &result.error);
    if (!readSnapshot(result.bytes, &result.trees))
        qWarning("unreadable snapshot");
    return result;
}

// "Class objectName", a mark for transparent and placeholder nodes, one
// line per element, indented by depth.
QStringList outline(const ReadElement &element, int depth = 0)
{
    QString line = QString(depth * 2, QLatin1Char(' ')) + element.concreteType;
    if (element.id == QLatin1String("dummy"))
        line += QLatin1String(" dummy");
    else
        line += QLatin1Char(' ') + element.concreteProperties.value(QStringLiteral("toolTip"));
    if (element.transparentNode)
        line += QLatin1String(" transparent");
    QStringList lines{line};
    for (const ReadElement &child : element.children)
        lines += outline(child, depth + 1);
    return lines;
}

// A page: a label, an empty frame holding a button, a last button.
struct Page
{
    Page()
    {
        root.setObjectName("root");
        root.setToolTip("root");
        root.setGeometry(40, 30, 320, 200);
        first = new QLabel("First", &root);
        first->setObjectName("first");
        first->setToolTip("first");
        first->setGeometry(10, 10, 100, 20);
        box = new QFrame(&root);
        box->setObjectName("box");
        box->setToolTip("box");
        box->setGeometry(10, 40, 0, 0);
        inner = new QPushButton("Inner", box);
        inner->setObjectName("inner");
        inner->setToolTip("inner");
        inner->setGeometry(0, 0, 80, 25);
        last = new QPushButton("Last", &root);
        last->setObjectName("last");
        last->setToolTip("last");
        last->setGeometry(10, 100, 80, 25);
        root.show();
    }
    SharedPtr<Object> object() { return QtWrapper::wrapAndRegisterQObject(&root); }

    QWidget root;
    QLabel *first;
    QFrame *box;
    QPushButton *inner;
    QPushButton *last;
};

// Stand-in for the widgets' own interaction delegate, which another part of
// the adapter brings: the adapter handles widgets, and so grabs them.
class WidgetInteractionStandIn : public InteractionDelegate
{
public:
    WidgetInteractionStandIn() : InteractionDelegate(QStringLiteral("QWidget")) {}
    bool click(SharedPtr<Object>) override { return false; }
    bool click(SharedPtr<Object>, int, int, int, int) override { return false; }
    bool openContextMenu(SharedPtr<Object>, int, int, int) override { return false; }
    FunctionCallResult<void> ensureReady(SharedPtr<Object>) override { return {}; }
};

// Screenshots of buttons without the second of events a grab serves; the
// images say which elements the walk asked for one.
class ButtonScreenshots : public DumpObjectTreeDelegate
{
public:
    ButtonScreenshots() : DumpObjectTreeDelegate(QStringLiteral("QPushButton")) {}
    bool takeScreenshot(SharedPtr<Object>, UIAbstraction::UIElement *element) override
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        element->setImage(image);
        return true;
    }
};

// A label's screenshot runs what a test gives, as the events a real grab
// serves would.
class LabelScreenshots : public DumpObjectTreeDelegate
{
public:
    LabelScreenshots() : DumpObjectTreeDelegate(QStringLiteral("QLabel")) {}
    bool takeScreenshot(SharedPtr<Object>, UIAbstraction::UIElement *) override
    {
        if (!during)
            return false;
        during();
        return true;
    }
    static std::function<void()> during;
};
std::function<void()> LabelScreenshots::during;

const ReadElement *findElement(const ReadElement &element, const QString &name)
{
    if (element.concreteProperties.value(QStringLiteral("toolTip")) == name)
        return &element;
    for (const ReadElement &child : element.children) {
        if (const ReadElement *found = findElement(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Snapshots of widget trees as the filters select them.
class tst_ObjectSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<QtHookFixture>();
        // The adapter's start registers the classes and delegates the walk asks.
        m_log.reset(WrapperLog::createWrapperLog(std::string()));
        m_fixture->application().qtwrapperinit(m_log.get());
        m_seam = std::make_unique<HookTestSeam>(&m_fixture->application());
        // Names as the runner's settings would give them.
        Inspector::self()->setUniqueProperty(QStringLiteral("QAbstractButton"), QStringLiteral("text"));
        Inspector::self()->setUniqueProperty(QStringLiteral("QWidget"), QStringLiteral("windowTitle"));
        if (!getDelegate<InteractionDelegate>(QtWrapper::wrapQObject(&m_probe)->type()))
            new WidgetInteractionStandIn;
        new ButtonScreenshots;
        new LabelScreenshots;
        // Hierarchical real names, from the object names.
        m_seam->setNamingScheme(1);
        QVERIFY(m_seam->hook());
    }
    void cleanupTestCase()
    {
        m_seam.reset();
        m_fixture.reset();
        m_log.reset();
    }

    void failures_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QString>("error");
        QTest::newRow("absent") << "none" << QList<QByteArray>{filterText("")} << QString();
        QTest::newRow("no hierarchy delegate") << "int" << QList<QByteArray>{filterText("")}
                                               << "Unknown wrapper Type: 0";
        QTest::newRow("other wrappers only")
            << "page" << QList<QByteArray>{filterText("", "", "*"), filterText("", "", "Web")}
            << "Unable to find dump filter for Qt wrapper";
        QTest::newRow("root excluded") << "page" << QList<QByteArray>{filterText("", "<element type=\"QWidget\" exclude=\"1\"/>")}
                                       << QString();
        QTest::newRow("invisible root")
            << "hidden" << QList<QByteArray>{filterText("<transparentNodes exclude=\"1\"/>")}
            << "Requested object has invalid geometry or is invisible. Please select visible object with "
               "dimensions greater than 0.";
    }
    void failures()
    {
        QFETCH(QString, object);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QString, error);
        Page page;
        if (object == QLatin1String("hidden"))
            page.root.hide();
        SharedPtr<Object> target;
        if (object == QLatin1String("int"))
            target = wrap(7);
        else if (object != QLatin1String("none"))
            target = page.object();
        const Snapshot shot = snapshot(target, texts);
        QCOMPARE(shot.bytes.toHex(), QByteArray("00000000"));
        QCOMPARE(shot.error, error);
    }

    void transparency_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("outline");
        QTest::newRow("kept") << filterText("")
                              << QStringList{"QWidget root", "  QLabel first", "  QFrame box transparent",
                                             "    QPushButton inner", "  QPushButton last"};
        QTest::newRow("dissolved in order") << filterText("<transparentNodes exclude=\"1\"/>")
                                            << QStringList{"QWidget root", "  QLabel first", "  QPushButton inner",
                                                           "  QPushButton last"};
        QTest::newRow("placeholder kept")
            << filterText("", "<element type=\"QFrame\"><transparentNodes exclude=\"1\"/></element>")
            << QStringList{"QWidget root", "  QLabel first", "  QFrame dummy transparent", "    QPushButton inner",
                           "  QPushButton last"};
        QTest::newRow("no children") << filterText("<children exclude=\"1\"/>") << QStringList{"QWidget root"};
        QTest::newRow("class left out")
            << filterText("", "<element type=\"QAbstractButton\" exclude=\"1\"/>")
            << QStringList{"QWidget root", "  QLabel first", "  QFrame box transparent"};
    }
    void transparency()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, outline);
        Page page;
        const Snapshot shot = snapshot(page.object(), {text});
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        QCOMPARE(shot.trees.size(), 1);
        QCOMPARE(::outline(shot.trees.first()), outline);
    }

    void elementFields()
    {
        Page page;
        page.last->setCheckable(true);
        const Snapshot shot = snapshot(
            page.object(), {filterText("", "<element type=\"QAbstractButton\"><properties><property name=\"text\"/>"
                                           "<property name=\"check*\"/><property name=\"font\"/><property "
                                           "name=\"icon\"/></properties><identifyingProperties><property "
                                           "name=\"enabled\"/></identifyingProperties></element>")});
        QCOMPARE(shot.trees.size(), 1);
        const ReadElement *last = findElement(shot.trees.first(), QStringLiteral("last"));
        QVERIFY(last);
        QHash<QString, QString> expected{{"toolTip", "last"}, {"text", "Last"}, {"checkable", "true"},
                                         {"checked", "false"}};
        QCOMPARE(last->concreteProperties, expected);
        QCOMPARE(last->identifyingProperties, (QHash<QString, QString>{{"enabled", "true"}}));
        const QPoint origin = page.last->mapToGlobal(QPoint(0, 0));
        QCOMPARE(last->rect, QRect(origin, QSize(80, 25)));
        QCOMPARE(last->rect.right(), origin.x() + 79);
        QVERIFY(!last->relative);
        QCOMPARE(last->superTypes.mid(0, 3), (QStringList{"QAbstractButton", "QWidget", "QObject"}));
        QVERIFY(last->standardType.isNull());
        QVERIFY(last->text.isNull());
        QVERIFY(!last->windowNode);
        QVERIFY(last->image.isNull());
        QVERIFY(!last->realName.isEmpty());
        QVERIFY(last->symbolicName.isEmpty());
        // The label's filter is the default: no text recorded for it.
        QCOMPARE(findElement(shot.trees.first(), QStringLiteral("first"))->concreteProperties.size(), 1);
    }

    void passwordText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("normal") << int(QLineEdit::Normal) << "abcd";
        QTest::newRow("password") << int(QLineEdit::Password) << "****";
        QTest::newRow("no echo") << int(QLineEdit::NoEcho) << "****";
        QTest::newRow("password on edit") << int(QLineEdit::PasswordEchoOnEdit) << "****";
    }
    void passwordText()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        Page page;
        auto *edit = new QLineEdit(QStringLiteral("abcd"), &page.root);
        edit->setObjectName("secret");
        edit->setToolTip("secret");
        edit->setEchoMode(QLineEdit::EchoMode(mode));
        edit->setGeometry(10, 150, 100, 20);
        edit->show();
        for (const QByteArray &list : {QByteArray("properties"), QByteArray("identifyingProperties")}) {
            const Snapshot shot = snapshot(page.object(), {filterText("<" + list + "><property name=\"text\"/></"
                                                                      + list + ">")});
            const ReadElement *found = findElement(shot.trees.value(0), QStringLiteral("secret"));
            QVERIFY(found);
            const auto &where = list == "properties" ? found->concreteProperties : found->identifyingProperties;
            QCOMPARE(where.value(QStringLiteral("text")), text);
        }
    }

    void names()
    {
        Page page;
        const QByteArray text = filterText("");
        const Snapshot first = snapshot(page.object(), {text});
        const ReadElement *last = findElement(first.trees.value(0), QStringLiteral("last"));
        QVERIFY(last && !last->realName.isEmpty());
        QCOMPARE(last->realName, QtWrapper::wrapAndRegisterQObject(page.last)->qualifiedName());
        ObjectMap *map = ObjectMap::self();
        QVERIFY(map);
        map->add(ObjectName(last->realName), QStringLiteral(":Page.Last_QPushButton"));
        const Snapshot known = snapshot(page.object(), {text});
        QCOMPARE(findElement(known.trees.value(0), QStringLiteral("last"))->symbolicName,
                 QStringLiteral(":Page.Last_QPushButton"));
        // The map is only asked: no entry is made for the others.
        QVERIFY(findElement(known.trees.value(0), QStringLiteral("first"))->symbolicName.isEmpty());
        QCOMPARE(map->symbolicNames().size(), 1);
        const Snapshot without = snapshot(page.object(), {filterText("<symbolicname exclude=\"1\"/><realname "
                                                                     "exclude=\"1\"/>")});
        const ReadElement *bare = findElement(without.trees.value(0), QStringLiteral("last"));
        QVERIFY(bare->symbolicName.isEmpty());
        QVERIFY(bare->realName.isEmpty());
        map->clear();
    }

    void ids()
    {
        Page page;
        const Snapshot one = snapshot(page.object(), {filterText("")});
        const Snapshot two = snapshot(page.object(), {filterText("")});
        QCOMPARE(one.bytes, two.bytes);
        const quint64 start = IdGenerator::randomOffset();
        QCOMPARE(one.trees.value(0).id, QString::number(start, 16));
        QStringList ids;
        std::function<void(const ReadElement &)> collect = [&](const ReadElement &e) {
            ids << e.id;
            for (const ReadElement &child : e.children)
                collect(child);
        };
        collect(one.trees.value(0));
        QStringList expected;
        for (int i = 0; i < 5; ++i)
            expected << QString::number(start + quint64(i), 16);
        QCOMPARE(ids, expected);
        // A placeholder takes none.
        const Snapshot placeholder = snapshot(
            page.object(), {filterText("", "<element type=\"QFrame\"><transparentNodes exclude=\"1\"/></element>")});
        ids.clear();
        collect(placeholder.trees.value(0));
        QCOMPARE(ids, (QStringList{expected[0], expected[1], "dummy", expected[2], expected[3]}));
        QCOMPARE(IdGenerator().getID().size(), 11);
    }

    void screenshots_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<bool>("rootImage");
        QTest::addColumn<bool>("childImage");
        QTest::newRow("root rule only") << QByteArray("<screenshotIfRoot/>") << true << false;
        QTest::newRow("every element") << QByteArray("<screenshot/>") << true << true;
        QTest::newRow("both excluded") << QByteArray() << false << false;
    }
    void screenshots()
    {
        QFETCH(QByteArray, rules);
        QFETCH(bool, rootImage);
        QFETCH(bool, childImage);
        QPushButton root(QStringLiteral("root"));
        root.setGeometry(0, 0, 60, 40);
        auto *child = new QPushButton(QStringLiteral("x"), &root);
        child->setGeometry(5, 5, 30, 20);
        root.show();
        // The later rule wins over the filter's leading exclusions.
        const Snapshot shot = snapshot(QtWrapper::wrapAndRegisterQObject(&root), {filterText(rules)});
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        const ReadElement &top = shot.trees.value(0);
        QCOMPARE(!top.image.isNull(), rootImage);
        QCOMPARE(top.windowNode, rootImage);
        QCOMPARE(top.children.size(), 1);
        QCOMPARE(!top.children.first().image.isNull(), childImage);
        QCOMPARE(top.children.first().windowNode, childImage);
        if (rootImage)
            QCOMPARE(top.image.size(), QSize(3, 2));
    }

    // The root's screenshot serves events: a sibling deleted meanwhile is left out.
    void objectDiesDuringScreenshot()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.root));
        QPointer<QPushButton> last = page.last;
        QTimer::singleShot(50, page.last, [&] { delete page.last; });
        const Snapshot shot = snapshot(page.object(), {filterText("<screenshotIfRoot/>")});
        QVERIFY(!last);
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        QCOMPARE(outline(shot.trees.value(0)), (QStringList{"QWidget root", "  QLabel first", "  QFrame box transparent",
                                                            "    QPushButton inner"}));
    }

    // Events a screenshot serves may rename objects: names made after it follow.
    void renamedDuringScreenshot()
    {
        Page page;
        LabelScreenshots::during = [&page] { page.last->setObjectName(QStringLiteral("renamed")); };
        const Snapshot shot =
            snapshot(page.object(), {filterText("", "<element type=\"QLabel\"><screenshot/></element>")});
        LabelScreenshots::during = nullptr;
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        const ReadElement *last = findElement(shot.trees.value(0), QStringLiteral("last"));
        QVERIFY(last);
        QVERIFY2(last->realName.endsWith(QLatin1String(".renamed")), qPrintable(last->realName));
        QCOMPARE(last->realName, QtWrapper::wrapAndRegisterQObject(page.last)->qualifiedName());
    }

    void rootDiesDuringScreenshot()
    {
        auto *root = new QWidget;
        root->resize(50, 50);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
        const SharedPtr<Object> object = QtWrapper::wrapAndRegisterQObject(root);
        QTimer::singleShot(50, root, [root] { delete root; });
        const Snapshot shot = snapshot(object, {filterText("<screenshotIfRoot/>")});
        QVERIFY(object->isNull());
        QCOMPARE(shot.bytes.toHex(), QByteArray("00000000"));
    }

    // An item of a view is written with its cell on screen and its child
    // items below it; items without a cell are transparent.
    void itemViewItems_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("rootTransparent");
        QTest::addColumn<int>("children");
        const QByteArray dissolve = "<transparentNodes exclude=\"1\"/>";
        QTest::newRow("expanded") << true << true << QByteArray() << QString() << false << 2;
        QTest::newRow("collapsed") << true << false << QByteArray() << QString() << false << 2;
        QTest::newRow("collapsed, transparent left out") << true << false << dissolve << QString() << false << 0;
        QTest::newRow("view hidden") << false << true << QByteArray() << QString() << true << 2;
        QTest::newRow("view hidden, transparent left out")
            << false << true << dissolve
            << "Requested object has invalid geometry or is invisible. Please select visible object with dimensions "
               "greater than 0."
            << true << 0;
    }
    void itemViewItems()
    {
        QFETCH(bool, shown);
        QFETCH(bool, expanded);
        QFETCH(QByteArray, rules);
        QFETCH(QString, error);
        QFETCH(bool, rootTransparent);
        QFETCH(int, children);
        QTreeWidget tree;
        tree.setGeometry(50, 60, 300, 200);
        auto *top = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Top")});
        new QTreeWidgetItem(top, QStringList{QStringLiteral("One")});
        new QTreeWidgetItem(top, QStringList{QStringLiteral("Two")});
        top->setExpanded(expanded);
        if (shown) {
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree));
        }
        const QModelIndex index = tree.model()->index(0, 0);
        const SharedPtr<Object> item =
            QtWrapper::wrapQModelIndex(index, QtWrapper::createAbstractViewData(&tree));
        QVERIFY(item);
        const Snapshot shot = snapshot(item, {filterText(rules)});
        QCOMPARE(shot.error, error);
        if (!error.isEmpty()) {
            QCOMPARE(shot.bytes.toHex(), QByteArray("00000000"));
            return;
        }
        const auto cellOf = [&tree](const QModelIndex &at) {
            const QRect cell = tree.visualRect(at);
            return QRect(tree.viewport()->mapToGlobal(cell.topLeft()), cell.size());
        };
        const ReadElement &root = shot.trees.value(0);
        QCOMPARE(root.concreteType, item->className());
        QCOMPARE(root.transparentNode, rootTransparent);
        if (shown)
            QCOMPARE(root.rect, cellOf(index));
        QCOMPARE(root.realName, item->qualifiedName());
        QVERIFY2(root.realName.endsWith(QLatin1String("item_0/0")), qPrintable(root.realName));
        QCOMPARE(root.children.size(), children);
        for (int row = 0; row < children; ++row) {
            const ReadElement &child = root.children.at(row);
            const bool cell = shown && expanded;
            QCOMPARE(child.transparentNode, !cell);
            if (cell)
                QCOMPARE(child.rect, cellOf(tree.model()->index(row, 0, index)));
        }
    }

    // The runner's request of a page: status byte, then a snapshot it reads back.
    void dumpObjectThroughTheHook()
    {
        QWidget page;
        page.setObjectName("IntroductionPage");
        page.setWindowTitle(QStringLiteral("Introduction"));
        page.setGeometry(0, 0, 400, 300);
        auto *title = new QLabel(QStringLiteral("Welcome"), &page);
        title->setObjectName("title");
        title->setGeometry(10, 10, 200, 20);
        auto *path = new QLineEdit(QStringLiteral("/opt/sdk"), &page);
        path->setObjectName("targetDirectory");
        path->setGeometry(10, 40, 200, 20);
        auto *agree = new QCheckBox(QStringLiteral("I agree"), &page);
        agree->setObjectName("agree");
        agree->setGeometry(10, 70, 200, 20);
        auto *next = new QPushButton(QStringLiteral("&Next"), &page);
        next->setObjectName("next");
        next->setEnabled(false);
        next->setGeometry(300, 260, 80, 25);
        page.show();
        const QByteArray text = "<objectdump wrapper=\"Qt\"><element type=\"*\"><screenshot exclude=\"true\"/>"
                                "<screenshotIfRoot exclude=\"true\"/><properties><property name=\"text\"/>"
                                "<property name=\"enabled\"/></properties></element></objectdump>";
        const int id = m_seam->hook()->objectToVariant(QtWrapper::wrapAndRegisterQObject(&page))
                           .toString()
                           .section(QLatin1Char(','), 0, 0)
                           .toInt();
        const FunctionCallResult<ArgumentList> reply = m_seam->call(QStringLiteral("dumpObject"), {id, text});
        QVERIFY2(!reply.isError() && !reply.value().isEmpty(), qPrintable(reply.errorMessage()));
        const QByteArray framed = reply.value().first().toByteArray();
        QCOMPARE(framed.at(0), char(0xC5));
        QCOMPARE(framed.mid(1, 4).toHex(), QByteArray("00000001"));
        QList<ReadElement> trees;
        QVERIFY(readSnapshot(framed.mid(1), &trees));
        QCOMPARE(trees.size(), 1);
        const ReadElement &root = trees.first();
        QStringList seen;
        const auto line = [](const ReadElement &e) {
            QStringList props;
            for (const QString &key : {QStringLiteral("enabled"), QStringLiteral("text")}) {
                if (e.concreteProperties.contains(key))
                    props << key + '=' + e.concreteProperties.value(key);
            }
            return e.concreteType + ' ' + e.realName + ' ' + props.join(',');
        };
        seen << line(root);
        for (const ReadElement &child : root.children)
            seen << line(child);
        // Names are the model's, whatever form its name generator gives them.
        const auto nameOf = [](QObject *o) { return QtWrapper::wrapAndRegisterQObject(o)->qualifiedName(); };
        QVERIFY(nameOf(next).endsWith(QLatin1String(".next")));
        const QStringList expected{
            "QWidget " + nameOf(&page) + " enabled=true",
            "QLabel " + nameOf(title) + " enabled=true,text=Welcome",
            "QLineEdit " + nameOf(path) + " enabled=true,text=/opt/sdk",
            "QCheckBox " + nameOf(agree) + " enabled=true,text=I agree",
            "QPushButton " + nameOf(next) + " enabled=false,text=&Next",
        };
        QCOMPARE(seen, expected);
    }

private:
    std::unique_ptr<QtHookFixture> m_fixture;
    std::unique_ptr<WrapperLog> m_log;
    QWidget m_probe;
    std::unique_ptr<HookTestSeam> m_seam;
};

QTEST_MAIN(tst_ObjectSnapshot)

#include "tst_objectsnapshot.moc"
