#include "tinyxmlqt.h"

#include <QtTest/QtTest>

using namespace Wexel;

class tst_TinyXMLQt : public QObject
{
    Q_OBJECT

private slots:
    void elementDepth_data();
    void elementDepth();
};

void tst_TinyXMLQt::elementDepth_data()
{
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<int>("depth");

    const QByteArray three = "<a><b><c/></b></a>";
    QTest::newRow("nested") << three << 2;
    QTest::newRow("siblings") << QByteArray("<a><b></b><b><c></c></b></a>") << 3;
    QTest::newRow("quoted '>' and '/>' in values") << QByteArray("<a x='>' y=\"/>\"><b/></a>") << 1;
    QTest::newRow("comment") << QByteArray("<a><!-- <b><c> --></a>") << 1;
    QTest::newRow("cdata") << QByteArray("<a><![CDATA[<b><c>]]></a>") << 1;
    QTest::newRow("doctype") << QByteArray("<!DOCTYPE x><a><b/></a>") << 1;
    QTest::newRow("declaration") << QByteArray("<?xml version='1.0'?>") + three << 2;
    // The parser ends these at their first '>' and reads on.
    QTest::newRow("processing instruction") << QByteArray("<?x><a><b><c>?>") << 3;
    QTest::newRow("no name after '<'") << QByteArray("<1 '><a><b><c>") << 3;
    QTest::newRow("quote in a declaration's other words") << QByteArray("<?xml foo='><a><b><c>") << 3;
    // A quoted value of a declaration hides a close tag.
    QTest::newRow("close tag in a declaration's version")
        << QByteArray("<a><?xml version='></a>'?><b><c>") << 3;
    QTest::newRow("unclosed version: nothing read after it") << QByteArray("<a><?xml version='<b><c>") << 1;
    QTest::newRow("stray closes") << QByteArray("</x></y><a><b/></a>") << 1;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_TinyXMLQt::elementDepth()
{
    QFETCH(QByteArray, markup);
    QFETCH(int, depth);
    QCOMPARE(TinyXMLQt::elementDepth(markup), depth);
}

QTEST_APPLESS_MAIN(tst_TinyXMLQt)
#include "tst_tinyxmlqt.moc"
