#include "highlighterwindow.h"
#include "qtwidgethighlighter.h"
#include "selfchild.h"
#include "windowgeometrydelegate.h"
#include "xcbchild.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStaticText>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace Wexel;

namespace {

constexpr const char *ChildMarker = "TST_QTWIDGETHIGHLIGHTER_CHILD";

bool isChild()
{
    return qEnvironmentVariableIsSet(ChildMarker);
}

const QStringList WindowNames = {
    QStringLiteral("___wexel_highlighter_top"), QStringLiteral("___wexel_highlighter_right"),
    QStringLiteral("___wexel_highlighter_bottom"), QStringLiteral("___wexel_highlighter_left"),
    QStringLiteral("___wexel_highlighter_tooltip")};

// The newest highlighter's window of that name.
QWindow *highlighterWindow(const QString &name)
{
    QWindow *found = nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (window->objectName() == name)
            found = window;
    }
    return found;
}

int countHighlighterWindows()
{
    int count = 0;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows)
        count += window->objectName().startsWith(QLatin1String("___wexel_highlighter_")) ? 1 : 0;
    return count;
}

QList<QRect> borderGeometries()
{
    QList<QRect> rects;
    for (int i = 0; i < 4; ++i)
        rects.append(highlighterWindow(WindowNames.at(i))->geometry());
    return rects;
}

QWindow *toolTip()
{
    return highlighterWindow(WindowNames.at(4));
}

QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The window's own picture, as the platform keeps it.
QImage grabbed(QWindow *window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

} // namespace

// The on-screen frame: four border windows and a tool tip.
class tst_QtWidgetHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows()
    {
        if (isChild())
            QSKIP("runs in the parent");
        const int before = countHighlighterWindows();
        {
            QtWidgetHighlighter highlighter;
            QCOMPARE(countHighlighterWindows(), before + 5);
            for (const QString &name : WindowNames) {
                QWindow *window = highlighterWindow(name);
                QVERIFY2(window, qPrintable(name));
                QCOMPARE(int(window->flags()), 0x80C0D);
                QCOMPARE(window->surfaceType(), QSurface::RasterSurface);
                QVERIFY(!window->parent());
                QVERIFY(!window->isVisible());
            }
            QVERIFY(!highlighter.isVisible());
        }
        QCOMPARE(countHighlighterWindows(), before);
    }

    void frame_data()
    {
        QTest::addColumn<QRect>("native");
        QTest::addColumn<QList<QRect>>("borders"); // top, right, bottom, left
        QTest::newRow("10 x 10") << QRect(100, 100, 10, 10)
                                 << QList<QRect>{{100, 100, 10, 2}, {108, 102, 2, 6}, {100, 108, 10, 2},
                                                 {100, 102, 2, 6}};
        QTest::newRow("wide") << QRect(0, 5, 200, 30)
                              << QList<QRect>{{0, 5, 200, 2}, {198, 7, 2, 26}, {0, 33, 200, 2}, {0, 7, 2, 26}};
        // Borders two pixels high leave no room for the sides.
        QTest::newRow("flat") << QRect(10, 10, 20, 3)
                              << QList<QRect>{{10, 10, 20, 2}, {28, 12, 2, 0}, {10, 11, 20, 2}, {10, 12, 2, 0}};
    }

    void frame()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QFETCH(QRect, native);
        QFETCH(QList<QRect>, borders);
        QtWidgetHighlighter highlighter;
        highlighter.setGeometry(Rect<1>(native.x(), native.y(), native.width(), native.height()));
        QCOMPARE(borderGeometries(), borders);
    }

    void showAndHide()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QtWidgetHighlighter highlighter;
        highlighter.setGeometry(Rect<1>(40, 40, 30, 20));
        highlighter.show();
        QTRY_VERIFY(highlighter.isVisible());
        for (int i = 0; i < 4; ++i)
            QVERIFY(highlighterWindow(WindowNames.at(i))->isVisible());
        // No text: no tip.
        QVERIFY(!toolTip()->isVisible());
        // The borders are painted red.
        QWindow *top = highlighterWindow(WindowNames.at(0));
        QTRY_COMPARE(grabbed(top).pixelColor(0, 0), QColor(255, 0, 0));
        highlighter.hide();
        QTRY_VERIFY(!highlighter.isVisible());
        for (const QString &name : WindowNames)
            QVERIFY(!highlighterWindow(name)->isVisible());
    }

    void toolTipMode()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QtWidgetHighlighter highlighter;
        highlighter.setToolTip(QStringLiteral("QLabel"));
        QCursor::setPos(300, 200);
        // Hidden: the mode is only kept.
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        QCOMPARE(highlighter.toolTipMode(), WidgetHighlighter::ToolTipAtCursor);
        QVERIFY(!toolTip()->isVisible());
        highlighter.setToolTipMode(WidgetHighlighter::NoToolTip);
        highlighter.setGeometry(Rect<1>(280, 180, 40, 40));
        highlighter.show();
        QTRY_VERIFY(highlighter.isVisible());
        QVERIFY(!toolTip()->isVisible());
        // Shown: the tip comes at once, five pixels below the pointer.
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        QVERIFY(toolTip()->isVisible());
        QCOMPARE(toolTip()->position(), QCursor::pos() + QPoint(0, 5));
        QTRY_VERIFY(toolTip()->isExposed());
        // Yellow inside a black edge.
        QTRY_COMPARE(grabbed(toolTip()).pixelColor(1, toolTip()->height() / 2), QColor(250, 250, 0));
        QCOMPARE(grabbed(toolTip()).pixelColor(0, 0), QColor(Qt::black));
        QVERIFY(grabbed(toolTip()).save(screenshotPath(QStringLiteral("highlighter-tooltip.png"))));
        // Below the frame.
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipBelowFrame);
        const QRect bottom = highlighterWindow(WindowNames.at(2))->geometry();
        QCOMPARE(toolTip()->position(), QPoint(bottom.left(), bottom.bottom() + 8));
        // An empty text hides the tip whatever the mode.
        highlighter.setToolTip(QString());
        highlighter.updateToolTip();
        QVERIFY(!toolTip()->isVisible());
        highlighter.setToolTip(QStringLiteral("QLabel"));
        highlighter.updateToolTip();
        QVERIFY(toolTip()->isVisible());
        highlighter.setToolTipMode(WidgetHighlighter::NoToolTip);
        QVERIFY(!toolTip()->isVisible());
    }

    void toolTipSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << QStringLiteral("QPushButton") << false;
        QTest::newRow("longer than 40 %")
            << QStringLiteral("{type='QLabel' text='A label with a very long text that runs on and on' visible='1'} "
                              "- QLabel, and a little more text after it")
            << true;
    }

    void toolTipSize()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QtWidgetHighlighter highlighter;
        highlighter.setToolTip(text);
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        const QSizeF natural = line.size();
        const int limit = int(QGuiApplication::primaryScreen()->availableVirtualSize().width() * 0.4);
        QCOMPARE(natural.width() > limit, wraps);
        const QSize size = toolTip()->size();
        if (!wraps) {
            QCOMPARE(size, QSize(qRound(natural.width()) + 4, qRound(natural.height()) + 4));
        } else {
            QVERIFY2(size.width() <= limit + 4, qPrintable(QString::number(size.width())));
            QVERIFY(size.height() >= 2 * qRound(natural.height()) + 4);
        }
    }

    // What is fixed per process: the scale factor and the platform.
    void children_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("scaled") << "scaledChild" << "QT_SCALE_FACTOR" << "2";
        QTest::newRow("wayland") << "waylandChild" << "" << "";
    }

    void children()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QFETCH(QString, function);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QProcessEnvironment extra;
        if (!variable.isEmpty())
            extra.insert(variable, value);
        const QByteArray output = TestSupport::runSelfChild(ChildMarker, {function}, extra);
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
        const int lines =
            output.count("INFO: Wexel object highlighter disabled due to missing Qt platform plugin capabilities\n");
        QCOMPARE(lines, function == QLatin1String("waylandChild") ? 1 : 0);
    }

    void scaledChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        QtWidgetHighlighter highlighter;
        highlighter.setGeometry(Rect<1>(100, 100, 10, 10));
        // Native pixels are halved: the frame of (50, 50, 5, 5).
        QCOMPARE(highlighterWindow(WindowNames.at(0))->geometry(), QRect(50, 50, 5, 2));
        QCOMPARE(highlighterWindow(WindowNames.at(2))->geometry(), QRect(50, 53, 5, 2));
    }

    void waylandChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        QtWrapper::WindowSystemSeam::setPlatformName(QStringLiteral("wayland"));
        const int before = countHighlighterWindows();
        QtWidgetHighlighter first;
        QtWidgetHighlighter second;
        QCOMPARE(countHighlighterWindows(), before);
        first.setGeometry(Rect<1>(1, 1, 10, 10));
        first.setToolTip(QStringLiteral("QLabel"));
        first.show();
        first.updateToolTip();
        QVERIFY(!first.isVisible());
        first.hide();
    }

    // A frame around a button on a real X server, seen from the screen.
    void xcb()
    {
        if (isChild())
            QSKIP("runs in the parent");
        const XcbChildRun run = runOnXvfb(ChildMarker, {QStringLiteral("xcbChild")}, 3);
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    void xcbChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QLabel label(QStringLiteral("A label to frame"));
        label.setAutoFillBackground(true);
        label.setGeometry(120, 100, 200, 60);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCursor::setPos(label.geometry().center());
        QtWidgetHighlighter highlighter;
        highlighter.setToolTip(QStringLiteral("{text='A label to frame' type='QLabel'} - QLabel"));
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        const QRect frame(label.mapToGlobal(QPoint(0, 0)), label.size());
        highlighter.setGeometry(Rect<1>(frame.x(), frame.y(), frame.width(), frame.height()));
        highlighter.show();
        QTRY_VERIFY(highlighter.isVisible());
        QTRY_VERIFY(toolTip()->isExposed());
        const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
        QTRY_COMPARE(screen().pixelColor(frame.topLeft()), QColor(255, 0, 0));
        QTRY_COMPARE(screen().pixelColor(frame.bottomRight()), QColor(255, 0, 0));
        QTRY_COMPARE(screen().pixelColor(frame.left() + 1, frame.center().y()), QColor(255, 0, 0));
        // Inside the frame the label shows through.
        QVERIFY(screen().pixelColor(frame.left() + 3, frame.center().y()) != QColor(255, 0, 0));
        QVERIFY(screen().save(screenshotPath(QStringLiteral("highlighter-frame-xcb.png"))));
        highlighter.hide();
        QTRY_VERIFY(screen().pixelColor(frame.topLeft()) != QColor(255, 0, 0));
    }
};

QTEST_MAIN(tst_QtWidgetHighlighter)
#include "tst_qtwidgethighlighter.moc"
