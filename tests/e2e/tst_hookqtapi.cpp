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

    HookScriptClient m_client;
    const QHash<QString, ClassRecord> &m_classes = m_client.classes();
    QString m_error;
};

void tst_HookQtApi::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
    for (const char *name : {"QString", "QColor", "QWidget", "QPushButton", "QHeaderView", "QPoint"})
        QVERIFY2(m_classes.contains(QLatin1String(name)), name);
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
    // QtGui
    row("colour", "QColor:'#102030'.red()", "16");
    row("colour by name", "QColor(QString:'#102030').lighter(200).name()", "#204060");
    row("font", "QFont(QString:'Sans', 12).pointSize()", "12");
    row("transform", "QTransform.fromTranslate(2.0, 3.0).map(QPointF(1.0, 1.0)).y()", "4");
    row("painter path", "QPainterPath().isEmpty()", "true");
    row("image", "QImage(4, 3, 4).height()", "3");
    // An address crosses as the opaque "void" object and back.
    row("opaque pointer handed back", "QImage.fromData(QImage(4, 3, 4).bits(), 48).isNull()", "true");
    row("opaque pointer made and freed", "QMetaType(10).destroy(QMetaType(10).create())", "<null>");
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

// The Part's forms as the runner receives them: constructors and methods,
// one per default-argument arity, and enums from the static tables.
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
    int index = -1;
    for (QString c = button.cls; index < 0 && m_classes.contains(c); c = m_classes.value(c).super)
        index = m_classes.value(c).properties.value(QStringLiteral("text"), -1);
    QVERIFY(index >= 0);
    const Value value = wire(reply(QStringLiteral("getProperty"), {button.id, index}));
    QVERIFY(value.id);
    QVERIFY2(text(value).contains(QLatin1String("Cancel")), qPrintable(text(value)));
}

void tst_HookQtApi::freeFunction()
{
    QString global;
    for (auto it = m_classes.cbegin(); it != m_classes.cend() && global.isEmpty(); ++it) {
        if (it.key() == QLatin1String("Wexel::Global") || it.key().endsWith(QLatin1String("Global")))
            global = it.key();
    }
    QVERIFY(!global.isEmpty());
    const Value rgb = evaluate(QStringLiteral("1193046"));
    const Value red = invoke(Value(), global, QStringLiteral("qRed"), {rgb});
    QVERIFY2(red.id, qPrintable(m_error));
    QCOMPARE(text(red), QStringLiteral("18"));
}

// An int sent for a `void *` is refused by the hook, not taken as an address.
void tst_HookQtApi::numbersAreNoAddresses()
{
    const Value type = evaluate(QStringLiteral("QMetaType(10)"));
    const Value number = evaluate(QStringLiteral("4096"));
    QVERIFY2(type.id > 0 && number.id > 0, qPrintable(m_error));
    int destroy = -1;
    for (const ClassRecord::Member &m : m_classes.value(QStringLiteral("QMetaType")).methods) {
        if (m.name == QLatin1String("destroy") && m.arguments == QStringList{QStringLiteral("void")})
            destroy = m.index;
    }
    QVERIFY(destroy >= 0);
    const Value refused = wire(reply(QStringLiteral("invoke"), {type.id, destroy, number.id}));
    QVERIFY2(refused.id <= 0, qPrintable(refused.cls));
    QVERIFY(reply(QStringLiteral("getLastError"), {}).toString().contains(QLatin1String("address")));
    // The text object is still whole.
    const Value after = evaluate(QStringLiteral("QString:'ok'.toUpper()"));
    QVERIFY2(after.id > 0, qPrintable(m_error));
    QCOMPARE(text(after), QStringLiteral("OK"));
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

QTEST_GUILESS_MAIN(tst_HookQtApi)
#include "tst_hookqtapi.moc"
