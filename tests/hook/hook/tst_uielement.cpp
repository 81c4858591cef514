#include "uielement.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QImageReader>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <functional>

using namespace Wexel::UIAbstraction;

using Setup = std::function<void(UIElement &)>;
Q_DECLARE_METATYPE(Setup)

namespace {

QByteArray layoutOf(const UIElement &element)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    element.serialize(out);
    return bytes;
}

// The layout of an element "i" of class "C" as made, field by field.
QList<QByteArray> defaultFields()
{
    return {"000000020069", // id
            "ffffffff",     // standard type: null
            "000000020043", // concrete type
            "ffffffff",     // simplified type
            "ffffffff",     // namespace
            "00000000",     // super types
            "00", "00", "00",
            "ffffffff",                           // text
            "00000000" "00000000" "ffffffff" "ffffffff" "00", // geometry
            "00000000",                           // image
            "ffffffff", "ffffffff",               // real and symbolic name
            "00000000", "00000000",               // property hashes
            "00000000",                           // events
            "00000000"};                          // children
}

QByteArray joined(const QList<QByteArray> &fields, qsizetype from, qsizetype to)
{
    QByteArray hex;
    for (qsizetype i = from; i < to; ++i)
        hex += fields.at(i);
    return QByteArray::fromHex(hex);
}

} // namespace

// The tree of snapshot elements and its byte layout.
class tst_UIElement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("count"); // of fields the row changes
        QTest::addColumn<QByteArray>("hex"); // the field's bytes, or their start for an image
        QTest::addColumn<bool>("exact");
        QTest::newRow("as made") << Setup([](UIElement &) {}) << 0 << 1 << QByteArray("000000020069") << true;
        QTest::newRow("standard type") << Setup([](UIElement &e) { e.setStandardType(StandardType("Button")); })
                                       << 1 << 1 << QByteArray("0000000c0042007500740074006f006e") << true;
        QTest::newRow("empty text") << Setup([](UIElement &e) { e.setText(QLatin1String("")); }) << 9 << 1
                                    << QByteArray("00000000") << true;
        QTest::newRow("super types") << Setup([](UIElement &e) { e.setSuperTypes({"A", "B"}); }) << 5 << 1
                                     << QByteArray("00000002" "000000020041" "000000020042") << true;
        QTest::newRow("flags") << Setup([](UIElement &e) {
            e.setTransparentNode(true);
            e.setWindowNode(true);
        }) << 6 << 3 << QByteArray("01" "00" "01") << true;
        QTest::newRow("geometry") << Setup([](UIElement &e) { e.setGeometry(ElementGeometry(QRect(1, 2, 3, 4), true)); })
                                  << 10 << 1 << QByteArray("00000001" "00000002" "00000003" "00000005" "01") << true;
        QTest::newRow("image") << Setup([](UIElement &e) {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            e.setImage(image);
        }) << 11 << 1 << QByteArray("00000001" "89504e470d0a1a0a") << false;
        QTest::newRow("names") << Setup([](UIElement &e) {
            e.setRealName("r");
            e.setSymbolicName(":s");
        }) << 12 << 2 << QByteArray("000000020072" "00000004003a0073") << true;
        QTest::newRow("one property each") << Setup([](UIElement &e) {
            e.setConcreteProperty("a", "1");
            e.setIdentifyingProperty("b", "");
            e.setConcreteProperty("a", "2");
        }) << 14 << 2 << QByteArray("00000001" "000000020061" "000000020032" "00000001" "000000020062" "00000000") << true;
        QTest::newRow("child") << Setup([](UIElement &e) { e.addChild(new UIElement("D", StandardType(), "k")); })
                               << 17 << 1 << QByteArray("00000001" "00000002006b" "ffffffff" "000000020044" "ffffffff"
                                                   "ffffffff" "00000000" "000000" "ffffffff"
                                                   "0000000000000000ffffffffffffffff00" "00000000" "ffffffffffffffff"
                                                   "0000000000000000" "00000000" "00000000")
                               << true;
    }
    void layout()
    {
        QFETCH(Setup, setup);
        QFETCH(int, field);
        QFETCH(int, count);
        QFETCH(QByteArray, hex);
        QFETCH(bool, exact);
        UIElement element("C", StandardType(), "i");
        setup(element);
        const QByteArray bytes = layoutOf(element);
        const QList<QByteArray> fields = defaultFields();
        const QByteArray before = joined(fields, 0, field);
        const QByteArray after = joined(fields, field + count, fields.size());
        QCOMPARE(bytes.left(before.size()).toHex(), before.toHex());
        QCOMPARE(bytes.right(after.size()).toHex(), after.toHex());
        const QByteArray middle = bytes.mid(before.size(), bytes.size() - before.size() - after.size());
        if (exact) {
            QCOMPARE(middle.toHex(), hex);
            return;
        }
        QVERIFY2(middle.toHex().startsWith(hex), middle.left(16).toHex().constData());
        QImage read;
        QVERIFY(read.loadFromData(middle.mid(4), "PNG"));
        QCOMPARE(read.size(), QSize(2, 2));
    }

    void idsAndTypes()
    {
        UIElement made("C", StandardType());
        QCOMPARE(made.id().size(), 38);
        QVERIFY(made.id().startsWith(QLatin1Char('{')) && made.id().endsWith(QLatin1Char('}')));
        QVERIFY(UIElement("C", StandardType()).id() != made.id());
        QCOMPARE(UIElement("C", StandardType(), "x").id(), QStringLiteral("x"));
        QCOMPARE(StandardType().toString(), QStringLiteral("unknown"));
        QVERIFY(!StandardType().isKnown());
        QVERIFY(StandardType(QLatin1String("")).isKnown());
        QVERIFY(StandardType(QLatin1String("")) == StandardType());
        QVERIFY(UIEvent("B") < UIEvent("a"));
        QVERIFY(!made.isImageSet());
        QCOMPARE(made.geometry(), ElementGeometry(QRect(), false));
        QVERIFY(QMetaType::fromName("Wexel::UIAbstraction::ElementGeometry").isValid());
        QVERIFY(QMetaType::fromName("const Wexel::UIAbstraction::UIElement*").isValid());
    }

    void tree()
    {
        UIElement root("R", StandardType(), "r");
        auto *child = new UIElement("C", StandardType(), "c");
        QSignalSpy added(&root, &UIElement::childAdded);
        root.addChild(child);
        root.addChild(child);
        QCOMPARE(added.size(), 1);
        QCOMPARE(root.children().size(), 1);
        QCOMPARE(child->parentId(), QStringLiteral("r"));
        QVERIFY(root.parentId().isNull());
        // Another parent is not taken while one is set.
        UIElement other("O", StandardType(), "o");
        child->setParent(&other);
        QCOMPARE(child->parentElement(), &root);

        auto *second = new UIElement("C", StandardType(), "d");
        root.addChild(second);
        delete child;
        QCOMPARE(root.children(), (QList<const UIElement *>{second}));
        QCOMPARE(root.takeFirstChild(), second);
        QVERIFY(second->isTopLevelElement());
        QVERIFY(!root.takeFirstChild());
        delete second;
    }

    void settersSignalAlways()
    {
        UIElement element("C", StandardType(), "i");
        QSignalSpy text(&element, &UIElement::textChanged);
        QSignalSpy geometry(&element, &UIElement::geometryChanged);
        QSignalSpy window(&element, &UIElement::windowNodeChanged);
        QSignalSpy transparent(&element, &UIElement::transparentNodeChanged);
        element.setText(QString());
        element.setGeometry(element.geometry());
        element.setWindowNode(false);
        element.setTransparentNode(false);
        element.setTransparentNode(false);
        QCOMPARE(text.size(), 1);
        QCOMPARE(geometry.size(), 1);
        QCOMPARE(window.size(), 1);
        QCOMPARE(transparent.size(), 2);
        QCOMPARE(geometry.first().at(1).value<ElementGeometry>(), ElementGeometry());
    }
};

QTEST_GUILESS_MAIN(tst_UIElement)

#include "tst_uielement.moc"
