#include "screenshot.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {

// A w × h image whose pixel (x, y) has the colour (x, y, 7).
QImage numbered(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

QPoint sourceOf(const QImage &image, const QPoint &pixel)
{
    const QRgb colour = image.pixel(pixel);
    return QPoint(qRed(colour), qGreen(colour));
}

} // namespace

// The screenshot value: its variant form, cut-outs and rotations.
class tst_Screenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variantRoundTrip()
    {
        const QTransform transform(2, 0, 0, 2, 5, 6);
        const Screenshot shot(numbered(3, 2), transform, 1.5);
        const Screenshot back = Screenshot::fromVariant(shot.toVariant());
        QCOMPARE(back.image().convertToFormat(QImage::Format_RGB32), shot.image());
        QCOMPARE(back.transform(), transform);
        QCOMPARE(back.pixelRatio(), 1.5);
        QVERIFY(Screenshot::fromVariant(Screenshot().toVariant()).image().isNull());
    }

    void missingKeys_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QVariant>("replacement");
        QTest::newRow("transform") << "transform" << QVariant();
        QTest::newRow("short transform") << "transform" << QVariant(QVariantList{2.0, 0.0, 0.0});
        QTest::newRow("density") << "density" << QVariant();
        QTest::newRow("image") << "image" << QVariant();
        QTest::newRow("broken image") << "image" << QVariant(QByteArray("not compressed"));
    }

    void missingKeys()
    {
        QFETCH(QString, dropped);
        QFETCH(QVariant, replacement);
        QVariantMap map = Screenshot(numbered(3, 2), QTransform(2, 0, 0, 2, 5, 6), 1.5).toVariant().toMap();
        map.remove(dropped);
        if (replacement.isValid())
            map.insert(dropped, replacement);
        const Screenshot shot = Screenshot::fromVariant(map);
        QCOMPARE(shot.transform().isIdentity(), dropped == QLatin1String("transform"));
        QCOMPARE(shot.pixelRatio(), dropped == QLatin1String("density") ? 1.0 : 1.5);
        QCOMPARE(shot.image().isNull(), dropped == QLatin1String("image"));
    }

    void cutOut()
    {
        const Screenshot shot(numbered(100, 100), QTransform(), 1.0);
        const Screenshot whole = shot.copy(QRect());
        QCOMPARE(whole.image(), shot.image());
        QVERIFY(whole.transform().isIdentity());
        const Screenshot part = shot.copy(QRect(10, 20, 30, 40));
        QCOMPARE(part.image().size(), QSize(30, 40));
        QCOMPARE(part.imageToNative(QPoint(0, 0)), QPoint(10, 20));
        QCOMPARE(part.nativeToImage(QPoint(10, 20)), QPoint(0, 0));
        QCOMPARE(sourceOf(part.image(), QPoint(0, 0)), QPoint(10, 20));
    }

    // Each turned pixel shows the unturned pixel it maps to.
    void rotation_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("atOrigin");
        QTest::newRow("none") << 0 << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("quarter counter-clockwise") << 1 << QSize(2, 4) << QPoint(3, 0);
        QTest::newRow("half") << 2 << QSize(4, 2) << QPoint(3, 1);
        QTest::newRow("quarter clockwise") << 3 << QSize(2, 4) << QPoint(0, 1);
        QTest::newRow("-90 degrees") << -1 << QSize(2, 4) << QPoint(0, 1);
        QTest::newRow("five") << 5 << QSize(2, 4) << QPoint(3, 0);
    }

    void rotation()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        QFETCH(QPoint, atOrigin);
        const QImage image = numbered(4, 2);
        const Screenshot turned = Screenshot(image, QTransform(), 1.0).rotated(index);
        QCOMPARE(turned.image().size(), size);
        QCOMPARE(sourceOf(turned.image(), QPoint(0, 0)), atOrigin);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(turned.imageToNative(QPoint(x, y)), sourceOf(turned.image(), QPoint(x, y)));
        QCOMPARE(Screenshot::rotated(image, index), turned.image());
        QCOMPARE(Screenshot::rotated(QPixmap::fromImage(image), index).size(), size);
    }

    void rotationKeepsTheOldMapping()
    {
        const Screenshot shot(numbered(4, 2), QPoint(100, 50), 1.0, 1.0);
        const Screenshot turned = shot.rotated(1);
        // The counter-clockwise turn puts the unturned (i, j) at (j, w − 1 − i).
        QCOMPARE(turned.imageToNative(QPoint(1, 3 - 2)), QPoint(102, 51));
    }

    void olderForm()
    {
        const QByteArray bytes = qCompress(QByteArray("bmp"));
        const QVariantMap map{{"image", bytes}, {"origin", QPoint(3, 4)}, {"scale", 2.0}};
        QCOMPARE(Screenshot::raw(map, nullptr, nullptr, nullptr), bytes);
        QPoint origin;
        double scale = 0;
        double density = 9;
        QCOMPARE(Screenshot::raw(map, &origin, &scale, &density), bytes);
        QCOMPARE(origin, QPoint(3, 4));
        QCOMPARE(scale, 2.0);
        QCOMPARE(density, 9.0);
        QVERIFY(Screenshot::raw(QVariant(), &origin, &scale, &density).isEmpty());
    }

    void unreadableData()
    {
        const Screenshot shot = Screenshot::fromBmpZipData(QByteArray("junk"), QPoint(5, 5), 2.0, 1.25);
        QVERIFY(shot.image().isNull());
        QCOMPARE(shot.imageToNative(QPoint(1, 1)), QPoint(3, 3));
        QCOMPARE(shot.pixelRatio(), 1.25);
    }
};

QTEST_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
