#include "hookscriptclient.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

// Positions outside a value, through the hook of the installer a user
// starts with --wexel-port: every member the generator's position rule
// guards (its report, generated/positions.txt) is called on a value of
// known extent at -1, the extent, one past it and far on either side. Each
// is refused with its reason, but the extent itself where the member
// inserts or counts there; under the test tree's sanitizers the installer
// still runs, still answers and reported nothing.
class tst_HookQtPositions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void guardedMembers_data();
    void guardedMembers();
    void refusedWithTheirReason_data();
    void refusedWithTheirReason();
    void handWrittenListsRefuseAt_data();
    void handWrittenListsRefuseAt();

private:
    void verifyUnharmed();
    // A value of known extent of the class.
    HookValue make(const QString &cls);
    // A value for an argument of the class named, or an empty one.
    HookValue argumentOf(const QString &cls);

    HookScriptClient m_client;
};

namespace {
// Scripts that make v, a value of known extent, for the guarded classes;
// the default value of a class not named here.
const char *const scMakers[][2] = {
    {"QBitArray", "v=QBitArray(5)"},
    {"QPolygon", "v=QPolygon(QRect(0, 0, 4, 4)); v.putPoints(4, 1, 9, 9)"},
    {"QPainterPath", "v=QPainterPath(); v.lineTo(1.5, 1.5)"},
    {"QCborArray", "v=QCborArray(); v.append(QCborValue:'x'); v.append(QCborValue:'y')"},
    {"QJsonArray", "v=QJsonArray(); v.append(QJsonValue:'x'); v.append(QJsonValue:'y')"},
    // An 8-bit indexed image with a colour table of two.
    {"QImage", "v=QImage(4, 4, 3); v.setColorCount(2)"},
};

QString makerOf(const QString &cls)
{
    for (const auto &maker : scMakers) {
        if (cls == QLatin1String(maker[0]))
            return QLatin1String(maker[1]);
    }
    return QStringLiteral("v=%1()").arg(cls);
}

const QStringList scNumbers{QStringLiteral("int"), QStringLiteral("int64"), QStringLiteral("long"),
                            QStringLiteral("short")};

// One guarded argument of a member: its number, its kind and the extent,
// a number or the member that gives it.
struct Guarded
{
    int argument;
    QString kind;
    QString extent;
};
} // namespace

void tst_HookQtPositions::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
}

void tst_HookQtPositions::init()
{
    // A row that brought the installer down has failed; the next starts anew.
    QString why;
    QVERIFY2(m_client.restartIfDown(&why), qPrintable(why));
}

void tst_HookQtPositions::cleanupTestCase()
{
    m_client.stop();
}

void tst_HookQtPositions::verifyUnharmed()
{
    const QString harm = m_client.harm();
    QVERIFY2(harm.isEmpty(), qPrintable(harm));
}

HookValue tst_HookQtPositions::make(const QString &cls)
{
    if (cls == QLatin1String("QAccessibleTableInterface")) {
        // A table widget's interface, of three rows and two columns; the
        // runner's overload choice takes no widget for a QObject.
        const HookValue table = m_client.run(QStringLiteral("t=QTableWidget(3, 2)"));
        for (const HookClassRecord::Member &m : m_client.classes().value(QStringLiteral("QAccessible")).methods) {
            if (m.name == QLatin1String("queryAccessibleInterface")) {
                const HookValue accessible = m_client.invoke(HookValue(), QStringLiteral("QAccessible"), m.index, {table});
                return m_client.invoke(accessible, accessible.cls, QStringLiteral("tableInterface"), {});
            }
        }
        return HookValue();
    }
    return m_client.run(makerOf(cls) + QLatin1String("; v"));
}

HookValue tst_HookQtPositions::argumentOf(const QString &cls)
{
    if (cls == QLatin1String("int") || cls == QLatin1String("int64"))
        return m_client.run(QStringLiteral("1"));
    if (cls == QLatin1String("double"))
        return m_client.run(QStringLiteral("1.5"));
    return m_client.run(cls + QLatin1String("()"));
}

void tst_HookQtPositions::guardedMembers_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extent");
    QTest::addColumn<QString>("probe");
    QFile report(QStringLiteral(TAVLO_POSITIONS_REPORT));
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(report.fileName()));
    int members = 0;
    while (!report.atEnd()) {
        const QString line = QString::fromUtf8(report.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString cls = fields.at(0).section(QLatin1String("::"), 0, -2);
        const QString name = fields.at(0).section(QLatin1String("::"), -1);
        const int arity = fields.at(1).toInt();
        QList<Guarded> guarded;
        for (const QString &g : fields.mid(2)) {
            const QStringList parts = g.split(QLatin1Char(':'));
            guarded.append({parts.at(0).toInt(), parts.at(1), parts.at(3)});
        }
        // Every guarded member is offered: the rule guards only bound ones.
        bool found = false;
        for (const HookClassRecord::Member &m : m_client.classes().value(cls).methods) {
            // An overload of the name and arity that takes no number there
            // (an iterator) is not guarded.
            if (m.name != name || m.arguments.size() != arity
                || std::any_of(guarded.begin(), guarded.end(), [&m](const Guarded &g) {
                       return !scNumbers.contains(m.arguments.value(g.argument - 1));
                   }))
                continue;
            found = true;
            for (const Guarded &g : guarded) {
                for (const char *probe : {"-1", "extent", "extent+1", "far", "-far"}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1 #%2 argument %3 at %4")
                                                 .arg(fields.at(0))
                                                 .arg(m.index)
                                                 .arg(g.argument)
                                                 .arg(QLatin1String(probe))))
                        << cls << m.index << m.arguments << g.argument << g.kind << g.extent
                        << QString::fromLatin1(probe);
                }
            }
        }
        QVERIFY2(found, qPrintable(fields.at(0)));
        ++members;
    }
    QVERIFY2(members > 20, "the rule guards the members of a few classes at least");
}

void tst_HookQtPositions::guardedMembers()
{
    QFETCH(QString, cls);
    QFETCH(int, method);
    QFETCH(QStringList, arguments);
    QFETCH(int, argument);
    QFETCH(QString, kind);
    QFETCH(QString, extent);
    QFETCH(QString, probe);
    const HookValue value = make(cls);
    QVERIFY2(value.id > 0, qPrintable(m_client.error()));
    bool fixed = false;
    qint64 size = extent.toLongLong(&fixed);
    if (!fixed) {
        const HookValue count = m_client.invoke(value, cls, extent, {});
        QVERIFY2(count.id > 0, qPrintable(m_client.error()));
        size = m_client.text(count).toLongLong();
    }
    // A value of some extent: positions inside it are no fault.
    QVERIFY2(size > 1, qPrintable(QString::number(size)));
    const qint64 position = probe == QLatin1String("-1") ? -1
        : probe == QLatin1String("extent")               ? size
        : probe == QLatin1String("extent+1")             ? size + 1
        : probe == QLatin1String("far")                  ? 4000000
                                                         : -4000000;
    QList<HookValue> values;
    for (int k = 0; k < arguments.size(); ++k) {
        const HookValue a = k + 1 == argument ? m_client.run(QString::number(position)) : argumentOf(arguments.at(k));
        QVERIFY2(a.id > 0, qPrintable(QStringLiteral("%1: %2").arg(arguments.at(k), m_client.error())));
        values.append(a);
    }
    const HookValue result = m_client.invoke(value, cls, method, values);
    const QString reason = result.id > 0 ? QString() : m_client.hookError();
    m_client.release(result);
    verifyUnharmed();
    if (QTest::currentTestFailed())
        return;
    if (position == size && kind != QLatin1String("position")) {
        QVERIFY2(result.id > 0, qPrintable(reason));
        return;
    }
    QCOMPARE(result.id, 0);
    const QString member = QStringLiteral("Argument %1 of %2::").arg(argument).arg(cls);
    QVERIFY2(reason.startsWith(member) && reason.contains(QStringLiteral(" is %1; the ").arg(position))
                 && reason.endsWith(QStringLiteral(" %1 %2").arg(size).arg(reason.section(QLatin1Char(' '), -1))),
             qPrintable(reason));
}

// The calls that crashed the installer or damaged its memory, as a runner
// gave them, each refused with its reason; the value is unchanged after.
void tst_HookQtPositions::refusedWithTheirReason_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("reason");
    const auto row = [](const char *tag, const char *setUp, const char *call, const char *reason) {
        QTest::newRow(tag) << QString::fromUtf8(setUp) << QString::fromUtf8(call) << QString::fromUtf8(reason);
    };
    const char *polygon = "v=QPolygon(QRect(0, 0, 4, 4)); v.putPoints(4, 1, 9, 9)";
    const char *path = "v=QPainterPath(); v.lineTo(1.5, 1.5)";
    const char *matrix = "v=QMatrix4x4()";
    row("X1 a point far past a polygon's", polygon, "v.point(4000000)",
        "Argument 1 of QPolygon::point is 4000000; the polygon has 5 points");
    row("X2 an element far past a path's", path, "v.elementAt(3000000)",
        "Argument 1 of QPainterPath::elementAt is 3000000; the painter path has 2 elements");
    row("X3 a column far before a matrix's", matrix, "v.column(-2000000)",
        "Argument 1 of QMatrix4x4::column is -2000000; the matrix has 4 columns");
    row("X4 a point past a polygon's", polygon, "v.point(7)",
        "Argument 1 of QPolygon::point is 7; the polygon has 5 points");
    row("X4 setting a point past a polygon's", polygon, "v.setPoint(7, QPoint(1, 1))",
        "Argument 1 of QPolygon::setPoint is 7; the polygon has 5 points");
    row("X5 an element past a path's", path, "v.elementAt(5)",
        "Argument 1 of QPainterPath::elementAt is 5; the painter path has 2 elements");
    row("X5 moving an element past a path's", path, "v.setElementPositionAt(5, 1.5, 1.5)",
        "Argument 1 of QPainterPath::setElementPositionAt is 5; the painter path has 2 elements");
    row("X6 a column past a matrix's", matrix, "v.column(6)",
        "Argument 1 of QMatrix4x4::column is 6; the matrix has 4 columns");
    row("X6 setting a column past a matrix's", matrix, "v.setColumn(6, QVector4D())",
        "Argument 1 of QMatrix4x4::setColumn is 6; the matrix has 4 columns");
    row("X6 setting a row before a matrix's", matrix, "v.setRow(-1, QVector4D())",
        "Argument 1 of QMatrix4x4::setRow is -1; the matrix has 4 rows");
    for (int i = 5; i <= 40; i += 5) {
        QTest::newRow(qPrintable(QStringLiteral("X7 setting point %1 of 5").arg(i)))
            << QString::fromLatin1(polygon) << QStringLiteral("v.setPoint(%1, 1, 1)").arg(i)
            << QStringLiteral("Argument 1 of QPolygon::setPoint is %1; the polygon has 5 points").arg(i);
    }
    row("X8 a bit past an array's", "v=QBitArray(5)", "v.setBit(5)",
        "Argument 1 of QBitArray::setBit is 5; the bit array has 5 bits");
    row("X8 an element past a JSON array's", "v=QJsonArray(); v.append(QJsonValue:'x')", "v.removeAt(1)",
        "Argument 1 of QJsonArray::removeAt is 1; the array has 1 element");
}

void tst_HookQtPositions::refusedWithTheirReason()
{
    QFETCH(QString, setUp);
    QFETCH(QString, call);
    QFETCH(QString, reason);
    QVERIFY2(m_client.run(setUp).id > 0, qPrintable(m_client.error()));
    const auto state = [this] {
        const HookValue size = m_client.run(QStringLiteral("v.size()"));
        return size.id > 0 ? m_client.text(size) : m_client.text(m_client.run(QStringLiteral("v")));
    };
    const QString before = state();
    QCOMPARE(m_client.run(call).id, 0);
    QVERIFY2(m_client.error().endsWith(reason), qPrintable(m_client.error()));
    verifyUnharmed();
    // Nothing was written: a polygon keeps its five points.
    QCOMPARE(state(), before);
}

// The hand-written list classes refuse at() outside the list rather than
// give a default value.
void tst_HookQtPositions::handWrittenListsRefuseAt_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("position");
    for (const char *cls : {"QList<QObject*>", "QStringList", "QList<QPoint>"}) {
        for (int position : {-1, 0, 1, 4000000})
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(cls)).arg(position)))
                << QString::fromLatin1(cls) << position;
    }
}

void tst_HookQtPositions::handWrittenListsRefuseAt()
{
    QFETCH(QString, cls);
    QFETCH(int, position);
    const HookClassRecord record = m_client.classes().value(cls);
    int constructor = -1;
    for (const HookClassRecord::Member &c : record.constructors) {
        if (c.arguments.isEmpty())
            constructor = c.index;
    }
    QVERIFY2(constructor >= 0, qPrintable(cls));
    const HookValue list = m_client.construct(cls, constructor, {});
    QVERIFY2(list.id > 0, qPrintable(m_client.hookError()));
    const HookValue at = m_client.invoke(list, cls, QStringLiteral("at"), {m_client.run(QString::number(position))});
    QCOMPARE(at.id, 0);
    QVERIFY2(m_client.error().endsWith(QStringLiteral("Argument 1 of QList::at is %1; the list has 0 elements")
                                           .arg(position)),
             qPrintable(m_client.error()));
    m_client.release(list);
    verifyUnharmed();
}

QTEST_GUILESS_MAIN(tst_HookQtPositions)
#include "tst_hookqtpositions.moc"
