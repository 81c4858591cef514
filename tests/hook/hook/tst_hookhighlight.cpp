#include "class.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "objectservicesfixture.h"
#include "recordingnativeinterface.h"
#include "screenrectangleclass.h"
#include "screenshot.h"
#include "stdoutcapture.h"
#include "widgethighlighter.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <memory>

using namespace Wexel;
using ServicesModel::ask;
using ServicesModel::held;
using ServicesModel::Node;
using TestSupport::HookTestSeam;
using TestSupport::RecordingPlatformPlugin;

namespace {

Node panelNode{QStringLiteral("panel"), QStringLiteral("panel"), QStringLiteral("Panel"), {}};
Node strayNode{QStringLiteral("stray"), QStringLiteral("stray"), QStringLiteral("Stray"), {}};

// Stand-ins for the toolkit's image classes: their objects hold a QPixmap
// and a QImage.
template<typename T>
class ImageClass : public Class
{
public:
    explicit ImageClass(const char *name) : Class(name, Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<T *>(data); }
    SharedPtr<Object> make(const T &value) const
    {
        SharedPtr<Object> object = wrap(new T(value), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
};

const ImageClass<QPixmap> *pixmapClass()
{
    static auto *cls = new ImageClass<QPixmap>("QPixmap");
    return cls;
}

const ImageClass<QImage> *imageClass()
{
    static auto *cls = new ImageClass<QImage>("QImage");
    return cls;
}

// The plug-in of the seams that need no screenshots; its highlighter is the
// hook's.
RecordingPlatformPlugin &recordingPlugin()
{
    static RecordingPlatformPlugin plugin;
    return plugin;
}

TestSupport::RecordingWidgetHighlighter *highlighter()
{
    return recordingPlugin().highlighter();
}

// An offscreen widget's picture, so that the images are real ones.
QImage widgetImage(const QString &text)
{
    QLabel label(text);
    label.resize(60, 20);
    return label.grab().toImage();
}

const QByteArray PngSignature = QByteArray::fromHex("89504e470d0a1a0a");

} // namespace

class tst_HookHighlight : public QObject
{
    Q_OBJECT

private:
    // The object a row names: a widget, a rectangle, a stray object (no
    // wrapper) or an absent id.
    static ArgumentList target(HookTestSeam &seam, const QString &which)
    {
        if (which == QLatin1String("panel"))
            return {held(seam, ServicesModel::wrap(&panelNode))};
        if (which == QLatin1String("stray"))
            return {held(seam, ServicesModel::wrap(&strayNode))};
        if (which == QLatin1String("absent"))
            return {999};
        if (which.startsWith(QLatin1String("rect"))) {
            const QStringList v = which.mid(5).split(QLatin1Char(','));
            return {held(seam, wrapScreenRectangle(ScreenRectangle(v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(),
                                                                   v.at(3).toInt())))};
        }
        return {which};
    }

private Q_SLOTS:
    void initTestCase()
    {
        ServicesModel::install();
        ServicesModel::tops() = {&panelNode, &strayNode};
        pixmapClass();
        imageClass();
    }

    void init()
    {
        Inspector::self()->setError(QString());
        highlighter()->hide();
        highlighter()->clearCalls();
        m_wrapper.reset(new ServicesModel::Wrapper);
        m_wrapper->unclaimed = {&strayNode};
    }

    void highlight_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("wrapperHighlights");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("frame");
        QTest::addColumn<QStringList>("wrapperCalls");
        QTest::newRow("rectangle") << "rect 1,2,30,40" << false << QString() << QStringList{"setGeometry 1 2 30 40", "show"}
                                   << QStringList();
        QTest::newRow("rectangle of width 0") << "rect 1,2,0,40" << false << QString()
                                              << QStringList{"setGeometry 1 2 0 40", "show"} << QStringList();
        QTest::newRow("rectangle of width -1") << "rect 1,2,-1,40" << false << "Cannot highlight an ivalid rectangle"
                                               << QStringList() << QStringList();
        QTest::newRow("absent object") << "absent" << false << "Cannot highlight an invalid object" << QStringList()
                                       << QStringList();
        QTest::newRow("nobody's object") << "stray" << false << "No wrapper responsible for highlighting object"
                                         << QStringList() << QStringList();
        QTest::newRow("wrapper cannot") << "panel" << false << "Object highlighting not supported" << QStringList()
                                        << QStringList();
        QTest::newRow("wrapper highlights") << "panel" << true << QString() << QStringList()
                                            << QStringList{"highlight panel"};
        QTest::newRow("by name") << "panel" << true << QString() << QStringList() << QStringList{"highlight panel"};
        // Without a plug-in there is no frame to draw.
        QTest::newRow("rectangle without plug-in") << "rect 1,2,30,40" << false << "Platform plugin not set"
                                                   << QStringList() << QStringList();
    }
    void highlight()
    {
        QFETCH(QString, which);
        QFETCH(bool, wrapperHighlights);
        QFETCH(QString, error);
        QFETCH(QStringList, frame);
        QFETCH(QStringList, wrapperCalls);
        m_wrapper->highlights = wrapperHighlights;
        const QByteArray tag = QTest::currentDataTag();
        HookTestSeam seam(m_wrapper.get(), tag.endsWith("without plug-in") ? nullptr : &recordingPlugin());
        highlighter()->setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        const bool byName = tag == "by name";
        const ArgumentList object = byName ? ArgumentList{which} : target(seam, which);
        QCOMPARE(ask(seam, "highlightObject", {object.first(), -1}), QVariant(error));
        QCOMPARE(highlighter()->calls(), frame);
        if (!frame.isEmpty())
            QCOMPARE(highlighter()->toolTipMode(), WidgetHighlighter::NoToolTip);
        QCOMPARE(m_wrapper->calls, wrapperCalls);
    }

    void highlightOfAnUnknownNameAnswersTheLookupError()
    {
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        const QString error = ask(seam, "highlightObject", {QStringLiteral("panel.nope"), 100}).toString();
        QVERIFY(error.contains(QLatin1String("nope")));
        QCOMPARE(ask(seam, "getLastError"), QVariant(QString()));
    }

    // The time-out removes the frame and every wrapper's highlight.
    void highlightEndsAfterItsTimeout()
    {
        m_wrapper->highlights = true;
        ServicesModel::Wrapper plain;
        plain.label = QStringLiteral("plain");
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        seam.hook()->addWrapper(&plain);
        const ArgumentList rectangle = target(seam, "rect 0,0,10,10");
        QCOMPARE(ask(seam, "highlightObject", {rectangle.first(), 1500}), QVariant(QString()));
        QVERIFY(highlighter()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!highlighter()->isVisible(), 20000);
        QCOMPARE(m_wrapper->calls, QStringList{"highlight -"});
        QVERIFY(plain.calls.isEmpty());
    }

    // A long highlight that a short one follows ends with the short one.
    void aSecondHighlightRestartsTheTimer()
    {
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        const ArgumentList rectangle = target(seam, "rect 0,0,10,10");
        QCOMPARE(ask(seam, "highlightObject", {rectangle.first(), 600000}), QVariant(QString()));
        QCOMPARE(ask(seam, "highlightObject", {rectangle.first(), 50}), QVariant(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(!highlighter()->isVisible(), 20000);
    }

    void clearHighlightAsksTheWrappersThatHighlight()
    {
        m_wrapper->highlights = true;
        ServicesModel::Wrapper plain;
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        seam.hook()->addWrapper(&plain);
        seam.send("clearHighlight");
        QCOMPARE(m_wrapper->calls, QStringList{"highlight -"});
        QVERIFY(plain.calls.isEmpty());
    }

    void supportsHighlight_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("supported");
        QTest::newRow("wrapper says yes") << "panel" << true;
        QTest::newRow("no wrapper") << "stray" << false;
        QTest::newRow("absent") << "absent" << false;
    }
    void supportsHighlight()
    {
        QFETCH(QString, which);
        QFETCH(bool, supported);
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        QCOMPARE(ask(seam, "supportsHighlight", target(seam, which)), QVariant(supported));
    }

    void grabObjectScreenshot_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("grabs");
        QTest::addColumn<QString>("grabError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("nativeCalls");
        QTest::newRow("absent") << "absent" << true << QString() << "invalid object id 999" << QStringList();
        QTest::newRow("wrapper grabs") << "panel" << true << QString() << QString() << QStringList();
        QTest::newRow("wrapper fails") << "panel" << false << QString()
                                       << "calling grabObjectScreenshot returned an invalid image!" << QStringList();
        QTest::newRow("wrapper says why") << "panel" << false << "Widget is hidden" << "Widget is hidden"
                                          << QStringList();
        QTest::newRow("rectangle") << "rect 5,6,70,80" << true << QString() << QString()
                                   << QStringList{"desktopScreenshot 5 6 70 80 0"};
        QTest::newRow("empty rectangle") << "rect 5,6,0,0" << true << QString() << QString()
                                         << QStringList{"desktopScreenshot 5 6 0 0 0"};
        QTest::newRow("invalid rectangle") << "rect 5,6,70,-1" << true << QString() << "Invalid ScreenRectangle object"
                                           << QStringList();
        QTest::newRow("nobody's object") << "stray" << true << QString()
                                         << "No wrapper claims the object. There is no known way to take a screenshot"
                                         << QStringList();
    }
    void grabObjectScreenshot()
    {
        QFETCH(QString, which);
        QFETCH(bool, grabs);
        QFETCH(QString, grabError);
        QFETCH(QString, error);
        QFETCH(QStringList, nativeCalls);
        RecordingPlatformPlugin plugin;
        const QImage shot = widgetImage(QStringLiteral("shot"));
        plugin.native()->setScreenshot(Screenshot(shot, QPoint(5, 6), 1.0, 1.0));
        if (grabs)
            m_wrapper->grabbed = widgetImage(QStringLiteral("panel"));
        m_wrapper->grabError = grabError;
        HookTestSeam seam(m_wrapper.get(), &plugin);
        const int id = seam.startCall("grabObjectScreenshot", {target(seam, which).first(), 4, 0});
        QVERIFY(seam.isAnswered(id));
        const FunctionCallResult<ArgumentList> reply = seam.reply(id);
        QCOMPARE(reply.errorMessage(), error);
        QCOMPARE(plugin.native()->calls(), nativeCalls);
        if (!error.isEmpty())
            return;
        QCOMPARE(reply.value().size(), 1);
        const QVariantMap map = reply.value().first().toMap();
        QVERIFY(map.contains("image"));
        if (which == QLatin1String("panel")) {
            QCOMPARE(m_wrapper->calls, QStringList{"grab panel 4 0"});
            QCOMPARE(map.value("transform").toList().value(4).toDouble(), 0.0);
        }
    }

    void desktopScreenshot_data()
    {
        QTest::addColumn<bool>("withPlugin");
        QTest::addColumn<QString>("pluginFailure");
        QTest::addColumn<bool>("wrapperImage");
        QTest::addColumn<QString>("from");
        QTest::newRow("the plug-in's") << true << QString() << true << "plugin";
        QTest::newRow("the plug-in fails") << true << "cannot grab" << true << "wrapper";
        QTest::newRow("no plug-in") << false << QString() << true << "wrapper";
        QTest::newRow("nobody") << false << QString() << false << QString();
    }
    void desktopScreenshot()
    {
        QFETCH(bool, withPlugin);
        QFETCH(QString, pluginFailure);
        QFETCH(bool, wrapperImage);
        QFETCH(QString, from);
        RecordingPlatformPlugin plugin;
        plugin.native()->setScreenshot(Screenshot(widgetImage(QStringLiteral("desktop")), QPoint(0, 0), 1.0, 1.0));
        plugin.native()->failWith(QStringLiteral("desktopScreenshot"), pluginFailure);
        if (wrapperImage)
            m_wrapper->desktop = QVariantMap{{QStringLiteral("image"), QByteArray("wrapper")}};
        HookTestSeam seam(m_wrapper.get(), withPlugin ? &plugin : nullptr);
        const QVariant reply = ask(seam, "desktopScreenshot", {"1"});
        if (from.isEmpty()) {
            QVERIFY(!reply.isValid());
            return;
        }
        const QByteArray image = reply.toMap().value("image").toByteArray();
        QCOMPARE(image == "wrapper", from == QLatin1String("wrapper"));
        QVERIFY(!image.isEmpty());
        if (withPlugin)
            QCOMPARE(plugin.native()->calls(), QStringList{"desktopScreenshot 0 0 -1 -1 1"});
    }

    void pixmapAsImage_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("wrapperHolds");
        QTest::addColumn<bool>("png");
        QTest::newRow("image") << "image" << false << true;
        QTest::newRow("pixmap") << "pixmap" << false << true;
        QTest::newRow("the wrapper's image") << "panel" << true << true;
        QTest::newRow("no image") << "panel" << false << false;
    }
    void pixmapAsImage()
    {
        QFETCH(QString, which);
        QFETCH(bool, wrapperHolds);
        QFETCH(bool, png);
        const QImage picture = widgetImage(QStringLiteral("picture"));
        if (wrapperHolds)
            m_wrapper->heldImage = picture;
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        int id = 0;
        if (which == QLatin1String("image"))
            id = held(seam, imageClass()->make(picture));
        else if (which == QLatin1String("pixmap"))
            id = held(seam, pixmapClass()->make(QPixmap::fromImage(picture)));
        else
            id = target(seam, which).first().toInt();
        const QVariant reply = ask(seam, "getPixmapAsImage", {id});
        QCOMPARE(reply.isValid(), png);
        if (!png)
            return;
        const QByteArray bytes = reply.toByteArray();
        QVERIFY(bytes.startsWith(PngSignature));
        QCOMPARE(QImage::fromData(bytes, "PNG").size(), picture.size());
    }

    void pixmapAsImageOfAnAbsentId()
    {
        HookTestSeam seam(m_wrapper.get(), &recordingPlugin());
        QVariant reply;
        const QByteArray line = TestSupport::captureStderr([&] { reply = ask(seam, "getPixmapAsImage", {999}); });
        QVERIFY(!reply.isValid());
        QCOMPARE(line, QByteArray("Hook::getPixmapAsImage: invalid object id 999\n"));
    }

private:
    std::unique_ptr<ServicesModel::Wrapper> m_wrapper;
};

QTEST_MAIN(tst_HookHighlight)

#include "tst_hookhighlight.moc"
