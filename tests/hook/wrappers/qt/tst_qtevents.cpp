#include "nativeeventfilter.h"
#include "qtevents.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace Wexel::QtWrapper;

class tst_QtEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("user");
        for (QEvent::Type type :
             {QEvent::ContextMenu, QEvent::KeyPress, QEvent::KeyRelease, QEvent::MouseButtonPress,
              QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::TabletPress,
              QEvent::TabletRelease, QEvent::TabletMove, QEvent::TouchBegin, QEvent::TouchUpdate, QEvent::TouchEnd,
              QEvent::TouchCancel, QEvent::Wheel})
            QTest::newRow(qPrintable(QStringLiteral("input %1").arg(type))) << int(type) << true << true;
        for (QEvent::Type type : {QEvent::Enter, QEvent::Leave, QEvent::FocusIn, QEvent::FocusOut, QEvent::Close,
                                  QEvent::DragEnter, QEvent::DragMove, QEvent::DragLeave, QEvent::Drop})
            QTest::newRow(qPrintable(QStringLiteral("user %1").arg(type))) << int(type) << false << true;
        for (QEvent::Type type : {QEvent::Show, QEvent::Move, QEvent::HoverMove, QEvent::ShortcutOverride,
                                  QEvent::NonClientAreaMouseButtonPress, QEvent::InputMethod})
            QTest::newRow(qPrintable(QStringLiteral("other %1").arg(type))) << int(type) << false << false;
    }

    void eventKinds()
    {
        QFETCH(int, type);
        QFETCH(bool, input);
        QFETCH(bool, user);
        const QEvent event{QEvent::Type(type)};
        QCOMPARE(isInputEvent(&event), input);
        QCOMPARE(isUserEvent(&event), user);
    }

    void viewports()
    {
        QListView view;
        QObject *found = nullptr;
        QVERIFY(isViewType(view.viewport(), "QAbstractScrollArea", &found));
        QCOMPARE(found, &view);
        found = nullptr;
        QVERIFY(isViewType(view.viewport(), "QListView", &found));
        QCOMPARE(found, &view);
        QVERIFY(!isViewType(view.viewport(), "QTreeView", &found));
        QVERIFY(isViewType(&view, "QAbstractScrollArea", &found));
        QCOMPARE(found, &view);
        // Other children of the view are no viewport.
        QVERIFY(!isViewType(view.verticalScrollBar()->parentWidget(), "QAbstractScrollArea", &found));
        QVERIFY(!isViewType(nullptr, "QAbstractScrollArea", &found));
    }

    void nativeDialogsAndMenuBars()
    {
        disableNativeDialogs();
        disableNativeMenuBarMerging();
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    }
};

QTEST_MAIN(tst_QtEvents)
#include "tst_qtevents.moc"
