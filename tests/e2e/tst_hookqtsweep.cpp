#include "hookscriptclient.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// A test script cannot break the installer it drives: every zero-argument
// member of a default-made value object of QtCore, QtGui and QtWidgets, and
// inputs that would harm it unchecked, called through the hook of the installer a
// user starts with --wexel-port. Under the test tree's sanitizers any read
// of freed or foreign memory ends the installer with a report; after each
// row the installer still runs, still answers and reported nothing.
class tst_HookQtSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void qtCore_data() { members("QtCore"); }
    void qtCore() { callMember(); }
    void qtGui_data() { members("QtGui"); }
    void qtGui() { callMember(); }
    void qtWidgets_data() { members("QtWidgets"); }
    void qtWidgets() { callMember(); }
    void badInputs_data();
    void badInputs();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void qobjectResultsAreTheObjects();

private:
    void members(const char *module);
    void callMember();
    // Fails with the installer's report when it went down or reported.
    void verifyUnharmed();
    QString moduleOf(const QString &cls) const;
    bool isQObject(const QString &cls) const { return inherits(cls, QStringLiteral("QObject")); }
    bool inherits(const QString &cls, const QString &base) const;

    HookScriptClient m_client;
    int m_outputSeen = 0;
};

namespace {
// Members that do by design what no sweep may do: wait for another thread,
// or delete files. Calling them is no fault of the hook.
const char *const scLeftOut[] = {
    "QSemaphore::acquire", // waits for a release that never comes
    "QFutureInterfaceBase::waitForFinished", // waits for a result nobody reports
    "QFutureInterfaceBase::waitForResume",
    "QDir::removeRecursively", // a default directory is the working directory
};

bool sanitizerReported(const QByteArray &output)
{
    return output.contains("ERROR: AddressSanitizer") || output.contains("runtime error:")
        || output.contains("ERROR: LeakSanitizer");
}
} // namespace

void tst_HookQtSweep::initTestCase()
{
    QString why;
    QVERIFY2(m_client.start(&why), qPrintable(why));
    QVERIFY(m_client.classes().contains(QStringLiteral("QPoint")));
    // A member may act on the folders a default value names (a QDir() is
    // the working directory): those of the installer must be this test's.
    const QString own = QDir::tempPath() + QLatin1Char('/');
    for (const char *folder : {"QDir().absolutePath()", "QDir.homePath()", "QDir.tempPath()"}) {
        const QString path = m_client.text(m_client.run(QLatin1String(folder)));
        QVERIFY2(path.startsWith(own), qPrintable(QStringLiteral("%1 is %2").arg(QLatin1String(folder), path)));
    }
}

void tst_HookQtSweep::init()
{
    // A row that brought the installer down has failed; the next starts anew.
    if (!m_client.answers()) {
        m_client.stop();
        QString why;
        QVERIFY2(m_client.start(&why), qPrintable(why));
        m_outputSeen = 0;
    }
}

void tst_HookQtSweep::cleanupTestCase()
{
    m_client.stop();
}

QString tst_HookQtSweep::moduleOf(const QString &cls) const
{
    // Qt installs a header named after each public class in its module's
    // folder; a nested class goes by its outer one.
    const QString outer = cls.section(QLatin1String("::"), 0, 0);
    for (const char *module : {"QtCore", "QtGui", "QtWidgets"}) {
        if (QFileInfo::exists(QStringLiteral(TAVLO_QT_HEADERS "/%1/%2").arg(QLatin1String(module), outer)))
            return QLatin1String(module);
    }
    return QString();
}

bool tst_HookQtSweep::inherits(const QString &cls, const QString &base) const
{
    for (QString c = cls; !c.isEmpty(); c = m_client.classes().value(c).super) {
        if (c == base)
            return true;
    }
    return false;
}

void tst_HookQtSweep::members(const char *module)
{
    // CTest runs each module, or each part "k/n" of its classes, as an
    // entry of its own; by hand without the variables everything runs.
    const QString only = qEnvironmentVariable("TAVLO_TEST_SWEEP_MODULE");
    if (!only.isNull() && only != QLatin1String(module))
        QSKIP("this module's sweep runs as an entry of its own");
    const QStringList part = qEnvironmentVariable("TAVLO_TEST_SWEEP_PART", QStringLiteral("0/1")).split('/');
    const int partIndex = part.value(0).toInt();
    const int parts = qMax(1, part.value(1).toInt());
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("constructor");
    QTest::addColumn<int>("method");
    const auto &classes = m_client.classes();
    QStringList names = classes.keys();
    names.sort();
    int rows = 0;
    int classIndex = -1;
    for (const QString &cls : names) {
        const HookClassRecord &record = classes[cls];
        int constructor = -1;
        for (const HookClassRecord::Member &c : record.constructors) {
            if (c.arguments.isEmpty())
                constructor = c.index;
        }
        if (constructor < 0 || isQObject(cls) || moduleOf(cls) != QLatin1String(module)
            || ++classIndex % parts != partIndex)
            continue;
        for (const HookClassRecord::Member &m : record.methods) {
            const QString name = cls + QLatin1String("::") + m.name;
            if (m.isStatic || !m.arguments.isEmpty()
                || std::any_of(std::begin(scLeftOut), std::end(scLeftOut),
                               [&name](const char *left) { return name == QLatin1String(left); }))
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 #%2").arg(name).arg(m.index)))
                << cls << constructor << m.index;
            ++rows;
        }
    }
    // The modules' value classes are bound: an empty sweep proves nothing.
    QVERIFY2(rows > 50, module);
}

void tst_HookQtSweep::callMember()
{
    QFETCH(QString, cls);
    QFETCH(int, constructor);
    QFETCH(int, method);
    const HookValue object = m_client.construct(cls, constructor, {});
    QVERIFY2(object.id > 0, qPrintable(m_client.hookError()));
    const HookValue result = m_client.invoke(object, cls, method, {});
    const QString reason = result.id > 0 ? QString() : m_client.hookError();
    m_client.release(result);
    m_client.release(object);
    verifyUnharmed();
    if (QTest::currentTestFailed())
        return;
    // A refusal is fine when it says why.
    QVERIFY2(result.id > 0 || !reason.isEmpty(), "refused without a reason");
}

void tst_HookQtSweep::verifyUnharmed()
{
    // The releases went one way; a call after them comes after them.
    const bool answers = m_client.answers();
    const QByteArray output = m_client.output();
    const QByteArray news = output.mid(m_outputSeen);
    m_outputSeen = int(output.size());
    QVERIFY2(answers, news.right(6000).constData());
    QVERIFY2(!sanitizerReported(news), news.right(6000).constData());
}

// Inputs that would kill the installer or corrupt its memory unchecked
// (buffers past a value, invalid values, objects deleted or taken by Qt): a
// member not offered, or refused with its reason, passes; none may harm it.
void tst_HookQtSweep::badInputs_data()
{
    QTest::addColumn<QString>("script");
    const auto row = [](const char *name, const char *script) { QTest::newRow(name) << QString::fromUtf8(script); };
    row("QIODevice::read into one char",
        "b=QBuffer(); b.setData(QByteArray(65536, 'x')); b.open(1); b.read(65536)");
    row("QIODevice::readLine into one char",
        "b=QBuffer(); b.setData(QByteArray(65536, 'x')); b.open(1); b.readLine(65536)");
    row("QIODevice::peek into one char",
        "b=QBuffer(); b.setData(QByteArray(65536, 'x')); b.open(1); b.peek(65536)");
    row("QDataStream::readRawData into one char",
        "s=QDataStream(QByteArray(65536, 'x')); s.readRawData(65536)");
    row("QMetaMethod::getParameterTypes into one int",
        "m=QStandardItemModel(); o=m.metaObject();"
        "o.method(o.indexOfMethod('dataChanged(QModelIndex,QModelIndex,QList<int>)')).getParameterTypes()");
    row("QMatrix4x4::copyDataTo into one float", "QMatrix4x4().copyDataTo()");
    row("QFileDevice::unmap into a local", "QFile().unmap()");
    row("qFreeAligned of a number", "Global.qFreeAligned(12345)");
    row("qFreeAligned of an image's bytes", "i=QImage(4, 3, 4); Global.qFreeAligned(i.bits())");
    row("qBadAlloc", "Global.qBadAlloc()");
    row("QLatin1String::back of an empty string", "QLatin1String().back()");
    row("QTextLine::ascent of an invalid line", "QTextLine().ascent()");
    row("QTextLine::descent of an invalid line", "QTextLine().descent()");
    row("QTextInlineObject::textPosition of an invalid object", "QTextInlineObject().textPosition()");
    row("QTextTableCell::begin of an invalid cell", "QTextTableCell().begin()");
    row("QTextTableCell::columnSpan of an invalid cell", "QTextTableCell().columnSpan()");
    row("QTextTableCell::tableCellFormatIndex of an invalid cell", "QTextTableCell().tableCellFormatIndex()");
    row("a deleted button's text", "b=QPushButton(); b.deleteLater(); wait(200); b.text()");
    row("a button deleted with its parent",
        "p=QWidget(); b=QPushButton(p); p.deleteLater(); wait(200); b.text()");
    row("a button whose parent the script let go", "p=QWidget(); b=QPushButton(p); release(p); b.text()");
    row("a deleted button let go", "b=QPushButton(); b.deleteLater(); wait(200); release(b)");
    // A stream over a script's string, which the script then lets go.
    row("QTextStream over a string let go", "s=QString:'abc'; t=QTextStream(s); release(s); t.readAll()");
    row("QBuffer over bytes let go", "b=QByteArray:'abcdefgh'; u=QBuffer(b); release(b); u.open(1); u.readAll()");
    // What a member gives by reference outlives the value it came from.
    row("a palette's brush after the palette",
        "p=QPalette(QColor(1, 2, 3)); b=p.brush(0, 0); release(p); b.color().name()");
    row("a text's own reference after the text", "s=QString:'ab'; r=s.append(QString:'c'); release(s); r.size()");
    // What Qt takes over is Qt's to delete, whichever the script lets go first.
    row("a posted event let go", "o=QObject(); e=QEvent(2000); QCoreApplication.postEvent(o, e); release(e); wait(200)");
    row("a spacer in a layout", "l=QVBoxLayout(); s=QSpacerItem(1, 1); l.addSpacerItem(s); release(s); release(l)");
    row("an item of a tree",
        "t=QTreeWidget(); i=QTreeWidgetItem(); t.addTopLevelItem(i); release(t); wait(100); release(i)");
    row("a child of a tree item",
        "p=QTreeWidgetItem(); c=QTreeWidgetItem(); p.addChild(c); release(p); wait(100); release(c)");
    row("an item of a model",
        "m=QStandardItemModel(); i=QStandardItem(); m.appendRow(i); release(m); wait(100); release(i)");
    row("an item of a list", "w=QListWidget(); i=QListWidgetItem(); w.addItem(i); release(w); wait(100); release(i)");
    row("an item of a table",
        "t=QTableWidget(2, 2); i=QTableWidgetItem(); t.setItem(0, 0, i); release(t); wait(100); release(i)");
    row("a command on an undo stack", "s=QUndoStack(); c=QUndoCommand(); s.push(c); release(c); release(s); wait(100)");
    row("mime data on the clipboard",
        "c=QGuiApplication.clipboard(); d=QMimeData(); c.setMimeData(d); release(d); wait(100); c.mimeData().formats()");
}

void tst_HookQtSweep::badInputs()
{
    QFETCH(QString, script);
    const HookValue value = m_client.run(script);
    if (value.id <= 0)
        qInfo("refused: %s", qPrintable(m_client.error()));
    verifyUnharmed();
}

// Every refusal leaves its reason for the runner to ask for.
void tst_HookQtSweep::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a null value for a reference") << "w=QWidget()" << "w.setGeometry(null:QRect)" << "null";
    QTest::newRow("the void object as the target") << "v=void" << "v.#0()" << "";
    QTest::newRow("a method id past the class's") << "p=QPoint(1, 2)" << "p.#99999()" << "";
    QTest::newRow("a value let go") << "p=QPoint(1, 2); q=p; release(p)" << "q.x()" << "";
    QTest::newRow("a deleted button") << "b=QPushButton(); b.deleteLater(); wait(200)" << "b.text()"
                                      << "Cannot invoke member function text() on null object reference";
    QTest::newRow("a button deleted with its parent")
        << "p=QWidget(); b=QPushButton(p); release(p)" << "b.text()"
        << "Cannot invoke member function text() on null object reference";
    const auto row = [](const char *tag, const char *setUp, const char *call, const char *reason) {
        QTest::newRow(tag) << QString::fromUtf8(setUp) << QString::fromUtf8(call) << QString::fromUtf8(reason);
    };
    // Members that keep the script's value or read past it are not offered.
    row("QByteArray::setRawData past the text", "b=QByteArray()", "b.setRawData('hello', 4096).toHex()",
        "no method QByteArray::setRawData");
    row("QByteArray::fromRawData of a text let go", "x=1",
        "t='hello'; b=QByteArray.fromRawData(t, 5); release(t); b.toHex()", "no method QByteArray::fromRawData");
    row("QImage::fromData past the bytes", "i=QImage(4, 3, 4)", "QImage.fromData(i.bits(), 4096)",
        "no method QImage::fromData");
    row("QLatin1String over two texts", "a='abc'", "QLatin1String(a, 'xyz').toString()",
        "no constructor of QLatin1String fits");
    row("QByteArray::erase between two texts", "b=QByteArray:'hello'", "b.erase('a', 'b')",
        "no method QByteArray::erase");
    row("QLoggingCategory keeping its name let go", "x=1",
        "t='category'; c=QLoggingCategory(t); release(t); c.categoryName()",
        "no constructor of QLoggingCategory fits");
    row("QMetaObject::checkConnectArgs past the text", "x=1", "QMetaObject.checkConnectArgs('a', 'b')",
        "no method QMetaObject::checkConnectArgs");
    row("QScopedPointerPodDeleter::cleanup of an image's bytes", "i=QImage(4, 3, 4)",
        "QScopedPointerPodDeleter.cleanup(i.bits())", "cleanup");
    row("QBitmap::fromData past the bytes", "i=QImage(1, 1, 4)", "QBitmap.fromData(QSize(256, 256), i.bits())",
        "no method QBitmap::fromData");
    // A C string is a whole text.
    row("a null text", "x=1", "Global.qEnvironmentVariableIsSet(null:char)", "is a null object");
    row("one character for a text", "c=QByteArray:'x'.at(0)", "Global.qEnvironmentVariableIsSet(c)", "is no text");
    // An enum argument Qt indexes by.
    row("a colour role past the palette's", "p=QPalette()", "p.setBrush(0, 1000, QBrush())", "no value of");
    row("a colour group past the palette's", "p=QPalette()", "p.color(1000, 0)", "no value of");
    // Pointers Qt reads.
    row("a null receiver", "x=1", "QCoreApplication.sendEvent(null:QObject, QEvent(12))", "must not be null");
    row("a null event", "o=QObject()", "QCoreApplication.sendEvent(o, null:QEvent)", "must not be null");
    row("a null posted event", "o=QObject()", "QCoreApplication.postEvent(o, null:QEvent)", "must not be null");
    row("a null painter", "w=QWidget(); o=QStyleOption()", "w.style().drawPrimitive(0, o, null:QPainter)",
        "must not be null");
    row("a null style option", "w=QWidget(); i=QImage(4, 4, 4); p=QPainter()",
        "w.style().drawPrimitive(0, null:QStyleOption, p)", "must not be null");
    row("a null option for a disabled icon", "w=QWidget()",
        "w.style().generatedIconPixmap(1, QPixmap(4, 4), null:QStyleOption)", "must not be null");
    row("a null option for a graphics item", "r=QGraphicsRectItem(); p=QPainter()",
        "r.paint(p, null:QStyleOptionGraphicsItem)", "must not be null");
}

void tst_HookQtSweep::refusalsSayWhy()
{
    QFETCH(QString, setUp);
    QFETCH(QString, call);
    QFETCH(QString, reason);
    const HookValue made = m_client.run(setUp);
    QVERIFY2(made.id > 0, qPrintable(m_client.error()));
    const HookValue refused = m_client.run(call);
    QCOMPARE(refused.id, 0);
    QVERIFY2(!m_client.error().endsWith(QLatin1String("gave nothing: ")), qPrintable(m_client.error()));
    QVERIFY2(m_client.error().contains(reason), qPrintable(m_client.error()));
    verifyUnharmed();
}

// A member's QObject result is the script's object of that QObject, of its
// own class, whatever class the member declares: the wizard a button's
// window() gives is the wizard the hook finds, with the wizard's members.
void tst_HookQtSweep::qobjectResultsAreTheObjects()
{
    const QString cancel = QStringLiteral("find:{type='QPushButton' name='qt_wizard_cancel' visible='true'}");
    const HookValue window = m_client.run(cancel + QStringLiteral(".window()"));
    QVERIFY2(window.id > 0, qPrintable(m_client.error()));
    QVERIFY2(window.cls != QLatin1String("QWidget") && inherits(window.cls, QStringLiteral("QWizard")),
             qPrintable(window.cls));
    const HookValue found =
        m_client.run(QStringLiteral("find:{type='%1' visible='true'}").arg(window.cls));
    QVERIFY2(found.id > 0, qPrintable(m_client.error()));
    QCOMPARE(found.id, window.id);
    QCOMPARE(m_client.run(cancel + QStringLiteral(".window()")).id, window.id);
    const HookValue page = m_client.run(QStringLiteral("w=%1.window(); w.currentPage()").arg(cancel));
    QVERIFY2(page.id > 0, qPrintable(m_client.error()));
    QVERIFY2(page.cls != QLatin1String("QWizardPage") && inherits(page.cls, QStringLiteral("QWizardPage")),
             qPrintable(page.cls));
    // A button the script made is its one object too.
    const HookValue button = m_client.run(QStringLiteral("b=QPushButton(); b"));
    QCOMPARE(m_client.run(QStringLiteral("b.window()")).id, button.id);
    verifyUnharmed();
}

QTEST_GUILESS_MAIN(tst_HookQtSweep)
#include "tst_hookqtsweep.moc"
