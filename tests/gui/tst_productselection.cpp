/*
 * Tests a chooser made of selectable product tiles and, separately, a layout that wraps widgets
 * into lines. The widget cases each fill a fresh DefaultInstall with the same three tiles and act
 * on it through selectItem, the target list or mouse clicks. They read the outcome from the
 * selectedChanged signal and from the frames, which they find by object name. The geometry case
 * lays out plain widgets of fixed size, so its numbers depend on the layout alone.
 */
#include "componentframe.h"
#include "customcombobox.h"
#include "custominstallframe.h"
#include "defaultinstall.h"
#include "flowlayout.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>

namespace {

// QJsonObject keeps its keys sorted, so the keys "1" and "2" fix the order of the list: t becomes
// row 0 and u row 1. The cases rely on these row numbers.
QJsonObject targets()
{
    return QJsonObject {
        { QStringLiteral("1"), QJsonObject { { QStringLiteral("name"), QStringLiteral("Target T") },
                                             { QStringLiteral("id"), QStringLiteral("t") } } },
        { QStringLiteral("2"), QJsonObject { { QStringLiteral("name"), QStringLiteral("Target U") },
                                             { QStringLiteral("id"), QStringLiteral("u") } } },
    };
}

// Three tiles: "plain" without targets, "p" with the targets t and u and a
// placeholder, and "custom".
void fill(DefaultInstall *widget)
{
    // The first argument ends up in the frame's object name, as in productFrame_plainItem. The
    // second is the id that selectItem takes and selectedChanged reports.
    widget->addItem(QStringLiteral("plainItem"), QStringLiteral("plain"), QStringLiteral("SDK"),
                    QStringLiteral("Plain product"), QStringLiteral("A product without targets"));
    widget->addItem(QStringLiteral("pItem"), QStringLiteral("p"), QStringLiteral("Tool"),
                    QStringLiteral("Product with targets"), QString(), targets(),
                    QStringLiteral("Choose a target"));
    widget->addItem(QStringLiteral("customItem"), QStringLiteral("custom"), QString(),
                    QStringLiteral("Custom installation"), QStringLiteral("Choose the components yourself"));
}

// Flattens each recorded emission into its id and a sign, so ("p.t", true) becomes "p.t+". The
// order and the repeats are kept, so a comparison also fails when something is announced once too
// often.
QStringList announcements(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.at(0).toString() + (arguments.at(1).toBool() ? QStringLiteral("+") : QStringLiteral("-")));
    return result;
}

// Writes the picture into a folder beside the test program. The results of mkpath and save are
// ignored, so a picture that cannot be written does not fail a case.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    widget->grab().toImage().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// The product selection of component forms and its wrapping layout.
class tst_ProductSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void selection_data();
    void selection();
    void clickWithoutTarget();
    void flowGeometry_data();
    void flowGeometry();
};

void tst_ProductSelection::construction()
{
    DefaultInstall widget;
    fill(&widget);
    widget.resize(600, 400);
    widget.show();
    // Sizes and positions are compared below, so the window has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("DefaultInstallInfolabel"))->text(),
             QStringLiteral("And select packages to be installed. You can also create a custom installation."));
    auto *plain = widget.findChild<ComponentFrame *>(QStringLiteral("productFrame_plainItem"));
    auto *p = widget.findChild<ComponentFrame *>(QStringLiteral("productFrame_pItem"));
    auto *custom = widget.findChild<CustomInstallFrame *>(QStringLiteral("productFrame_customItem"));
    QVERIFY(plain && p && custom);
    QCOMPARE(plain->size(), QSize(255, 128));
    QCOMPARE(custom->height(), 60);
    QVERIFY(!plain->targetList());
    auto *list = p->findChild<CustomComboBox *>(QStringLiteral("targetSelection_pItem"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    // No target is chosen in advance, although the list has two entries. clickWithoutTarget needs
    // this starting state.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->itemData(1).toString(), QStringLiteral("u"));
    // The custom tile lies below the scrolled products.
    QVERIFY(custom->mapTo(&widget, QPoint()).y() > plain->mapTo(&widget, QPoint()).y() + 128);
    saveScreenshot(&widget, QStringLiteral("defaultinstall"));
}

void tst_ProductSelection::selection_data()
{
    QTest::addColumn<QStringList>("ids");        // selectItem calls; "=u" picks target u of p
    QTest::addColumn<QStringList>("expected");   // id and + or -
    QTest::addColumn<QStringList>("selectedTiles");

    QTest::newRow("product without targets") << QStringList { "plain" } << QStringList { "plain+" }
                                             << QStringList { "plainItem" };
    // Deselecting the last product hands the selection to the custom tile. That step is announced
    // twice, and the row pins the count as well as the order.
    QTest::newRow("again deselects, custom follows")
        << QStringList { "plain", "plain" } << QStringList { "plain+", "plain-", "custom+", "custom+" }
        << QStringList { "customItem" };
    // The part after the dot picks the target. Selecting a product together with its target gives
    // two equal announcements.
    QTest::newRow("product with its target") << QStringList { "p.t" } << QStringList { "p.t+", "p.t+" }
                                             << QStringList { "pItem" };
    // On a change of target the new id is announced before the old one is withdrawn: p.u+ comes
    // first, then p.t-. The tile stays selected throughout.
    QTest::newRow("another target of a selected tile")
        << QStringList { "p.t", "=u" } << QStringList { "p.t+", "p.t+", "p.u+", "p.t-" }
        << QStringList { "pItem" };
    // Without a target the id still ends in its dot, so a receiver gets "p." and not "p".
    QTest::newRow("no target chosen") << QStringList { "p" } << QStringList { "p.+" }
                                      << QStringList { "pItem" };
    QTest::newRow("unknown target keeps the list") << QStringList { "p.x" } << QStringList { "p.+" }
                                                   << QStringList { "pItem" };
    // The tile p is still selected when plain goes, so the custom tile does not step in here,
    // unlike in the row where plain was alone.
    QTest::newRow("two products, one deselected")
        << QStringList { "plain", "p.u", "plain" } << QStringList { "plain+", "p.u+", "p.u+", "plain-" }
        << QStringList { "pItem" };
    QTest::newRow("custom by hand") << QStringList { "custom" } << QStringList { "custom+" }
                                    << QStringList { "customItem" };
}

void tst_ProductSelection::selection()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, selectedTiles);

    DefaultInstall widget;
    fill(&widget);
    QSignalSpy spy(&widget, &DefaultInstall::selectedChanged);
    for (const QString &id : ids) {
        // An entry such as "=u" bypasses selectItem and changes the list as a user would. Without
        // the sign it is "u", for which findData returns row 1.
        if (id.startsWith(u'=')) {
            CustomComboBox *list = widget.findChild<CustomComboBox *>(QStringLiteral("targetSelection_pItem"));
            list->setCurrentIndex(list->findData(id.mid(1)));
        } else {
            QVERIFY(widget.selectItem(id));
        }
    }
    QCOMPARE(announcements(spy), expected);

    // The announcements alone could be right while the tiles are wrong, so the state of the frames
    // is collected and compared too.
    QStringList selected;
    for (CustomFrame *frame : widget.findChildren<CustomFrame *>()) {
        // The 13 characters cut off are the prefix "productFrame_", which leaves the item name,
        // for example "pItem".
        if (frame->isSelected())
            selected.append(frame->objectName().mid(13));
        // The check box follows the tile.
        if (frame->checkBox())
            QCOMPARE(frame->checkBox()->isChecked(), frame->isSelected());
    }
    QCOMPARE(selected, selectedTiles);
}

void tst_ProductSelection::clickWithoutTarget()
{
    DefaultInstall widget;
    fill(&widget);
    // An empty list is a valid request and succeeds without selecting anything.
    QVERIFY(widget.selectItems({}));
    // One unknown id makes the whole call fail. The target product listed after it stays
    // unselected, as the next check shows.
    QVERIFY(!widget.selectItems({ QStringLiteral("plain"), QStringLiteral("nothing"), QStringLiteral("p.t") }));
    QVERIFY(!widget.findChild<ComponentFrame *>(QStringLiteral("productFrame_pItem"))->isSelected());
    QVERIFY(!widget.selectItem(QStringLiteral("nothing.t")));
    // A script may call the slot without a frame.
    widget.frameSelected(QStringLiteral("plain"), nullptr, true);

    // Popups and mouse clicks need a visible window, which the calls above did not.
    widget.resize(600, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The spy starts only now, so the announcements of the calls above do not count in the checks
    // below.
    QSignalSpy spy(&widget, &DefaultInstall::selectedChanged);
    auto *tile = widget.findChild<ComponentFrame *>(QStringLiteral("productFrame_pItem"));
    CustomComboBox *list = tile->targetList();

    // Ticking opens the list; closing it without a choice takes the tick back.
    tile->checkBox()->click();
    // The popup may need a turn of the event loop to appear, so this waits for it. The tick stays
    // on as long as the list is open.
    QTRY_VERIFY(list->view()->isVisible());
    QVERIFY(tile->checkBox()->isChecked());
    saveScreenshot(&widget, QStringLiteral("defaultinstall_targets"));
    list->hidePopup();
    QVERIFY(!tile->checkBox()->isChecked());
    QVERIFY(!tile->isSelected());

    // A click on the tile opens the list as well.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(120, 40));
    QTRY_VERIFY(list->view()->isVisible());
    list->hidePopup();
    // Opening and closing the list twice without a choice must not have announced anything.
    QVERIFY(spy.isEmpty());

    // With a target chosen, a click selects.
    list->setCurrentIndex(0);
    // Choosing in the list is enough to select the tile, before any further click, and is
    // announced once.
    QCOMPARE(announcements(spy), QStringList { "p.t+" });
    QVERIFY(tile->isSelected());
    // The tile is selected at this point, so the same click that opened the list before now
    // deselects it.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(120, 40));
    QVERIFY(!tile->isSelected());
    saveScreenshot(&widget, QStringLiteral("defaultinstall_custom"));
}

void tst_ProductSelection::flowGeometry_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // The usable width is 600 and the gap 10. Two tiles take 255 + 10 + 255 = 520. A third would
    // end at 785, so it starts a new line at 128 + 10 = 138, and the height is 138 + 128 = 266.
    QTest::newRow("three tiles in two lines")
        << 0 << QList<int> { 255, 255, 255 } << QList<QPoint> { { 0, 0 }, { 265, 0 }, { 0, 138 } } << 266;
    // Here 295 + 10 + 295 is exactly 600, and the second tile wraps all the same. This pins the
    // boundary of the comparison.
    QTest::newRow("an exact fit still wraps")
        << 0 << QList<int> { 295, 295 } << QList<QPoint> { { 0, 0 }, { 0, 138 } } << 266;
    // A tile wider than the line stays at the top when it is the first, without an empty line
    // before it. The next one wraps.
    QTest::newRow("an over-wide tile alone")
        << 0 << QList<int> { 700, 100 } << QList<QPoint> { { 0, 0 }, { 0, 138 } } << 266;
    // Margins shift the start and count twice in the height: the second tile starts at 5 + 100 +
    // 10 = 115, and the height is 5 + 128 + 5 = 138.
    QTest::newRow("margins") << 5 << QList<int> { 100, 100 } << QList<QPoint> { { 5, 5 }, { 115, 5 } } << 138;
    // With nothing to place only the two margins remain, 7 + 7 = 14.
    QTest::newRow("no items") << 7 << QList<int>() << QList<QPoint>() << 14;
}

void tst_ProductSelection::flowGeometry()
{
    QFETCH(int, margin);
    QFETCH(QList<int>, widths);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget container;
    auto *layout = new FlowLayout(&container, margin, 10, 10);
    QList<QWidget *> tiles;
    for (const int width : widths) {
        auto *tile = new QWidget;
        tile->setFixedSize(width, 128);
        layout->addWidget(tile);
        tiles.append(tile);
    }
    // The margins are added on top, so that the tiles have 600 pixels to share in each row of the
    // table.
    const int width = 600 + 2 * margin;
    // The geometry is set by hand and the container is never shown, so no window system has a say
    // in the positions.
    layout->setGeometry(QRect(0, 0, width, 1000));
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i)->pos(), positions.at(i));
    QCOMPARE(layout->heightForWidth(width), height);
    QCOMPARE(layout->horizontalSpacing(), 10);
}

QTEST_MAIN(tst_ProductSelection)

#include "tst_productselection.moc"
