// The pages' small widgets (offscreen): the checkable and category combo
// boxes, the clickable label, the ruler, the label with an icon and the
// disk-space indicator.
#include "logcollector.h"

#include "binarymarker.h"
#include "categorycombobox.h"
#include "clickablelabel.h"
#include "component.h"
#include "componentfixture.h"
#include "horizontalruler.h"
#include "humanreadablesize.h"
#include "init.h"
#include "labelwithpixmap.h"
#include "messageboxhandler.h"
#include "spacewidget.h"
#include "sysinfo.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

using namespace Tavlo;
using LogCollector::MessageCollector;

namespace {

// mkpath() also succeeds when the folder is already there, and it has to run first because save()
// creates no folders. The tests ignore what save() returns, so a picture that can't be written
// fails nothing.
QString screenshotPath(const QString &name)
{
    const QString directory = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(directory);
    return directory + QLatin1Char('/') + name + QStringLiteral(".png");
}

// A box with the items "one" (checked), "two" (unchecked) and "three"
// (partially checked), chosen through the popup's path: the current index
// changes, then the popup closes.
void fill(CheckableComboBox *box)
{
    box->addCheckableItem(QStringLiteral("one"), QStringLiteral("first"), true);
    box->addCheckableItem(QStringLiteral("two"), QStringLiteral("second"), false);
    box->addCheckableItem(QStringLiteral("three"), QStringLiteral("third"), false);
    // addCheckableItem() takes a bool and so can't express the third state; it is set on the
    // model's item instead. This relies on the box using a QStandardItemModel and on "three" being
    // at index 2.
    qobject_cast<QStandardItemModel *>(box->model())->item(2)->setCheckState(Qt::PartiallyChecked);
    // Connected last, so index changes while the box is being filled can't toggle an item. From
    // here on a change of the current index reaches updateCheckbox() with the new index.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, &CheckableComboBox::updateCheckbox);
}

// QComboBox emits currentIndexChanged only when the index really changes. Choosing the same item
// twice therefore toggles it twice only if the box is back at -1 in between, which the tests check
// after their choices.
void choose(CheckableComboBox *box, int index)
{
    box->setCurrentIndex(index);
    box->hidePopup();
}

} // namespace

// The test slots share no members: they build their own widgets and, where needed, their own core.
// QtTest runs a slot once per row of the _data() slot with the same name. What does outlast a test
// is process-wide: the logging rules and the message box handler's automatic answer.
class tst_PageWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Tavlo::init(); // the icons' resources, which static libraries register only here
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    }

    // "choices" holds the indexes chosen one after the other; the other two columns are the lists
    // expected at the end. "three" starts partially checked and so belongs to neither list.
    void checkableComboBox_data()
    {
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("unchecked");

        QTest::newRow("nothing chosen") << QList<int>() << QStringList { "one" } << QStringList { "two" };
        QTest::newRow("check") << QList<int> { 1 } << QStringList { "one", "two" } << QStringList();
        // The second choice of index 1 undoes the first: "two" goes from unchecked to checked and
        // back, while the signal is still expected twice.
        QTest::newRow("check, uncheck") << QList<int> { 1, 1 } << QStringList { "one" }
                                        << QStringList { "two" };
        QTest::newRow("uncheck") << QList<int> { 0 } << QStringList() << QStringList { "one", "two" };
        // A plain toggle would move "three" into one of the two lists. It is expected in neither
        // after two choices, yet both choices still count as changes.
        QTest::newRow("partial stays") << QList<int> { 2, 2 } << QStringList { "one" }
                                       << QStringList { "two" };
    }
    void checkableComboBox()
    {
        QFETCH(QList<int>, choices);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, unchecked);

        CheckableComboBox box(QStringLiteral("Filter"));
        fill(&box);
        QCOMPARE(box.placeholderText(), QStringLiteral("Filter"));
        // The limit comes from the placeholder, not from the items. With a placeholder 40 pixels
        // wide and 16-pixel icons it is 40 + 16 + 30 = 86.
        QCOMPARE(box.maximumWidth(), box.fontMetrics().horizontalAdvance(QStringLiteral("Filter"))
                     + box.iconSize().width() + 30);
        // Index -1 means that no item is current, which is when QComboBox shows its placeholder
        // text.
        QCOMPARE(box.currentIndex(), -1);
        QSignalSpy changed(&box, &CheckableComboBox::currentIndexesChanged);
        for (int index : choices)
            choose(&box, index);
        // One signal per choice, although the index moves twice for it: to the chosen item and
        // back to -1. The way back must not be counted.
        QCOMPARE(changed.count(), choices.size());
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.checkedItems(), checked);
        QCOMPARE(box.uncheckedItems(), unchecked);
        QCOMPARE(box.itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("second"));

        // -1 is what currentIndexChanged delivers when the selection is cleared. It names no item,
        // so it must neither toggle nor signal.
        box.updateCheckbox(-1);
        QCOMPARE(changed.count(), choices.size());
    }

    void checkableComboBoxPopup()
    {
        CheckableComboBox box(QStringLiteral("Filter"));
        fill(&box);
        box.addCheckableItem(QStringLiteral("a much longer category name"), QString(), true);
        box.show();
        box.showPopup();
        // The box itself stays limited by its short placeholder, so the list needs a minimum width
        // of its own: the longest item text plus 42 pixels.
        QCOMPARE(box.view()->minimumWidth(),
                 box.fontMetrics().horizontalAdvance(QStringLiteral("a much longer category name")) + 42);
        // The list lives in a popup window of its own, so grabbing the box would not show it;
        // window() leads from the view to that popup.
        box.view()->window()->grab().save(screenshotPath(QStringLiteral("checkable-combobox-popup")));
        box.hidePopup();
        box.grab().save(screenshotPath(QStringLiteral("checkable-combobox")));
    }

    // "answer" is given automatically if the box asks. "asked" says whether a question is
    // expected, "checkedAfter" is the item's final state and "emitted" the number of change
    // signals.
    void categoryComboBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("checkedAfter");
        QTest::addColumn<int>("emitted");

        // The column is declared as int and QtTest wants the exact type in a row, so the enum
        // values are turned into ints first.
        const int yes = QMessageBox::Yes;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("archive, yes") << "Archive" << false << yes << true << true << 1;
        // Refusing takes the check back, and to the outside nothing has happened: the item stays
        // unchecked and no signal is sent.
        QTest::newRow("archive, cancel") << "Archive" << false << cancel << true << false << 0;
        // The answer is Cancel on purpose in the rows that expect no question: they show that the
        // change goes through without anyone agreeing to it.
        QTest::newRow("archive, unchecking asks nothing") << "Archive" << true << cancel << false
                                                          << false << 1;
        // The category's name is compared with regard to case, so "archive" is a category like the
        // others.
        QTest::newRow("lower case asks nothing") << "archive" << false << cancel << false << true << 1;
        QTest::newRow("other category") << "Preview" << false << cancel << false << true << 1;
    }
    void categoryComboBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, checkedAfter);
        QFETCH(int, emitted);

        // The answer has to be in place before the choice, because the question comes up while
        // choose() runs. The handler is a shared instance and keeps the answer, so each row sets
        // its own.
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("categoryAcceptance"),
                                                          QMessageBox::StandardButton(answer));
        CategoryComboBox box(QStringLiteral("Categories"));
        // This item takes index 0, which puts the one under test at index 1, the index chosen
        // below.
        box.addCheckableItem(QStringLiteral("Release"), QString(), true);
        box.addCheckableItem(text, QString(), checked);
        connect(&box, &QComboBox::currentIndexChanged, &box, &CheckableComboBox::updateCheckbox);
        QSignalSpy changed(&box, &CheckableComboBox::currentIndexesChanged);

        MessageCollector collector;
        choose(&box, 1);
        const QStringList questions = collector.questions(QStringLiteral("categoryAcceptance"));
        // This comparison also protects first() below: if a question is expected but missing, the
        // test ends here instead of reading from an empty list.
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(questions.first().startsWith(QStringLiteral(
                "Confirm : You are using an archive of historical versions.")));
            QVERIFY(questions.first().contains(QStringLiteral(
                "<br><br>Viewing archived versions might be slow as their number is large. View them anyway?")));
        }
        QCOMPARE(box.checkedItems().contains(text), checkedAfter);
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(box.currentIndex(), -1);
        // The rows share one file name, so after a full run the picture is that of the last row.
        box.grab().save(screenshotPath(QStringLiteral("category-combobox")));
    }

    void clickableLabel()
    {
        ClickableLabel label(QStringLiteral("<a href=\"#all\">All</a>"), QStringLiteral("SelectAll"));
        QCOMPARE(label.objectName(), QStringLiteral("SelectAll"));
        QCOMPARE(label.textFormat(), Qt::RichText);
        QVERIFY(label.wordWrap());
        QVERIFY(label.font().underline());
        label.show();
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
        QEvent enter(QEvent::Enter);
        // No real mouse enters an offscreen label, so the event is sent by hand. sendEvent()
        // returns after the label has handled it, so the cursor can be checked at once.
        QCoreApplication::sendEvent(&label, &enter);
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);

        QSignalSpy clicked(&label, &ClickableLabel::clicked);
        // Clicks close to the left edge, where the text begins. The default position, the centre,
        // could lie beside so short a text.
        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, label.height() / 2));
        QCOMPARE(clicked.count(), 1);
        label.grab().save(screenshotPath(QStringLiteral("clickable-label")));
    }

    // The ruler is 4 pixels high, checked row by row. Rows 0 and 1 share a colour that is neither
    // Mid nor Base, row 2 is Mid from x = 0 to 98 and ends in one Base pixel at x = 99, and row 3
    // is Base throughout.
    void rulerPixels()
    {
        HorizontalRuler ruler;
        QCOMPARE(ruler.objectName(), QStringLiteral("HorizontalRuler"));
        ruler.resize(100, 10);
        // The height asked for was 10: the ruler keeps its own height and takes over just the
        // width.
        QCOMPARE(ruler.height(), 4);
        const QImage image = ruler.grab().toImage();
        ruler.grab().scaled(400, 16).save(screenshotPath(QStringLiteral("horizontal-ruler")));
        // Besides the size, this makes sure that one image pixel stands for one widget pixel,
        // which the coordinates below rely on.
        QCOMPARE(image.size(), QSize(100, 4));

        const QRgb mid = ruler.palette().color(QPalette::Mid).rgb();
        const QRgb base = ruler.palette().color(QPalette::Base).rgb();
        // With equal colours the checks below could not tell the line from its edge.
        QVERIFY(mid != base);
        for (int x = 0; x < 100; ++x) {
            QCOMPARE(image.pixel(x, 2), x < 99 ? mid : base);
            QCOMPARE(image.pixel(x, 3), base);
            QVERIFY(image.pixel(x, 0) != mid && image.pixel(x, 0) != base);
            QCOMPARE(image.pixel(x, 1), image.pixel(x, 0));
        }
    }

    void labelWithPixmapSize()
    {
        // Braces are needed here: with parentheses C++ would read the line as the declaration of a
        // function.
        LabelWithPixmap empty { QString(), QString() };
        QCOMPARE(empty.objectName(), QStringLiteral("LabelWithPixmap"));
        const QMargins margins = empty.layout()->contentsMargins();
        // Text and pixmap add nothing when empty, not even the height of a line. The fixed 10
        // pixels and the layout's spacing still count in the width.
        QCOMPARE(empty.sizeHint(), QSize(10 + empty.layout()->spacing() + margins.left() + margins.right(),
                                         margins.top() + margins.bottom()));

        LabelWithPixmap warning(QStringLiteral("Careful"), QStringLiteral(":/warning.png"));
        const auto *text = warning.findChild<QLabel *>(QStringLiteral("LabelText"));
        const auto *icon = warning.findChild<QLabel *>(QStringLiteral("PixmapLabel"));
        QVERIFY(text && icon && text->wordWrap());
        const QPixmap pixmap = icon->pixmap();
        // The icon comes from the resources registered in initTestCase(). Were it null, the size
        // check below would pass without having measured an icon.
        QVERIFY(!pixmap.isNull());
        const QFontMetrics metrics(text->font());
        // Although the text may wrap, the hint has room for it on one line. A text of 50 x 15 and
        // an icon of 22 x 22, with spacing 6 and margins of 9, give 50 + 10 + 22 + 6 + 18 = 106 by
        // 22 + 18 = 40.
        QCOMPARE(warning.sizeHint(),
                 QSize(metrics.horizontalAdvance(QStringLiteral("Careful")) + 10 + pixmap.width()
                           + warning.layout()->spacing() + margins.left() + margins.right(),
                       qMax(metrics.height(), pixmap.height()) + margins.top() + margins.bottom()));
        warning.setWarningText(QStringLiteral("Changed"));
        QCOMPARE(text->text(), QStringLiteral("Changed"));
        warning.grab().save(screenshotPath(QStringLiteral("label-with-pixmap")));
    }

    void spaceWidgetRequiredText_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("text");

        QTest::newRow("required") << qint64(BinaryMarker::Installer) << false << true
                                  << "Space required: 2.00 KB";
        // Unchecking an installed component frees its 2048 bytes. The wording carries the
        // direction, so the number is shown without a minus.
        QTest::newRow("freed, without a sign") << qint64(BinaryMarker::PackageManager) << true << false
                                               << "Space freed: 2.00 KB";
        // Zero counts as required, not as freed, and is given in bytes.
        QTest::newRow("nothing") << qint64(BinaryMarker::Installer) << false << false
                                 << "Space required: 0.00 bytes";
    }
    void spaceWidgetRequiredText()
    {
        QFETCH(qint64, marker);
        QFETCH(bool, installed);
        QFETCH(bool, checked);
        QFETCH(QString, text);

        auto core = ComponentFixture::makeCore(marker);
        // The test program is no installer to copy: the components alone count.
        core->disableWriteMaintenanceTool();
        auto *component = new Component(core.get());
        component->setValue(QStringLiteral("Name"), QStringLiteral("A"));
        component->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
        component->setValue(QStringLiteral("UncompressedSize"), QStringLiteral("2048"));
        if (installed) {
            component->setInstalled();
            component->setValue(QStringLiteral("InstalledVersion"), QStringLiteral("1.0"));
        }
        // The check state must be set before recalculateAllComponents(), which works out from it
        // what is to be installed or removed.
        component->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        core->appendRootComponent(component);
        QVERIFY(core->recalculateAllComponents());

        SpaceWidget widget(core.get(), false);
        QCOMPARE(widget.objectName(), QStringLiteral("SpaceItem"));
        widget.updateSpaceRequiredText();
        const QList<QLabel *> labels = widget.findChildren<QLabel *>();
        QStringList texts;
        for (const QLabel *label : labels)
            texts.append(label->text());
        // The labels are searched by their text, and the message on failure lists the texts that
        // were there instead.
        QVERIFY2(texts.contains(text), qPrintable(texts.join(u',')));
    }

    // "reports" are the values of PackageManagerCore::SpaceInfo the core sends in turn; the other
    // columns describe the state after the last one. The rows with several reports check that a
    // later one replaces what an earlier one had shown.
    void spaceWidgetWarnings_data()
    {
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("recommendation");
        QTest::addColumn<QString>("text");

        QTest::newRow("enough") << QList<int> { 0 } << false << false << "";
        QTest::newRow("short") << QList<int> { 1 } << true << false
                               << "There is not enough disk space for the installation";
        QTest::newRow("size limit") << QList<int> { 2 } << true << false
                                    << "Space exceeds the supported executable size 4.00 GB in Windows";
        QTest::newRow("large after short") << QList<int> { 1, 3 } << false << true
                                           << "Space required on your hard drive is more than 50.00 GB";
        QTest::newRow("enough after both") << QList<int> { 1, 3, 0 } << false << false << "";
    }
    void spaceWidgetWarnings()
    {
        QFETCH(QList<int>, reports);
        QFETCH(bool, warning);
        QFETCH(bool, recommendation);
        QFETCH(QString, text);

        auto core = ComponentFixture::makeCore();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *withWarnings = new SpaceWidget(core.get(), true);
        auto *plain = new SpaceWidget(core.get(), false);
        layout->addWidget(withWarnings);
        layout->addWidget(plain);
        // isVisible() is true only if the parents are shown too, so without this the checks for a
        // visible warning would fail.
        window.show();
        for (int report : reports)
            emit core->availableSpaceChanged(PackageManagerCore::SpaceInfo(report));

        auto *spaceWarning = withWarnings->findChild<LabelWithPixmap *>(QStringLiteral("SpaceWarning"));
        auto *spaceRecommendation =
            withWarnings->findChild<LabelWithPixmap *>(QStringLiteral("SpaceRecommendation"));
        QVERIFY(spaceWarning && spaceRecommendation);
        QCOMPARE(spaceWarning->isVisible(), warning);
        QCOMPARE(spaceRecommendation->isVisible(), recommendation);
        // When neither label is expected, the text is empty and the comparison below is skipped,
        // so this choice does not matter then.
        const LabelWithPixmap *shown = warning ? spaceWarning : spaceRecommendation;
        if (!text.isEmpty())
            QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("LabelText"))->text(), text);
        // Created with false, the widget has no warning labels at all, even after the same
        // reports.
        QVERIFY(plain->findChildren<LabelWithPixmap *>().isEmpty());
        // Lets the layout take in the labels that were shown or hidden before the window is fitted
        // to them. This serves the picture, named after the row: "large after short" becomes
        // space-widget-large-after-short.png.
        QCoreApplication::processEvents();
        window.resize(window.sizeHint());
        window.grab().save(screenshotPath(QStringLiteral("space-widget-")
                                          + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }

    void spaceWidgetKeepsWords_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide page") << 800 << true;
        QTest::newRow("narrow column") << 260 << false;
    }
    // However narrow the page, the texts are never cut: what does not fit
    // beside the required space goes below it.
    void spaceWidgetKeepsWords()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        auto core = ComponentFixture::makeCore();
        core->disableWriteMaintenanceTool();
        auto *component = new Component(core.get());
        component->setValue(QStringLiteral("Name"), QStringLiteral("A"));
        component->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
        // Below 1024 the size stays in bytes, which gives the text checked below: "581.00 bytes".
        component->setValue(QStringLiteral("UncompressedSize"), QStringLiteral("581"));
        component->setCheckState(Qt::Checked);
        core->appendRootComponent(component);
        QVERIFY(core->recalculateAllComponents());

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *space = new SpaceWidget(core.get(), false);
        layout->addWidget(space);
        space->updateSpaceRequiredText();
        window.resize(width, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The label positions are final only after the pending layout events have been handled.
        QCoreApplication::processEvents();
        // A window can't get narrower than its layout's minimum. If the texts forced it wider than
        // 260, the narrow row would no longer test a narrow page, and this catches it.
        QCOMPARE(window.width(), width);

        QLabel *required = nullptr;
        QLabel *available = nullptr;
        for (QLabel *label : space->findChildren<QLabel *>()) {
            if (label->text().startsWith(QLatin1String("Space required: ")))
                required = label;
            else if (label->text().startsWith(QLatin1String("Space available: ")))
                available = label;
        }
        QVERIFY(required && available);
        QCOMPARE(required->text(), QStringLiteral("Space required: 581.00 bytes"));
        for (const QLabel *label : { required, available }) {
            // Two ways of losing words are checked: a label narrower than its text, and one that
            // reaches beyond the widget's edge. geometry() is in the parent's coordinates, so
            // comparing it with rect() presumes that the labels are direct children of the widget.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY2(space->rect().contains(label->geometry()), qPrintable(label->text()));
        }
        // The same y means side by side, a different one that a label has moved to another line.
        QCOMPARE(available->y() == required->y(), oneLine);
        window.grab().save(screenshotPath(QStringLiteral("space-widget-")
                                          + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }

    // A target folder need not exist when it is chosen. The space shown must then be that of the
    // volume the path would be on, not zero.
    void spaceWidgetAvailableText()
    {
        auto core = ComponentFixture::makeCore();
        SpaceWidget widget(core.get(), false);
        const QString missing = QDir::tempPath() + QStringLiteral("/not/made/yet");
        emit core->installDirectoryChanged(missing);
        const LumoUpdater::VolumeInfo volume = LumoUpdater::VolumeInfo::fromPath(QDir::tempPath());
        // On a full volume "0.00 bytes" would be the right text and the check below would prove
        // nothing.
        QVERIFY(volume.availableSize() > 0);
        bool found = false;
        for (const QLabel *label : widget.findChildren<QLabel *>()) {
            // A missing label leaves "found" false and fails the test as well. The amount itself
            // is not compared, since free space can change between two readings.
            if (label->text().startsWith(QLatin1String("Space available: ")))
                found = label->text() != QLatin1String("Space available: 0.00 bytes");
        }
        QVERIFY(found);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PageWidgets)
#include "tst_pagewidgets.moc"
