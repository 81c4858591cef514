#include "hookscriptclient.h"

#include <QtCore/QDataStream>
#include <QtTest/QtTest>

using ClassRecord = HookClassRecord;
using Value = HookValue;

// The Qt API as a test runner reaches it in the installer a user starts,
// with --wexel-port: the runner reads the class records, makes values with
// the bound constructors, chooses an overload by its argument classes and
// calls it by number, as its scripts do.
class tst_HookQtApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void calls_data();
    void calls();
    void recordsHoldTheBoundForms();
    void valuesCompareByValue();
    void pointerResultsStayTheApplications();
    void propertyThroughItsDelegate();
    void freeFunction();
    void numbersAreNoAddresses();
    void scriptMessageIsText();
    void unsafeFormsAreLeftOut_data();
    void unsafeFormsAreLeftOut();
    void readIntoNewBytes_data();
    void readIntoNewBytes();
    void invalidValuesAreRefused_data();
    void invalidValuesAreRefused();
    void dataMembersAreProperties_data();
    void dataMembersAreProperties();
    void propertyTypesAreKnown();

private:
    QVariant reply(const QString &name, const Wexel::ArgumentList &arguments)
    {
        return m_client.reply(name, arguments);
    }
    Value wire(const QVariant &reply) { return m_client.wire(reply); }
    // The expressions of HookScriptClient::run.
    Value evaluate(const QString &text)
    {
        const Value value = m_client.run(text);
        m_error = m_client.error();
        return value;
    }
    Value invoke(const Value &self, const QString &cls, const QString &method, const QList<Value> &arguments)
    {
        const Value value = m_client.invoke(self, cls, method, arguments);
        m_error = m_client.error();
        return value;
    }
    QString text(const Value &value) { return m_client.text(value); }
    int propertyIndex(const QString &cls, const QString &name) const { return m_client.propertyIndex(cls, name); }

    HookScriptClient m_client;
    const QHash<QString, ClassRecord> &m_classes = m_client.classes();
    QString m_error;
    QString m_global;
};

void tst_HookQtApi::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
    for (const char *name : {"QString", "QColor", "QWidget", "QPushButton", "QHeaderView", "QPoint"})
        QVERIFY2(m_classes.contains(QLatin1String(name)), name);
    m_global = m_client.globalClass();
}

void tst_HookQtApi::cleanupTestCase()
{
    m_client.stop();
}

void tst_HookQtApi::calls_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *expression, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(expression) << QString::fromUtf8(expected);
    };
    // QtCore
    row("default argument", "QString:'a,b,c'.section(QString:',', 1, 1)", "b");
    row("flag argument", "QString:'a,,b'.section(QString:',', 1, 1, 1)", "b");
    row("out-parameter left out", "QString:'42'.toInt()", "42");
    row("out-parameter left out, base given", "QString:'ff'.toInt(16)", "255");
    row("overload by text", "QString:'<%1>'.arg(QString:'x')", "<x>");
    row("overload by int", "QString:'<%1>'.arg(7)", "<7>");
    row("overload by double", "QString:'<%1>'.arg(1.5)", "<1.5>");
    row("byte array", "QString(QByteArray:'hello'.toUpper().toHex())", "48454c4c4f");
    row("static member", "QDateTime.fromSecsSinceEpoch(86400).toSecsSinceEpoch()", "86400");
    row("url", "QUrl:'https://example.org:8443/a?b=c'.host()", "example.org");
    row("url port", "QUrl:'https://example.org:8443/a?b=c'.port()", "8443");
    row("regular expression", "QRegularExpression:'a(b+)c'.match(QString:'xabbc').captured(1)", "bb");
    row("json document", "QString(QJsonDocument.fromJson(QByteArray:'{\"k\":[1,2]}').toJson(1))",
        "{\"k\":[1,2]}");
    // A view parameter takes a script's text, QString or QByteArray.
    row("any-string view from text", "QVersionNumber.fromString('6.4.2').minorVersion()", "4");
    row("any-string view from a QString", "QVersionNumber.fromString(QString:'6.4.2').toString()", "6.4.2");
    row("any-string view in a constructor",
        "QUuid(QString:'{67c8770b-44f1-410a-ab9a-f9b5446f13ee}').toString()", "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}");
    row("byte view of a hash", "QString(QCryptographicHash.hash(QByteArray:'abc', 2).toHex())",
        "a9993e364706816aba3e25717850c26c9cd0d89d");
    row("byte view from text", "QString(QCryptographicHash.hash('abc', 2).toHex())",
        "a9993e364706816aba3e25717850c26c9cd0d89d");
    row("any-string view from a QByteArray", "QVersionNumber.fromString(QByteArray:'6.4.2').microVersion()", "2");
    row("byte view to find", "QByteArray:'hello'.indexOf(QByteArray:'l')", "2");
    row("byte view to compare", "QByteArray:'hello'.startsWith(QByteArray:'he')", "true");
    row("byte view to count", "QByteArray:'banana'.count(QByteArray:'an')", "2");
    row("byte view to decode", "QString.fromUtf8(QByteArray:'abc').size()", "3");
    row("string view to compare", "QString:'Hello'.startsWith(QString:'He')", "true");
    // Handles into storage cross as copies of what they refer to.
    row("storage pointer as its element", "QString:'abc'.data().unicode()", "97");
    row("reverse iterator as its element", "QString:'abc'.rbegin().unicode()", "99");
    row("reverse iterator of an empty value", "QString().crbegin().unicode()", "0");
    row("reverse iterator of a region", "QRegion(1, 2, 3, 4).rbegin().width()", "3");
    row("bindable as its value", "QTimer().bindableInterval()", "0");
    row("bindable of a text", "QSortFilterProxyModel().bindableFilterKeyColumn()", "0");
    // QtGui
    row("colour", "QColor:'#102030'.red()", "16");
    row("colour by name", "QColor(QString:'#102030').lighter(200).name()", "#204060");
    row("font", "QFont(QString:'Sans', 12).pointSize()", "12");
    row("transform", "QTransform.fromTranslate(2.0, 3.0).map(QPointF(1.0, 1.0)).y()", "4");
    row("painter path", "QPainterPath().isEmpty()", "true");
    row("image", "QImage(4, 3, 4).height()", "3");
    row("enum argument", "QPalette().color(0, 9).alpha()", "255");
    row("open enum argument", "QEvent(2000).type()", "2000");
    // Bytes with their length are a script's text.
    row("bytes from a text", "QImage.fromData('abc', 3).isNull()", "true");
    row("bytes compressed from a text", "Global.qUncompress(Global.qCompress('abcabc', 6, -1)).size()", "6");
    // QtWidgets: the wizard's own widgets, and new ones
    row("wizard button", "find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.isVisible()", "true");
    row("pointer result", "find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.window().isWindow()",
        "true");
    row("line edit", "QLineEdit(QString:'typed').text()", "typed");
    row("combo box", "QComboBox().count()", "0");
    row("tree view's header", "QTreeView().header().orientation()", "1");
    row("plain widget", "QWidget().isWindow()", "true");
}

void tst_HookQtApi::calls()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    const Value value = evaluate(expression);
    QVERIFY2(m_error.isEmpty() && value.id > 0, qPrintable(m_error));
    QCOMPARE(text(value), expected);
}

// The class records a runner reads hold a member once per default-argument
// arity, the constructors of the C++ class and the enums of its tables.
void tst_HookQtApi::recordsHoldTheBoundForms()
{
    const ClassRecord point = m_classes.value(QStringLiteral("QPoint"));
    QCOMPARE(point.constructors.size(), 2);
    QCOMPARE(point.methods.size(), 11);
    const ClassRecord widget = m_classes.value(QStringLiteral("QWidget"));
    QCOMPARE(widget.super, QStringLiteral("QObject"));
    QCOMPARE(widget.constructors.size(), 3);
    QVERIFY(widget.enums.value(QStringLiteral("RenderFlag")).contains(QStringLiteral("DrawWindowBackground")));
    QVERIFY(widget.properties.contains(QStringLiteral("staticMetaObject")));
    // One member per arity: QString::section(sep, start, end = -1, flags = SectionDefault).
    int sections = 0;
    for (const ClassRecord::Member &m : m_classes.value(QStringLiteral("QString")).methods)
        sections += m.name == QLatin1String("section") && m.arguments.value(0) == QLatin1String("QString");
    QCOMPARE(sections, 3);
}

void tst_HookQtApi::valuesCompareByValue()
{
    const Value a = evaluate(QStringLiteral("QPoint(1, 2)"));
    const Value b = evaluate(QStringLiteral("QPoint(1, 2)"));
    const Value c = evaluate(QStringLiteral("QPoint(2, 1)"));
    QVERIFY(a.id && b.id && c.id && a.id != b.id);
    QCOMPARE(reply(QStringLiteral("objectCompare"), {a.id, b.id}).toBool(), true);
    QCOMPARE(reply(QStringLiteral("objectCompare"), {a.id, c.id}).toBool(), false);
}

// The window a method gives is the application's: the script's object
// points at it, and letting the object go leaves the window there.
void tst_HookQtApi::pointerResultsStayTheApplications()
{
    const QString button = QStringLiteral("find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}");
    const Value window = evaluate(button + QStringLiteral(".window()"));
    QVERIFY2(window.id, qPrintable(m_error));
    QDataStream attribute(reply(QStringLiteral("getObjectAttribute"), {window.id}).toByteArray());
    attribute.setVersion(3);
    quint32 flags = 0;
    qint32 count = 0;
    attribute >> flags >> count;
    QVERIFY2(flags & 2, qPrintable(QString::number(flags)));
    reply(QStringLiteral("objectDereference"), {window.id});
    QCOMPARE(text(evaluate(button + QStringLiteral(".window().isVisible()"))), QStringLiteral("true"));
}

void tst_HookQtApi::propertyThroughItsDelegate()
{
    const Value button = evaluate(QStringLiteral("find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}"));
    QVERIFY2(button.id, qPrintable(m_error));
    const int index = propertyIndex(button.cls, QStringLiteral("text"));
    QVERIFY(index >= 0);
    const Value value = wire(reply(QStringLiteral("getProperty"), {button.id, index}));
    QVERIFY(value.id);
    QVERIFY2(text(value).contains(QLatin1String("Cancel")), qPrintable(text(value)));
}

void tst_HookQtApi::freeFunction()
{
    QVERIFY(!m_global.isEmpty());
    const Value rgb = evaluate(QStringLiteral("1193046"));
    const Value red = invoke(Value(), m_global, QStringLiteral("qRed"), {rgb});
    QVERIFY2(red.id, qPrintable(m_error));
    QCOMPARE(text(red), QStringLiteral("18"));
}

// No member takes an untyped address: a script could only hand back one the
// hook gave, of whatever type or size, or a number.
void tst_HookQtApi::numbersAreNoAddresses()
{
    QStringList takers;
    for (auto it = m_classes.cbegin(); it != m_classes.cend(); ++it) {
        // The hook's own containers hold any object.
        if (!it.key().startsWith(QLatin1Char('Q')) && it.key() != m_global)
            continue;
        for (const ClassRecord::Member &m : it->methods + it->constructors) {
            if (m.arguments.contains(QStringLiteral("void")))
                takers << it.key() + QLatin1String("::") + m.name;
        }
    }
    QVERIFY2(takers.isEmpty(), qPrintable(takers.join(QLatin1String(", "))));
    // An address a member gives still crosses as the opaque object.
    const Value bits = evaluate(QStringLiteral("QImage(4, 3, 4).bits()"));
    QVERIFY2(bits.id > 0, qPrintable(m_error));
    QCOMPARE(bits.cls, QStringLiteral("void"));
}

// A script's message is logged as its text, never read as a format: the
// installer writes it whole and goes on serving.
void tst_HookQtApi::scriptMessageIsText()
{
    const QByteArray message("%s%s%n from the script");
    const Value logged = evaluate(QStringLiteral("QMessageLogger().warning('%1')").arg(QLatin1String(message)));
    QVERIFY2(m_error.isEmpty() && logged.id > 0, qPrintable(m_error));
    QVERIFY2(QTest::qWaitFor([&] { return m_client.output().contains(message); }, 10000),
             m_client.output().constData());
    QVERIFY(m_client.isRunning());
    const Value after = evaluate(QStringLiteral("QString:'ok'.toUpper()"));
    QVERIFY2(after.id > 0, qPrintable(m_error));
    QCOMPARE(text(after), QStringLiteral("OK"));
}

// What a script could only call into a one-value buffer, with results that
// stay in the thunk, or to end or damage the installer is not in the class
// records at all; where a safe form of the same name and arguments exists,
// it is the only one a runner finds.
void tst_HookQtApi::unsafeFormsAreLeftOut_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("safeResult");
    const QStringList any{QStringLiteral("*")};
    const QStringList length{QStringLiteral("int64")};
    const auto row = [](const char *tag, const char *cls, const char *name, const QStringList &arguments,
                        const char *safe) {
        QTest::newRow(tag) << QString::fromLatin1(cls) << QString::fromLatin1(name) << arguments
                           << QString::fromLatin1(safe);
    };
    row("read", "QIODevice", "read", length, "QByteArray");
    row("readLine", "QIODevice", "readLine", length, "QByteArray");
    row("peek", "QIODevice", "peek", length, "QByteArray");
    row("readRawData", "QDataStream", "readRawData", any, "");
    row("appendToBuffer", "QStringEncoder", "appendToBuffer", any, "");
    row("getParameterTypes", "QMetaMethod", "getParameterTypes", any, "");
    row("copyDataTo", "QMatrix4x4", "copyDataTo", any, "");
    row("unmap", "QFileDevice", "unmap", any, "");
    row("getRect", "QRect", "getRect", any, "");
    row("getCoords", "QRect", "getCoords", any, "");
    row("getRgb", "QColor", "getRgb", any, "");
    row("getDate", "QDate", "getDate", any, "");
    row("map to out-parameters", "QTransform", "map", {QStringLiteral("int"), QStringLiteral("int")}, "");
    row("fatal", "QMessageLogger", "fatal", any, "");
    row("qFreeAligned", "", "qFreeAligned", any, "");
    row("qMallocAligned", "", "qMallocAligned", any, "");
    row("qReallocAligned", "", "qReallocAligned", any, "");
    row("qBadAlloc", "", "qBadAlloc", any, "");
    row("qTerminate", "", "qTerminate", any, "");
    row("qSetGlobalQHashSeed", "", "qSetGlobalQHashSeed", any, "");
    row("QMetaType::destroy", "QMetaType", "destroy", any, "");
    row("QMetaType::construct", "QMetaType", "construct", any, "");
    row("QByteArray::setRawData", "QByteArray", "setRawData", any, "");
    row("QByteArray::fromRawData", "QByteArray", "fromRawData", any, "");
    row("QThread::sleep", "QThread", "sleep", any, "");
    row("QThread::msleep", "QThread", "msleep", any, "");
    row("QThread::usleep", "QThread", "usleep", any, "");
    row("QMetaObject::checkConnectArgs of texts", "QMetaObject", "checkConnectArgs",
        {QStringLiteral("char"), QStringLiteral("char")}, "");
}

void tst_HookQtApi::unsafeFormsAreLeftOut()
{
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(QString, safeResult);
    if (cls.isEmpty())
        cls = m_global;
    QVERIFY(m_classes.contains(cls));
    int forms = 0;
    QString result;
    for (const ClassRecord::Member &m : m_classes.value(cls).methods) {
        if (m.name == name && (arguments == QStringList{QStringLiteral("*")} || m.arguments == arguments)) {
            ++forms;
            result = m.result;
        }
    }
    QCOMPARE(forms, safeResult.isEmpty() ? 0 : 1);
    QCOMPARE(result, safeResult);
}

// Reading 64 KiB from a buffer gives the bytes as a new QByteArray.
void tst_HookQtApi::readIntoNewBytes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("length");
    QTest::newRow("read") << QStringLiteral("read") << QStringLiteral("65536");
    // A line of any length: the bytes have no line end.
    QTest::newRow("readLine") << QStringLiteral("readLine") << QStringLiteral("0");
    QTest::newRow("peek") << QStringLiteral("peek") << QStringLiteral("65536");
}

void tst_HookQtApi::readIntoNewBytes()
{
    QFETCH(QString, method);
    QFETCH(QString, length);
    const Value buffer = evaluate(QStringLiteral("QBuffer()"));
    QVERIFY2(buffer.id > 0, qPrintable(m_error));
    const Value bytes = evaluate(QStringLiteral("QByteArray:'abcd'.repeated(16384)"));
    QVERIFY2(bytes.id > 0, qPrintable(m_error));
    invoke(buffer, buffer.cls, QStringLiteral("setData"), {bytes});
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    QCOMPARE(text(invoke(buffer, buffer.cls, QStringLiteral("open"), {evaluate(QStringLiteral("1"))})),
             QStringLiteral("true"));
    const Value read = invoke(buffer, buffer.cls, method, {evaluate(length)});
    QVERIFY2(read.id > 0, qPrintable(m_error));
    QCOMPARE(read.cls, QStringLiteral("QByteArray"));
    QCOMPARE(text(invoke(read, read.cls, QStringLiteral("size"), {})), QStringLiteral("65536"));
    QVERIFY(m_client.isRunning());
}

// A member on a value that fails its class's own validity check is refused
// with the reason; the installer goes on serving.
void tst_HookQtApi::invalidValuesAreRefused_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("reason");
    const auto row = [](const char *expression, const char *reason) {
        QTest::newRow(expression) << QString::fromUtf8(expression) << QString::fromUtf8(reason);
    };
    row("QLatin1String().back()", "the string is empty");
    row("QString().back()", "the string is empty");
    row("QByteArray().front()", "the array is empty");
    row("QCborArray().takeLast()", "the array is empty");
    row("QTextLine().ascent()", "the line is not valid");
    row("QTextLine().descent()", "the line is not valid");
    row("QTextInlineObject().textPosition()", "the inline object is not valid");
    row("QTextTableCell().begin()", "the cell is not valid");
    row("QTextTableCell().columnSpan()", "the cell is not valid");
    row("QTextTableCell().tableCellFormatIndex()", "the cell is not valid");
    row("QTextCursor().document()", "the cursor is null");
    row("QCborStreamReader().toDouble()", "the reader is not at a double");
    // A length past the end of the script's text.
    row("QByteArray().append('abc', 4096)", "len is longer than the text given");
    row("QImage.fromData('abc', 4096)", "size is longer than the text given");
    // An index or a count past the end.
    row("QBitArray(8).setBit(4096)", "Argument 1 of QBitArray::setBit is 4096; the bit array has 8 bits");
    row("QBitArray(8).testBit(-1)", "Argument 1 of QBitArray::testBit is -1; the bit array has 8 bits");
    row("QBitArray(8).fill(QBitArray(1).testBit(0), 2, 4096)", "the range is not within the array");
    row("QString:'ab'.at(4096)", "the index is not within the string");
    row("QString:'ab'.first(4096)", "the count is not within the string");
    row("QString:'ab'.last(4096)", "the count is not within the string");
    row("QString:'ab'.sliced(1, 4096)", "the part is not within the string");
    row("QByteArray:'ab'.at(4096)", "the index is not within the array");
    row("QByteArray:'ab'.first(4096)", "the count is not within the array");
    row("QByteArray:'ab'.sliced(4096)", "the position is not within the array");
    row("QLatin1String(QByteArray:'ab').first(4096).toString()", "the count is not within the string");
    row("QLatin1String(QByteArray:'ab').sliced(1, 4096).toString()", "the part is not within the string");
}

void tst_HookQtApi::invalidValuesAreRefused()
{
    QFETCH(QString, expression);
    QFETCH(QString, reason);
    const Value refused = evaluate(expression);
    QCOMPARE(refused.id, 0);
    QVERIFY2(m_error.contains(QLatin1String(" gave nothing: ")) && m_error.contains(reason), qPrintable(m_error));
    QVERIFY(m_client.isRunning());
    const Value after = evaluate(QStringLiteral("QString:'ok'.toUpper()"));
    QVERIFY2(after.id > 0, qPrintable(m_error));
    QCOMPARE(text(after), QStringLiteral("OK"));
}

// Public data members read as properties, bit-fields by value, and the
// writable ones take a new value that reads back. A value without a text of
// its own is checked through one of its members.
void tst_HookQtApi::dataMembersAreProperties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("member"); // called on the value read; empty: its own text
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("written"); // a new value; empty: none is written
    QTest::addColumn<QString>("expectedWritten");
    const auto row = [](const char *name, const char *object, const char *property, const char *cls,
                        const char *member, const char *expected, const char *written = "",
                        const char *expectedWritten = "") {
        QTest::newRow(name) << QString::fromUtf8(object) << QString::fromUtf8(property) << QString::fromUtf8(cls)
                            << QString::fromUtf8(member) << QString::fromUtf8(expected)
                            << QString::fromUtf8(written) << QString::fromUtf8(expectedWritten);
    };
    row("style option's rectangle", "QStyleOption()", "rect", "QRect", "width", "0",
        "QRect(1, 2, 30, 40)", "30");
    row("style option's version", "QStyleOption()", "version", "int", "", "1");
    row("style option's state", "QStyleOption()", "state", "int", "", "0");
    row("button option's type", "QStyleOptionButton()", "type", "int", "", "2");
    row("button option's text", "QStyleOptionButton()", "text", "QString", "", "",
        "QString:'Go'", "Go");
    row("widget data's rectangle", "QWidgetData()", "crect", "QRect", "width", "0",
        "QRect(5, 6, 70, 80)", "70");
    row("widget data's bit-field", "QWidgetData()", "in_show", "int", "", "0");
}

void tst_HookQtApi::dataMembersAreProperties()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, cls);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    QFETCH(QString, written);
    QFETCH(QString, expectedWritten);
    const Value value = evaluate(object);
    QVERIFY2(value.id > 0, qPrintable(m_error));
    const int index = propertyIndex(value.cls, property);
    QVERIFY2(index >= 0, qPrintable(property));
    // The text of the property's value, or of member called on it.
    const auto readText = [&]() -> QString {
        const Value read = wire(reply(QStringLiteral("getProperty"), {value.id, index}));
        if (read.id <= 0)
            return QStringLiteral("no value: ") + reply(QStringLiteral("getLastError"), {}).toString();
        if (read.cls != cls)
            return QStringLiteral("a ") + read.cls;
        if (member.isEmpty())
            return text(read);
        const Value result = invoke(read, cls, member, {});
        return result.id > 0 ? text(result) : QStringLiteral("no %1: %2").arg(member, m_error);
    };
    QCOMPARE(readText(), expected);
    if (written.isEmpty())
        return;
    const Value newValue = evaluate(written);
    QVERIFY2(newValue.id > 0, qPrintable(m_error));
    QVERIFY2(reply(QStringLiteral("setProperty"), {value.id, index, newValue.id}).toBool(),
             qPrintable(reply(QStringLiteral("getLastError"), {}).toString()));
    QCOMPARE(readText(), expectedWritten);
}

// Every property of the class records names a class the hook knows: reading
// the records leaves no complaint in the installer's output.
void tst_HookQtApi::propertyTypesAreKnown()
{
    const QByteArray output = m_client.output();
    QVERIFY2(!output.contains("has unknown type"), output.constData());
}

QTEST_GUILESS_MAIN(tst_HookQtApi)
#include "tst_hookqtapi.moc"
