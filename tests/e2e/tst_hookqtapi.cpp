#include "runnerstandin.h"
#include "samplesite.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;

namespace {

// What a runner keeps of a class record: its id, its super class and its
// own members with their argument classes.
struct ClassRecord
{
    struct Member
    {
        QString name;
        int index = -1;
        QStringList arguments;
        QString result;
    };
    int id = -1;
    QString super;
    QList<Member> constructors;
    QList<Member> methods;
    QHash<QString, int> properties;
    QHash<QString, QStringList> enums;
};

QString readArgument(QDataStream &stream)
{
    QString name, type, enumClass, enumName;
    qint32 space = 0, count = 0;
    quint32 flags = 0;
    stream >> name >> type >> space >> flags >> count >> enumClass >> enumName;
    return type;
}

QStringList readSignature(QDataStream &stream)
{
    qint32 count = 0;
    stream >> count;
    QStringList types;
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
        types << readArgument(stream);
    return types;
}

// The records of "allClasses", laid out as the hook writes them.
QHash<QString, ClassRecord> readClasses(const QByteArray &bytes)
{
    QHash<QString, ClassRecord> classes;
    QDataStream stream(bytes);
    stream.setVersion(3);
    while (!stream.atEnd() && stream.status() == QDataStream::Ok) {
        ClassRecord record;
        QString name;
        qint32 id = 0, space = 0, natures = 0, superSpace = 0;
        qint32 constructors = 0, methods = 0, properties = 0, events = 0, enums = 0;
        stream >> id >> name >> space >> natures >> record.super >> superSpace >> constructors >> methods
            >> properties >> events >> enums;
        record.id = id;
        for (int i = 0; i < enums; ++i) {
            QString enumName, owner;
            qint32 index = 0, count = 0, mask = 0;
            stream >> enumName >> index >> owner >> count >> mask;
            QStringList keys;
            for (int k = 0; k < count; ++k) {
                QString key;
                qint32 value = 0;
                stream >> key >> value;
                keys << key;
            }
            record.enums.insert(enumName, keys);
        }
        for (int i = 0; i < methods; ++i) {
            ClassRecord::Member m;
            QString owner, deprecation;
            qint32 index = 0, isStatic = 0;
            stream >> m.name >> owner;
            m.result = readArgument(stream);
            stream >> index >> isStatic;
            m.index = index;
            m.arguments = readSignature(stream);
            stream >> deprecation;
            record.methods << m;
        }
        for (int i = 0; i < properties; ++i) {
            QString propertyName, owner;
            qint32 ownerSpace = 0, index = 0;
            quint32 flags = 0;
            stream >> propertyName;
            readArgument(stream);
            stream >> owner >> ownerSpace >> index >> flags;
            record.properties.insert(propertyName, index);
        }
        for (int i = 0; i < constructors; ++i) {
            ClassRecord::Member c;
            QString owner;
            qint32 index = 0;
            stream >> owner >> index;
            c.index = index;
            c.arguments = readSignature(stream);
            record.constructors << c;
        }
        for (int i = 0; i < events; ++i) {
            QString eventName, owner;
            qint32 index = 0, isStatic = 0;
            stream >> eventName >> owner >> index >> isStatic;
            readSignature(stream);
        }
        qint32 interfaces = 0;
        stream >> interfaces;
        for (int i = 0; i < interfaces; ++i) {
            QString key, cls;
            stream >> key >> cls;
        }
        classes.insert(name, record);
    }
    return classes;
}

// An object the hook holds: its id and its class.
struct Value
{
    int id = 0;
    QString cls;
};

} // namespace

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
    QVariant reply(const QString &name, const ArgumentList &arguments);
    Value wire(const QVariant &reply) const;
    // value := int | 'text' | Class:'text' | Class(args) | find:{descriptor}
    //          | value.method(args) | Class.method(args)
    Value evaluate(const QString &text);
    Value parse(const QString &text, int *at, bool chain = true);
    QList<Value> parseArguments(const QString &text, int *at);
    const ClassRecord::Member *member(const QString &cls, const QString &name, const QStringList &arguments) const;
    int propertyIndex(const QString &cls, const QString &name) const;
    Value construct(const QString &cls, const QList<Value> &arguments);
    Value invoke(const Value &self, const QString &cls, const QString &method, const QList<Value> &arguments);
    const ClassRecord::Member *choose(const QList<ClassRecord::Member> &members, const QString &name,
                                      const QList<Value> &arguments) const;
    QString text(const Value &value);

    SampleSite m_site;
    QTemporaryDir m_dir;
    QProcess m_installer;
    std::unique_ptr<RunnerStandInThread> m_runner;
    QHash<QString, ClassRecord> m_classes;
    QHash<int, QString> m_names;
    QString m_error;
    QString m_global;
    // What the installer has written so far.
    QByteArray m_output;
};

void tst_HookQtApi::initTestCase()
{
    QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
    QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
    QVERIFY(m_dir.isValid());
    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    const QString log = m_dir.filePath(QStringLiteral("wrapper.log"));
    QProcessEnvironment environment = m_site.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The hook's log says when the port listens.
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), log);
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_LEVEL"), QStringLiteral("1"));
    m_installer.setProcessEnvironment(environment);
    m_installer.setProcessChannelMode(QProcess::MergedChannels);
    // As a user starts it, with the port.
    m_installer.start(m_site.installer(), {QStringLiteral("--wexel-port"), QString::number(port)});
    QVERIFY(m_installer.waitForStarted(10000));
    const auto logText = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(QTest::qWaitFor([&] { return logText().contains("Listening on port"); }, 30000), logText().constData());
    m_runner.reset(new RunnerStandInThread);
    QVERIFY2(m_runner->attachAndHookUp(port), logText().constData());
    // Objects named by their place in the tree.
    m_runner->sendToHook(QStringLiteral("namingScheme"), {1});
    m_runner->sendToHook(QStringLiteral("objectDescriptorData"), {QByteArrayLiteral("<objectdescriptors/>")});
    m_classes = readClasses(reply(QStringLiteral("allClasses"), {}).toByteArray());
    for (auto it = m_classes.cbegin(); it != m_classes.cend(); ++it)
        m_names.insert(it->id, it.key());
    for (const char *name : {"QString", "QColor", "QWidget", "QPushButton", "QHeaderView", "QPoint"})
        QVERIFY2(m_classes.contains(QLatin1String(name)), name);
    for (auto it = m_classes.cbegin(); it != m_classes.cend() && m_global.isEmpty(); ++it) {
        if (it.key() == QLatin1String("Wexel::Global") || it.key().endsWith(QLatin1String("Global")))
            m_global = it.key();
    }
}

void tst_HookQtApi::cleanupTestCase()
{
    if (m_runner)
        m_runner->closeConnections();
    m_runner.reset();
    m_installer.kill();
    m_installer.waitForFinished(10000);
}

QVariant tst_HookQtApi::reply(const QString &name, const ArgumentList &arguments)
{
    const FunctionCallResult<ArgumentList> answer = m_runner->callAndWait(name, arguments);
    if (answer.isError() || answer.value().isEmpty())
        return QVariant();
    return answer.value().first();
}

Value tst_HookQtApi::wire(const QVariant &reply) const
{
    const QString text = reply.toString();
    const int id = text.section(QLatin1Char(','), 0, 0).toInt();
    return {id, m_names.value(text.section(QLatin1Char(','), 1, 1).toInt())};
}

Value tst_HookQtApi::evaluate(const QString &text)
{
    m_error.clear();
    int at = 0;
    const Value value = parse(text, &at);
    if (m_error.isEmpty() && at != text.size())
        m_error = QStringLiteral("trailing text at %1").arg(at);
    return m_error.isEmpty() ? value : Value();
}

QList<Value> tst_HookQtApi::parseArguments(const QString &text, int *at)
{
    QList<Value> values;
    ++*at; // (
    while (*at < text.size() && text.at(*at) != QLatin1Char(')')) {
        values << parse(text, at);
        if (*at < text.size() && text.at(*at) == QLatin1Char(','))
            ++*at;
        while (*at < text.size() && text.at(*at) == QLatin1Char(' '))
            ++*at;
    }
    ++*at; // )
    return values;
}

Value tst_HookQtApi::parse(const QString &text, int *at, bool chain)
{
    const auto word = [&] {
        const int from = *at;
        while (*at < text.size() && (text.at(*at).isLetterOrNumber() || text.at(*at) == QLatin1Char('_')
                                     || text.at(*at) == QLatin1Char('-')))
            ++*at;
        return text.mid(from, *at - from);
    };
    const auto quoted = [&] {
        const int end = text.indexOf(QLatin1Char('\''), *at + 1);
        const QString inner = text.mid(*at + 1, end - *at - 1);
        *at = end + 1;
        return inner;
    };
    Value value;
    if (text.at(*at) == QLatin1Char('\'')) {
        value = wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), quoted()}));
        value.cls = QStringLiteral("char");
    } else if (text.at(*at).isDigit() || text.at(*at) == QLatin1Char('-')) {
        const int from = (*at)++;
        while (*at < text.size() && (text.at(*at).isDigit() || text.at(*at) == QLatin1Char('.')))
            ++*at;
        const QString number = text.mid(from, *at - from);
        value = number.contains(QLatin1Char('.'))
            ? wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("double"), number.toDouble()}))
            : wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("int"), number.toInt()}));
    } else if (text.mid(*at).startsWith(QLatin1String("find:"))) {
        *at += 5;
        const int end = text.indexOf(QLatin1Char('}'), *at);
        value = wire(reply(QStringLiteral("objectFind"), {text.mid(*at, end + 1 - *at)}));
        *at = end + 1;
    } else {
        const QString cls = word();
        if (*at < text.size() && text.at(*at) == QLatin1Char(':')) {
            ++*at;
            // The text alone: what follows applies to the new value.
            value = construct(cls, {parse(text, at, false)});
        } else if (*at < text.size() && text.at(*at) == QLatin1Char('(')) {
            value = construct(cls, parseArguments(text, at));
        } else if (*at < text.size() && text.at(*at) == QLatin1Char('.')) {
            ++*at;
            const QString method = word();
            value = invoke(Value(), cls, method, parseArguments(text, at));
        } else {
            m_error = QStringLiteral("no value at %1").arg(*at);
        }
    }
    while (chain && m_error.isEmpty() && *at < text.size() && text.at(*at) == QLatin1Char('.')) {
        ++*at;
        const QString method = word();
        value = invoke(value, value.cls, method, parseArguments(text, at));
    }
    return value;
}

// The member whose argument classes are those of the values; a text fits
// a QString or QByteArray argument, as the hook converts it.
const ClassRecord::Member *tst_HookQtApi::choose(const QList<ClassRecord::Member> &members, const QString &name,
                                                 const QList<Value> &arguments) const
{
    for (const bool exact : {true, false}) {
        for (const ClassRecord::Member &m : members) {
            if ((!name.isEmpty() && m.name != name) || m.arguments.size() != arguments.size())
                continue;
            bool fits = true;
            for (int i = 0; i < arguments.size() && fits; ++i) {
                fits = m.arguments.at(i) == arguments.at(i).cls
                    || (!exact && m.arguments.at(i) == QLatin1String("QString")
                        && arguments.at(i).cls == QLatin1String("char"))
                    || (!exact && m.arguments.at(i) == QLatin1String("QByteArray")
                        && arguments.at(i).cls == QLatin1String("char"))
                    || (!exact && m.arguments.at(i) == QLatin1String("int64")
                        && arguments.at(i).cls == QLatin1String("int"));
            }
            if (fits)
                return &m;
        }
    }
    return nullptr;
}

Value tst_HookQtApi::construct(const QString &cls, const QList<Value> &arguments)
{
    const ClassRecord record = m_classes.value(cls);
    const ClassRecord::Member *c = choose(record.constructors, QString(), arguments);
    if (!c) {
        QStringList given;
        for (const Value &v : arguments)
            given << v.cls;
        m_error = QStringLiteral("no constructor of %1 fits (%2)").arg(cls, given.join(QLatin1Char(',')));
        return Value();
    }
    ArgumentList wireArguments{c->index, record.id};
    for (const Value &v : arguments)
        wireArguments << v.id;
    return wire(reply(QStringLiteral("construct"), wireArguments));
}

Value tst_HookQtApi::invoke(const Value &self, const QString &cls, const QString &method,
                            const QList<Value> &arguments)
{
    // Inherited members come from the super classes' records.
    const ClassRecord::Member *m = nullptr;
    for (QString c = cls; !m && m_classes.contains(c); c = m_classes.value(c).super)
        m = choose(m_classes.value(c).methods, method, arguments);
    if (!m) {
        QStringList given;
        for (const Value &v : arguments)
            given << v.cls;
        m_error = QStringLiteral("no method %1::%2 fits (%3)").arg(cls, method, given.join(QLatin1Char(',')));
        return Value();
    }
    ArgumentList wireArguments{self.id ? self.id : -m_classes.value(cls).id, m->index};
    for (const Value &v : arguments)
        wireArguments << v.id;
    const Value result = wire(reply(QStringLiteral("invoke"), wireArguments));
    if (!result.id)
        m_error = QStringLiteral("%1::%2 gave nothing: %3")
                      .arg(cls, method, reply(QStringLiteral("getLastError"), {}).toString());
    return result;
}

QString tst_HookQtApi::text(const Value &value)
{
    return reply(QStringLiteral("objectToString"), {value.id}).toString();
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
    QVERIFY(!m_global.isEmpty());
    const Value rgb = evaluate(QStringLiteral("1193046"));
    const Value red = invoke(Value(), m_global, QStringLiteral("qRed"), {rgb});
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
    QByteArray &output = m_output;
    QVERIFY2(QTest::qWaitFor([&] {
        output += m_installer.readAll();
        return output.contains(message);
    }, 10000), output.constData());
    QCOMPARE(m_installer.state(), QProcess::Running);
    const Value after = evaluate(QStringLiteral("QString:'ok'.toUpper()"));
    QVERIFY2(after.id > 0, qPrintable(m_error));
    QCOMPARE(text(after), QStringLiteral("OK"));
}

// The member of the class or its super classes with these argument
// classes; "*" takes any.
const ClassRecord::Member *tst_HookQtApi::member(const QString &cls, const QString &name,
                                                 const QStringList &arguments) const
{
    for (QString c = cls; m_classes.contains(c); c = m_classes.value(c).super) {
        for (const ClassRecord::Member &m : m_classes.value(c).methods) {
            if (m.name == name && (arguments == QStringList{QStringLiteral("*")} || m.arguments == arguments))
                return &m;
        }
    }
    return nullptr;
}

int tst_HookQtApi::propertyIndex(const QString &cls, const QString &name) const
{
    for (QString c = cls; m_classes.contains(c); c = m_classes.value(c).super) {
        const int index = m_classes.value(c).properties.value(name, -1);
        if (index >= 0)
            return index;
    }
    return -1;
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
    QCOMPARE(m_installer.state(), QProcess::Running);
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
}

void tst_HookQtApi::invalidValuesAreRefused()
{
    QFETCH(QString, expression);
    QFETCH(QString, reason);
    const Value refused = evaluate(expression);
    QCOMPARE(refused.id, 0);
    QVERIFY2(m_error.contains(QLatin1String(" gave nothing: ")) && m_error.contains(reason), qPrintable(m_error));
    QCOMPARE(m_installer.state(), QProcess::Running);
    const Value after = evaluate(QStringLiteral("QString:'ok'.toUpper()"));
    QVERIFY2(after.id > 0, qPrintable(m_error));
    QCOMPARE(text(after), QStringLiteral("OK"));
}

// Public data members read as properties, bit-fields by value, and the
// writable ones take a new value.
void tst_HookQtApi::dataMembersAreProperties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("expected");
    QTest::newRow("style option's rectangle") << "QStyleOption()" << "rect" << "QRect" << "";
    QTest::newRow("style option's version") << "QStyleOption()" << "version" << "int" << "1";
    QTest::newRow("style option's state") << "QStyleOption()" << "state" << "int" << "0";
    QTest::newRow("button option's type") << "QStyleOptionButton()" << "type" << "int" << "2";
    QTest::newRow("button option's text") << "QStyleOptionButton()" << "text" << "QString" << "";
    QTest::newRow("widget data's rectangle") << "QWidgetData()" << "crect" << "QRect" << "";
    QTest::newRow("widget data's bit-field") << "QWidgetData()" << "in_show" << "int" << "0";
}

void tst_HookQtApi::dataMembersAreProperties()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, cls);
    QFETCH(QString, expected);
    const Value value = evaluate(object);
    QVERIFY2(value.id > 0, qPrintable(m_error));
    const int index = propertyIndex(value.cls, property);
    QVERIFY2(index >= 0, qPrintable(property));
    const Value read = wire(reply(QStringLiteral("getProperty"), {value.id, index}));
    QVERIFY2(read.id > 0, qPrintable(reply(QStringLiteral("getLastError"), {}).toString()));
    QCOMPARE(read.cls, cls);
    if (!expected.isEmpty())
        QCOMPARE(text(read), expected);
    if (cls == QLatin1String("QString")) {
        const Value go = evaluate(QStringLiteral("QString:'Go'"));
        QVERIFY(reply(QStringLiteral("setProperty"), {value.id, index, go.id}).toBool());
        QCOMPARE(text(wire(reply(QStringLiteral("getProperty"), {value.id, index}))), QStringLiteral("Go"));
    }
}

// Every property of the class records names a class the hook knows: reading
// the records leaves no complaint in the installer's output.
void tst_HookQtApi::propertyTypesAreKnown()
{
    m_output += m_installer.readAll();
    QVERIFY2(!m_output.contains("has unknown type"), m_output.constData());
}

QTEST_GUILESS_MAIN(tst_HookQtApi)
#include "tst_hookqtapi.moc"
