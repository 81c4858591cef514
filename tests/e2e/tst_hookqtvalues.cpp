#include "hookscriptclient.h"

#include <QtTest/QtTest>

// What the runner's requests about values get from the hook of the
// installer a user starts with --wexel-port: a refusal says why, an enum
// that is no value of its enum is refused, a cast is to a class the object
// is, and the calls after it go to that class.
class tst_HookQtValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void enumsAreTheirEnumsValues_data();
    void enumsAreTheirEnumsValues();
    void castsAreToWhatTheObjectIs();
    void comparingADeletedObjectSaysWhy();
    void noUntypedValueIsMade();
    void secondBasesPassAndLendTheirMembers();

private:
    int classId(const QString &cls) const { return m_client.classes().value(cls).id; }
    int methodIndex(const QString &cls, const QString &name, int arity) const;
    // The member of the name whose arguments are those classes.
    int methodTaking(const QString &cls, const QString &name, const QStringList &arguments) const;

    HookScriptClient m_client;
};

void tst_HookQtValues::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
}

void tst_HookQtValues::cleanupTestCase()
{
    m_client.stop();
}

int tst_HookQtValues::methodIndex(const QString &cls, const QString &name, int arity) const
{
    for (QString c = cls; m_client.classes().contains(c); c = m_client.classes().value(c).super) {
        for (const HookClassRecord::Member &m : m_client.classes().value(c).methods) {
            if (m.name == name && m.arguments.size() == arity)
                return m.index;
        }
    }
    return -1;
}

int tst_HookQtValues::methodTaking(const QString &cls, const QString &name, const QStringList &arguments) const
{
    for (const HookClassRecord::Member &m : m_client.classes().value(cls).methods) {
        if (m.name == name && m.arguments == arguments)
            return m.index;
    }
    return -1;
}

// Each request gives nothing and leaves its reason as the last error.
void tst_HookQtValues::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("reason");
    const auto row = [](const char *tag, const char *function, const QVariantList &arguments, const char *reason) {
        QTest::newRow(tag) << QString::fromLatin1(function) << arguments << QString::fromUtf8(reason);
    };
    row("a class as a primitive", "createPrimitive", {QStringLiteral("QWidget"), 5},
        "Hook::createPrimitive: QWidget is a class, no primitive type; construct it");
    row("no such primitive", "createPrimitive", {QStringLiteral("nosuchtype"), 1},
        "Hook::createPrimitive: there is no primitive type nosuchtype");
    row("no primitive named", "createPrimitive", {QString(), 1}, "Hook::createPrimitive: no type is named");
    row("text for an int", "createPrimitive", {QStringLiteral("int"), QStringLiteral("text")},
        "Hook::createPrimitive: text is no int");
    row("text for a double", "createPrimitive", {QStringLiteral("double"), QStringLiteral("x")},
        "Hook::createPrimitive: x is no double");
    row("a null of no such class", "createNull", {QStringLiteral("NoSuchClass")},
        "Hook::createNull: there is no class NoSuchClass");
    row("a null of no class", "createNull", {QString()}, "Hook::createNull: no class is named");
}

void tst_HookQtValues::refusalsSayWhy()
{
    QFETCH(QString, function);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, reason);
    m_client.hookError();
    const HookValue made = m_client.wire(m_client.reply(function, arguments));
    QCOMPARE(made.id, 0);
    QVERIFY2(m_client.hookError().startsWith(reason), qPrintable(reason));
    // Numbers as text still make their numbers.
    if (function == QLatin1String("createPrimitive") && arguments.first() == QLatin1String("int")) {
        const HookValue seven = m_client.wire(m_client.reply(function, {QStringLiteral("int"), QStringLiteral("7")}));
        QCOMPARE(m_client.text(seven), QStringLiteral("7"));
    }
}

// An int for an enum parameter is one of the enum's values, whichever
// overload takes it.
void tst_HookQtValues::enumsAreTheirEnumsValues_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("reason");
    QTest::newRow("QString::compare") << "s=QString:'a'" << "s.compare(QString:'b', 5)"
                                      << "is 5, which is no value of Qt::CaseSensitivity";
    QTest::newRow("QString::compare of two") << "s=QString:'a'" << "QString.compare(s, QString:'b', 5)"
                                             << "is 5, which is no value of Qt::CaseSensitivity";
    QTest::newRow("QString::startsWith") << "s=QString:'a'" << "s.startsWith(QString:'b', 7)"
                                         << "is 7, which is no value of Qt::CaseSensitivity";
    QTest::newRow("a case that is one") << "s=QString:'a'" << "s.compare(QString:'A', 0)" << "";
}

void tst_HookQtValues::enumsAreTheirEnumsValues()
{
    QFETCH(QString, setUp);
    QFETCH(QString, call);
    QFETCH(QString, reason);
    QVERIFY2(m_client.run(setUp).id > 0, qPrintable(m_client.error()));
    const HookValue result = m_client.run(call);
    if (reason.isEmpty()) {
        QVERIFY2(result.id > 0, qPrintable(m_client.error()));
        return;
    }
    QCOMPARE(result.id, 0);
    QVERIFY2(m_client.error().endsWith(reason), qPrintable(m_client.error()));
}

void tst_HookQtValues::castsAreToWhatTheObjectIs()
{
    const HookValue label = m_client.run(QStringLiteral("l=QLabel(); l.setText(QString:'shown'); l"));
    QVERIFY2(label.id > 0, qPrintable(m_client.error()));
    // A label is no line edit: the cast is refused, and so is the call meant
    // for a line edit after it, which would name another member of a label.
    QCOMPARE(m_client.reply(QStringLiteral("objectCastTo"), {label.id, classId(QStringLiteral("QLineEdit"))}),
             QVariant(-1));
    QVERIFY2(m_client.hookError().contains(QLatin1String("is no QLineEdit")), "the cast says why");
    const int setText = methodIndex(QStringLiteral("QLineEdit"), QStringLiteral("setText"), 1);
    QVERIFY(setText >= 0);
    const HookValue afterRefused =
        m_client.invoke(label, QStringLiteral("QLineEdit"), setText, {m_client.run(QStringLiteral("QString:'x'"))});
    QCOMPARE(afterRefused.id, 0);
    QVERIFY2(m_client.hookError().contains(QLatin1String("is no QLineEdit")), "the call after it says why");
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("l.text()"))), QStringLiteral("shown"));
    // Up to a class it is, the calls go to that class's members.
    const int widget = classId(QStringLiteral("QWidget"));
    QCOMPARE(m_client.reply(QStringLiteral("objectCastTo"), {label.id, widget}), QVariant(widget));
    const int isVisible = methodIndex(QStringLiteral("QWidget"), QStringLiteral("isVisible"), 0);
    const HookValue visible = m_client.invoke(label, QStringLiteral("QWidget"), isVisible, {});
    QVERIFY2(visible.id > 0, qPrintable(m_client.hookError()));
    QCOMPARE(m_client.text(visible), QStringLiteral("false"));
}

void tst_HookQtValues::comparingADeletedObjectSaysWhy()
{
    const HookValue gone = m_client.run(QStringLiteral("b=QPushButton(); b.deleteLater(); wait(200); b"));
    const HookValue other = m_client.run(QStringLiteral("QPushButton()"));
    QVERIFY2(gone.id > 0 && other.id > 0, qPrintable(m_client.error()));
    m_client.hookError();
    QCOMPARE(m_client.reply(QStringLiteral("objectCompare"), {gone.id, other.id}), QVariant(false));
    QVERIFY2(m_client.hookError().contains(QLatin1String("is null or deleted")), "the comparison says why");
}

// A value of a type known only at run time would reach the script as
// untyped memory it could neither use nor free.
void tst_HookQtValues::noUntypedValueIsMade()
{
    QVERIFY(methodIndex(QStringLiteral("QMetaType"), QStringLiteral("create"), 0) < 0);
    QVERIFY(methodIndex(QStringLiteral("QMetaType"), QStringLiteral("create"), 1) < 0);
}

// An object passes where a class it derives from off its first bases is
// taken, and has that class's members.
void tst_HookQtValues::secondBasesPassAndLendTheirMembers()
{
    // A widget as a paint device: another widget renders into it.
    const HookValue source = m_client.run(QStringLiteral("w=QWidget(); w"));
    const HookValue target = m_client.run(QStringLiteral("t=QWidget(); t"));
    const int render = methodTaking(QStringLiteral("QWidget"), QStringLiteral("render"), {QStringLiteral("QPaintDevice")});
    QVERIFY(render >= 0);
    QVERIFY2(m_client.invoke(source, QStringLiteral("QWidget"), render, {target}).id > 0, qPrintable(m_client.hookError()));
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("t.logicalDpiX()"))).toInt() > 0, true);
    // The installer's own wizard class, known by its meta-object, passes as
    // the paint device its bound super class QWidget derives from.
    const HookValue wizard = m_client.run(
        QStringLiteral("find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.window()"));
    QVERIFY2(wizard.id > 0, qPrintable(m_client.error()));
    int metrics = -1;
    for (const HookClassRecord::Member &c : m_client.classes().value(QStringLiteral("QFontMetrics")).constructors) {
        if (c.arguments == QStringList{QStringLiteral("QFont"), QStringLiteral("QPaintDevice")})
            metrics = c.index;
    }
    QVERIFY(metrics >= 0);
    const HookValue font = m_client.run(QStringLiteral("QFont()"));
    const HookValue measured = m_client.construct(QStringLiteral("QFontMetrics"), metrics, {font, wizard});
    QVERIFY2(measured.id > 0, qPrintable(m_client.hookError()));
    QVERIFY(m_client.text(m_client.invoke(measured, QStringLiteral("QFontMetrics"), QStringLiteral("height"), {})).toInt() > 0);
    // A layout as a layout item of another layout, which takes it over.
    const HookValue outer = m_client.run(QStringLiteral("l=QVBoxLayout(); l"));
    const HookValue inner = m_client.run(QStringLiteral("QHBoxLayout()"));
    const int addItem = methodTaking(QStringLiteral("QBoxLayout"), QStringLiteral("addItem"), {QStringLiteral("QLayoutItem")});
    QVERIFY(addItem >= 0);
    QVERIFY2(m_client.invoke(outer, QStringLiteral("QBoxLayout"), addItem, {inner}).id > 0, qPrintable(m_client.hookError()));
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("l.count()"))), QStringLiteral("1"));
    m_client.release(inner);
    // A text item has the members of a graphics item and goes to a scene.
    const HookValue item = m_client.run(QStringLiteral("g=QGraphicsTextItem(); g.setPos(1.5, 2.5); g"));
    QVERIFY2(item.id > 0, qPrintable(m_client.error()));
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("g.pos().x()"))), QStringLiteral("1.5"));
    const HookValue scene = m_client.run(QStringLiteral("s=QGraphicsScene(); s"));
    const int addToScene =
        methodTaking(QStringLiteral("QGraphicsScene"), QStringLiteral("addItem"), {QStringLiteral("QGraphicsItem")});
    QVERIFY(addToScene >= 0);
    QVERIFY2(m_client.invoke(scene, QStringLiteral("QGraphicsScene"), addToScene, {item}).id > 0,
             qPrintable(m_client.hookError()));
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("s.items().size()"))), QStringLiteral("1"));
    m_client.release(item);
    // A polygon has its list's members; margins their four sides.
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("p=QPolygon(QRect(0, 0, 4, 4)); p.size()"))), QStringLiteral("4"));
    QCOMPARE(m_client.text(m_client.run(QStringLiteral("p.at(2).x()"))), QStringLiteral("4"));
    const HookValue margins = m_client.run(QStringLiteral("QMargins(1, 2, 3, 4)"));
    QVERIFY2(margins.id > 0, qPrintable(m_client.error()));
    const HookValue right = m_client.wire(m_client.reply(
        QStringLiteral("getProperty"), {margins.id, m_client.propertyIndex(QStringLiteral("QMargins"), QStringLiteral("right"))}));
    QCOMPARE(m_client.text(right), QStringLiteral("3"));
    const HookValue marginsF = m_client.run(QStringLiteral("QMarginsF(1.5, 2.5, 3.5, 4.5)"));
    QVERIFY2(marginsF.id > 0, qPrintable(m_client.error()));
    QCOMPARE(m_client.harm(), QString());
}

QTEST_GUILESS_MAIN(tst_HookQtValues)
#include "tst_hookqtvalues.moc"
