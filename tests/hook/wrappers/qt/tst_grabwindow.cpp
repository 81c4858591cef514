#include "grabwindow.h"
#include "windowhelpers.h"
#include "inspector.h"
#include "qthookfixture.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Red left half, blue right half.
class PaintedWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

} // namespace

// Grabbing the contents of windows.
class tst_GrabWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("error");
        QTest::newRow("hidden") << false << false << "Cannot grab contents from invisible window";
        QTest::newRow("hidden and minimized") << false << true << "Cannot grab contents from invisible window";
        // Offscreen keeps a minimized window visible and exposed.
        QTest::newRow("minimized") << true << true << "Cannot grab contents from minimized window";
    }

    void refused()
    {
        QFETCH(bool, shown);
        QFETCH(bool, minimized);
        QFETCH(QString, error);
        QtHookFixture fixture;
        PaintedWindow window;
        window.resize(40, 20);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        if (minimized)
            window.setWindowState(Qt::WindowMinimized);
        QCOMPARE(isWindowGrabbable(&window, QRect()), false);
        Inspector::self()->setError(QString());
        const FunctionCallResult<QPixmap> result = grabWindowPixmap(&window, QRect(0, 0, 40, 20));
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void grabbed_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redPixel");
        QTest::newRow("upright") << QByteArray("[General]\nDisplayRotation = 0\n") << QSize(40, 20) << QPoint(0, 0);
        // A quarter turn counter-clockwise puts the left half at the bottom.
        QTest::newRow("90") << QByteArray("[General]\nDisplayRotation = 90\n") << QSize(20, 40) << QPoint(0, 39);
        QTest::newRow("180") << QByteArray("[General]\nDisplayRotation = 180\n") << QSize(40, 20) << QPoint(39, 0);
        QTest::newRow("-90") << QByteArray("[General]\nDisplayRotation = -90\n") << QSize(20, 40) << QPoint(0, 0);
    }

    void grabbed()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QSize, size);
        QFETCH(QPoint, redPixel);
        QtHookFixture fixture(settings);
        PaintedWindow window;
        window.resize(40, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const FunctionCallResult<QPixmap> result = grabWindowPixmap(&window, QRect(0, 0, 40, 20));
        QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
        const QImage image = result.value().toImage();
        QCOMPARE(image.size(), size);
        QCOMPARE(QColor(image.pixel(redPixel)), QColor(Qt::red));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Offscreen has no picture of a window without a backing store.
    void noData()
    {
        QtHookFixture fixture;
        QWindow window;
        window.resize(40, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(grabWindowPixmap(&window, QRect(0, 0, 0, 0)).errorMessage(),
                 QStringLiteral("Grabbing contents from window returned no data"));
    }

    void cursorBlankOnlyWhileHeld()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            const CursorCleaner cleaner;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(tst_GrabWindow)
#include "tst_grabwindow.moc"
