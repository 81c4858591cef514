#include "hookscriptclient.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// What changes hands between a script and Qt, through the hook of the
// installer a user starts with --wexel-port: for every member the bindings'
// ownership rules match, the objects it links made from the class records,
// linked, let go in both orders and used between; and the call sequences a
// hostile script tried. Under the test tree's sanitizers a read of freed
// memory ends the installer with a report; after each row it still answers.
class tst_HookQtOwnership : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rules_data();
    void rules();
    void sequences_data();
    void sequences();
    void hookObjectsAreNotHandedOut();

private:
    struct Rule
    {
        QString kind;
        QString cls;
        QString member;
        QStringList parameters;
        QString rule;
    };
    static QList<Rule> readTable();
    // A script value of the C++ type, or an empty text when the sweep makes none.
    QString valueOf(const QString &type, int depth = 0) const;
    // An expression making an object of the class or of one that inherits it.
    QString made(const QString &cls, int depth = 0) const;
    bool inherits(const QString &cls, const QString &base) const;
    // Calls a member without arguments of `name`'s object: a refusal must
    // say its object is gone.
    void use(const QString &name, const QString &cls);
    void verifyUnharmed();

    HookScriptClient m_client;
    int m_outputSeen = 0;
};

void tst_HookQtOwnership::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
}

void tst_HookQtOwnership::init()
{
    if (!m_client.answers()) {
        m_client.stop();
        QString why;
        QVERIFY2(m_client.start(&why), qPrintable(why));
        m_outputSeen = 0;
    }
}

void tst_HookQtOwnership::cleanupTestCase()
{
    m_client.stop();
}

QList<tst_HookQtOwnership::Rule> tst_HookQtOwnership::readTable()
{
    QList<Rule> rules;
    QFile file(QStringLiteral(TAVLO_QT_OWNERSHIP_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        return rules;
    static const QRegularExpression line(QStringLiteral("^(\\w+) (\\S+) (\\S+) \\((.*)\\) (.*)$"));
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(bytes));
        if (!m.hasMatch())
            continue;
        QStringList parameters = m.captured(4).split(QLatin1Char(','), Qt::SkipEmptyParts);
        rules.append({m.captured(1), m.captured(2), m.captured(3), parameters, m.captured(5)});
    }
    return rules;
}

bool tst_HookQtOwnership::inherits(const QString &cls, const QString &base) const
{
    for (QString c = cls; !c.isEmpty(); c = m_client.classes().value(c).super) {
        if (c == base)
            return true;
    }
    return false;
}

QString tst_HookQtOwnership::valueOf(const QString &type, int depth) const
{
    QString t = type.trimmed();
    static const QRegularExpression integral(
        QStringLiteral("^(int|unsigned int|short|long|long long|unsigned short|QFlags<.*>|\\w+::\\w+)$"));
    if (t == QLatin1String("bool"))
        return QStringLiteral("QString:'x'.isEmpty()");
    if (t == QLatin1String("double") || t == QLatin1String("float"))
        return QStringLiteral("1.5");
    if (t.startsWith(QLatin1String("const ")) && t.endsWith(QLatin1String(" &")))
        t = t.mid(6).chopped(2);
    if (t == QLatin1String("QString"))
        return QStringLiteral("QString:'x'");
    if (t == QLatin1String("QByteArray"))
        return QStringLiteral("QByteArray:'x'");
    if (integral.match(t).hasMatch() && !m_client.classes().contains(t))
        return QStringLiteral("0");
    if (t.endsWith(QLatin1String(" *")))
        return QStringLiteral("null:") + t.chopped(2);
    return made(t, depth + 1);
}

QString tst_HookQtOwnership::made(const QString &cls, int depth) const
{
    if (depth > 3)
        return QString();
    // The class itself, else the one inheriting it with the fewest arguments
    // to make; one that is no QObject first.
    QString best;
    int bestCost = 1000;
    const auto &classes = m_client.classes();
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        if (!inherits(it.key(), cls))
            continue;
        for (const HookClassRecord::Member &c : it->constructors) {
            QStringList arguments;
            bool fits = true;
            for (const QString &a : c.arguments) {
                // The record names an argument by its class.
                const QString value = a == QLatin1String("int") ? QStringLiteral("1")
                    : a == QLatin1String("double")                ? QStringLiteral("1.5")
                    : a == QLatin1String("QString")               ? QStringLiteral("QString:'x'")
                    : a == QLatin1String("QByteArray")            ? QStringLiteral("QByteArray:'x'")
                                                                  : QString();
                if (value.isEmpty()) {
                    fits = false;
                    break;
                }
                arguments << value;
            }
            if (!fits)
                continue;
            const int cost = int(c.arguments.size()) + (it.key() == cls ? 0 : 10)
                + (inherits(it.key(), QStringLiteral("QObject")) ? 20 : 0);
            if (cost < bestCost) {
                bestCost = cost;
                best = QStringLiteral("%1(%2)").arg(it.key(), arguments.join(QLatin1String(", ")));
            }
        }
    }
    return best;
}

void tst_HookQtOwnership::use(const QString &name, const QString &cls)
{
    const HookValue value = m_client.run(name);
    QVERIFY2(value.id > 0, qPrintable(m_client.error()));
    // A member without arguments of the object's class or its supers.
    static const QStringList preferred{QStringLiteral("type"), QStringLiteral("childCount"),
                                       QStringLiteral("rowCount"), QStringLiteral("isEmpty"),
                                       QStringLiteral("status"), QStringLiteral("atEnd"), QStringLiteral("isActive"),
                                       QStringLiteral("isVisible"), QStringLiteral("flags"), QStringLiteral("pos"),
                                       QStringLiteral("geometry"), QStringLiteral("text")};
    for (QString c = value.cls.isEmpty() ? cls : value.cls; !c.isEmpty(); c = m_client.classes().value(c).super) {
        for (const QString &wanted : preferred) {
            for (const HookClassRecord::Member &m : m_client.classes().value(c).methods) {
                if (m.name != wanted || m.isStatic || !m.arguments.isEmpty())
                    continue;
                const HookValue result = m_client.invoke(value, c, m.index, {});
                const QString why = result.id > 0 ? QString() : m_client.hookError();
                m_client.release(result);
                QVERIFY2(result.id > 0 || why.contains(QLatin1String("on null object reference")),
                         qPrintable(QStringLiteral("%1.%2: %3").arg(name, m.name, why)));
                return;
            }
        }
    }
}

void tst_HookQtOwnership::verifyUnharmed()
{
    const bool answers = m_client.answers();
    const QByteArray output = m_client.output();
    const QByteArray news = output.mid(m_outputSeen);
    m_outputSeen = int(output.size());
    QVERIFY2(answers, news.right(6000).constData());
    QVERIFY2(!news.contains("ERROR: AddressSanitizer") && !news.contains("runtime error:"),
             news.right(6000).constData());
}

// Each row: the script that makes and links the pair, the variable of the
// object to let go first and of the one to use after it.
void tst_HookQtOwnership::rules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("thenClass");
    const QList<Rule> table = readTable();
    QVERIFY2(table.size() > 50, TAVLO_QT_OWNERSHIP_TABLE);
    int rows = 0;
    for (const Rule &r : table) {
        if (!m_client.classes().contains(r.cls))
            continue;
        const QString tag = QStringLiteral("%1 %2::%3(%4)").arg(r.kind, r.cls, r.member, r.parameters.join(','));
        const QStringList words = r.rule.split(QLatin1Char(' '));
        const int linked = words.value(1).toInt();
        QStringList arguments;
        QString setUp, item, itemClass, owner, ownerClass;
        bool fits = true;
        for (int k = 0; k < r.parameters.size() && fits; ++k) {
            const QString p = r.parameters.at(k).trimmed();
            QString value;
            if (k + 1 == linked && (words.value(0) != QLatin1String("keeps"))) {
                const QString cls = p.endsWith(QLatin1String(" *")) ? p.chopped(2) : p;
                value = made(cls);
                if (!value.isEmpty()) {
                    setUp += QStringLiteral("a=%1; ").arg(value);
                    value = QStringLiteral("a");
                }
            } else if (words.value(0) == QLatin1String("keeps") && (words.value(1).toInt() & (1 << k))) {
                const QString cls = p.chopped(2);
                value = cls == QLatin1String("QString") ? QStringLiteral("QString:'abc'")
                    : cls == QLatin1String("QByteArray") ? QStringLiteral("QByteArray:'abc'")
                    : cls == QLatin1String("QPaintDevice") ? QStringLiteral("QImage(4, 4, 4)")
                                                           : made(cls);
                if (!value.isEmpty()) {
                    setUp += QStringLiteral("a=%1; ").arg(value);
                    value = QStringLiteral("a");
                }
            } else {
                value = valueOf(p);
            }
            fits = !value.isEmpty();
            arguments << value;
        }
        if (!fits)
            continue;
        QString script;
        if (r.kind == QLatin1String("constructor")) {
            // The new object and what owns it or what it keeps.
            script = setUp + QStringLiteral("o=%1(%2)").arg(r.cls, arguments.join(QLatin1String(", ")));
            const QString self = r.cls;
            QTest::newRow(qPrintable(tag + QLatin1String(", its argument let go first")))
                << script << "a" << "o" << self;
            QTest::newRow(qPrintable(tag + QLatin1String(", the new object let go first")))
                << script << "o" << "a" << QString();
            rows += 2;
            continue;
        }
        const QString self = made(r.cls);
        if (self.isEmpty())
            continue;
        script = setUp + QStringLiteral("o=%1; r=o.%2(%3)").arg(self, r.member, arguments.join(QLatin1String(", ")));
        if (words.value(0) == QLatin1String("transfer-back")) {
            // What the member gives back is the script's.
            QTest::newRow(qPrintable(tag + QLatin1String(", the owner let go first"))) << script << "o" << "r" << QString();
            rows += 1;
            continue;
        }
        const bool thisOne = words.value(0) == QLatin1String("transfer-this");
        QTest::newRow(qPrintable(tag + QLatin1String(", the owner let go first")))
            << script << (thisOne ? "a" : "o") << (thisOne ? "o" : "a") << QString();
        QTest::newRow(qPrintable(tag + QLatin1String(", the item let go first")))
            << script << (thisOne ? "o" : "a") << (thisOne ? "a" : "o") << QString();
        rows += 2;
    }
    QVERIFY2(rows > 100, qPrintable(QString::number(rows)));
}

void tst_HookQtOwnership::rules()
{
    QFETCH(QString, script);
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QString, thenClass);
    const HookValue linked = m_client.run(script);
    if (linked.id <= 0)
        QVERIFY2(!m_client.error().isEmpty(), "refused without a reason");
    m_client.run(QStringLiteral("release(%1); wait(20)").arg(first));
    if (m_client.run(then).id > 0)
        use(then, thenClass);
    m_client.run(QStringLiteral("release(%1); release(o); release(a); release(r); wait(20)").arg(then));
    verifyUnharmed();
}

// The sequences that ended or hung the installer: a row either gives the
// value expected or is refused with the reason.
void tst_HookQtOwnership::sequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *tag, const char *script, const char *expected) {
        QTest::newRow(tag) << QString::fromUtf8(script) << QString::fromUtf8(expected);
    };
    const char *gone = "on null object reference";
    // An item its owner deleted goes null.
    row("a tree's top-level item", "t=QTreeWidget(); i=QTreeWidgetItem(); t.addTopLevelItem(i); release(t); i.text(0)",
        gone);
    row("an item made in a tree", "t=QTreeWidget(); i=QTreeWidgetItem(t); release(t); i.childCount()", gone);
    row("a child of an item", "p=QTreeWidgetItem(); c=QTreeWidgetItem(); p.addChild(c); release(p); c.childCount()",
        gone);
    row("an item made in a list", "l=QListWidget(); i=QListWidgetItem(QString:'x', l); release(l); i.text()", gone);
    row("an item of a model", "m=QStandardItemModel(); i=QStandardItem(); m.appendRow(i); release(m); i.rowCount()",
        gone);
    row("a child of a model's item",
        "p=QStandardItem(); c=QStandardItem(); p.appendRow(c); release(p); c.rowCount()", gone);
    row("an item of a scene", "s=QGraphicsScene(); r=QGraphicsRectItem(); s.addItem(r); release(s); r.isVisible()",
        gone);
    row("a graphics item's child",
        "p=QGraphicsRectItem(); r=QGraphicsRectItem(); r.setParentItem(p); release(p); r.isVisible()", gone);
    row("a command on a stack", "s=QUndoStack(); c=QUndoCommand(); s.push(c); release(s); c.text()", gone);
    row("a spacer in a widget's layout",
        "w=QWidget(); l=QVBoxLayout(w); s=QSpacerItem(1, 1); l.addSpacerItem(s); release(w); wait(50); s.geometry()",
        gone);
    row("an item the tree handed out",
        "t=QTreeWidget(); t.addTopLevelItem(QTreeWidgetItem()); i=t.topLevelItem(0); release(t); i.childCount()", gone);
    // What an item hands out keeps the script's item alive.
    row("a child an item handed out",
        "p=QStandardItem(); p.appendRow(QStandardItem()); c=p.child(0); release(p); c.rowCount()", "0");
    row("a child an item handed out, its model let go",
        "m=QStandardItemModel(); m.appendRow(QStandardItem()); m.item(0).appendRow(QStandardItem());"
        "c=m.item(0).child(0); release(m); c.rowCount()", gone);
    row("an item let go after its owner",
        "s=QGraphicsScene(); r=QGraphicsRectItem(); s.addItem(r); release(s); release(r); QString:'ok'", "ok");
    // What an owner gives back is the script's again.
    row("an item taken back",
        "t=QTreeWidget(); t.addTopLevelItem(QTreeWidgetItem()); i=t.takeTopLevelItem(0); release(t); i.childCount()",
        "0");
    row("an item removed from a scene",
        "s=QGraphicsScene(); r=QGraphicsRectItem(); s.addItem(r); s.removeItem(r); release(s); r.isVisible()", "true");
    // What a value keeps, it keeps alive.
    row("a data stream's device", "b=QBuffer(); b.open(3); d=QDataStream(b); release(b); d.atEnd()", "true");
    row("a data stream's new device",
        "d=QDataStream(); b=QBuffer(); b.open(3); d.setDevice(b); release(b); d.atEnd()", "true");
    row("a text stream's device", "b=QBuffer(); b.open(3); t=QTextStream(b); release(b); t.atEnd()", "true");
    row("a text stream over a string", "s=QString:'abc'; t=QTextStream(s); release(s); t.readAll()", "abc");
    row("a text stream's new string", "t=QTextStream(); s=QString:'abc'; t.setString(s); release(s); t.readAll()",
        "abc");
    row("a data stream over bytes", "b=QByteArray(); d=QDataStream(b, 2); release(b); d.status()", "0");
    row("a buffer over bytes", "b=QByteArray:'abc'; u=QBuffer(b); release(b); u.open(1); u.readAll().size()", "3");
    row("a buffer's new bytes",
        "u=QBuffer(); b=QByteArray:'abc'; u.setBuffer(b); release(b); u.open(1); u.readAll().size()", "3");
    row("a CBOR reader's device", "b=QBuffer(); b.open(3); r=QCborStreamReader(b); release(b); r.isValid()", "false");
    row("a CBOR writer's device", "b=QBuffer(); b.open(3); w=QCborStreamWriter(b); release(b); w.append(1); b",
        "");
    row("an XML reader's device", "b=QBuffer(); b.open(3); r=QXmlStreamReader(b); release(b); r.atEnd()", "false");
    row("a painter's image", "i=QImage(4, 4, 4); p=QPainter(i); release(i); p.isActive()", "true");
    row("a painter begun on an image", "p=QPainter(); i=QImage(4, 4, 4); p.begin(i); release(i); p.isActive()",
        "true");
    // A pointer into a value's storage is a copy of what it points at.
    row("a string's data after the string grew",
        "s=QString:'abc'; p=s.data(); s.resize(100000); p.unicode()", "97");
    row("a string's first character after the string went",
        "s=QString:'xyz'; p=s.constData(); release(s); p.unicode()", "120");
    row("an array's data after the array grew", "b=QByteArray:'abc'; p=b.data(); b.resize(100000); p.size()", "3");
    row("a string's end", "s=QString:'abc'; e=s.end(); s.resize(100000); QString:'ok'", "ok");
    // Parent cycles are refused.
    row("a widget its own parent", "w=QWidget(); w.setParent(w)", "the parent is the object itself");
    row("a widget under its child", "a=QWidget(); b=QWidget(a); a.setParent(b)", "the parent is the object itself");
    row("an object its own parent", "o=QObject(); o.setParent(o)", "the parent is the object itself");
    row("a layout under its child layout", "a=QVBoxLayout(); b=QVBoxLayout(); a.addLayout(b); b.addLayout(a)",
        "the child is the object itself or one of its ancestors");
    row("an item its own row", "i=QStandardItem(); i.appendRow(i)",
        "the child is the object itself or one of its ancestors");
    row("a graphics item its own parent", "r=QGraphicsRectItem(); r.setParentItem(r)",
        "the parent is the object itself");
    row("a tree item its own child", "i=QTreeWidgetItem(); i.addChild(i)",
        "the child is the object itself or one of its ancestors");
    // A script deletes only what it made.
    row("the wizard's own button",
        "find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.deleteLater()",
        "a script deletes only what it made");
    row("the wizard's page", "find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.window().currentPage()"
        ".deleteLater()", "a script deletes only what it made");
    row("the wizard moved to a thread",
        "t=QThread(); find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.window().moveToThread(t)",
        "a script moves to another thread only what it made");
    row("an action a script's menu made", "m=QMenu(); a=m.addAction(QString:'x'); a.deleteLater(); wait(50); m.actions().size()",
        "0");
    row("the wizard still answers", "find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}.isVisible()",
        "true");
    // A running thread is asked to quit and kept until it has finished.
    row("a running thread let go", "t=QThread(); t.start(); release(t); wait(100); QString:'ok'", "ok");
    row("a running thread deleted later", "t=QThread(); t.start(); t.deleteLater(); wait(100); QString:'ok'", "ok");
    row("an event posted to an object of a script's thread",
        "t=QThread(); t.start(); o=QObject(); o.moveToThread(t); e=QEvent(2000); QCoreApplication.postEvent(o, e);"
        "wait(100); release(e); release(o); wait(100); release(t); wait(100); QString:'ok'", "ok");
    // A reply is sent whole or not at all.
    row("a result too large to send", "s=QString:'%1'.arg(1, 2147483647); s.size()", "");
}

void tst_HookQtOwnership::sequences()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    const HookValue value = m_client.run(script);
    const QString error = m_client.error();
    verifyUnharmed();
    if (value.id > 0 && !expected.isEmpty())
        QCOMPARE(m_client.text(value), expected);
    else if (value.id <= 0)
        QVERIFY2(!error.isEmpty() && (expected.isEmpty() || error.contains(expected)), qPrintable(error));
    m_client.run(QStringLiteral("QString:'after'"));
    verifyUnharmed();
}

// The application's children hold the hook's attach watcher, which holds its
// sockets: a script finds none of the hook's objects there, so that it
// cannot delete or disconnect them.
void tst_HookQtOwnership::hookObjectsAreNotHandedOut()
{
    const HookValue count = m_client.run(QStringLiteral("c=QCoreApplication.instance().children(); c.size()"));
    QVERIFY2(count.id > 0, qPrintable(m_client.error()));
    const int n = m_client.text(count).toInt();
    QVERIFY(n > 0);
    int withheld = 0;
    for (int k = 0; k < n; ++k) {
        const HookValue name = m_client.run(QStringLiteral("c.at(%1).metaObject().className()").arg(k));
        if (name.id <= 0) {
            QVERIFY2(m_client.error().contains(QLatin1String("null object reference")), qPrintable(m_client.error()));
            ++withheld;
            continue;
        }
        QVERIFY2(!m_client.text(name).startsWith(QLatin1String("Wexel::")), qPrintable(m_client.text(name)));
    }
    QVERIFY(withheld > 0);
    verifyUnharmed();
}

QTEST_GUILESS_MAIN(tst_HookQtOwnership)
#include "tst_hookqtownership.moc"
