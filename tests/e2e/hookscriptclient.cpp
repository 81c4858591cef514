/*
 * Starts an installer with a scripting hook, connects to it and lets tests drive its objects with
 * short scripts. start() waits for the hook to listen, attaches a runner and reads the hook's
 * class table, which later calls use to turn names into numbers. run() splits a script into
 * statements, parse() evaluates each one by sending calls, and wire() turns each reply into an
 * object id with its class. The methods share m_error: once it is set, evaluation winds down and
 * run() gives up. Ids and script variables belong to one installer process and end with it.
 */
#include "hookscriptclient.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

namespace {

// Only the type is wanted, but all seven fields must be read, or whatever follows in the stream
// would be misread.
QString readArgument(QDataStream &stream)
{
    QString name, type, enumClass, enumName;
    qint32 space = 0, count = 0;
    quint32 flags = 0;
    stream >> name >> type >> space >> flags >> count >> enumClass >> enumName;
    return type;
}

// A count followed by that many argument records. The status check stops the loop when the data
// ends before the count is reached.
QStringList readSignature(QDataStream &stream)
{
    qint32 count = 0;
    stream >> count;
    QStringList types;
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
        types << readArgument(stream);
    return types;
}

// Keeps the key names of each enum; the numbers are read only to move the stream on.
void readEnums(QDataStream &stream, int enums, HookClassRecord *record)
{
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
        record->enums.insert(enumName, keys);
    }
}

// A full argument record sits between a property's name and its owner. It is read and dropped, and
// just the property's index is kept.
void readProperties(QDataStream &stream, int properties, HookClassRecord *record)
{
    for (int i = 0; i < properties; ++i) {
        QString propertyName, owner;
        qint32 ownerSpace = 0, index = 0;
        quint32 flags = 0;
        stream >> propertyName;
        readArgument(stream);
        stream >> owner >> ownerSpace >> index >> flags;
        record->properties.insert(propertyName, index);
    }
}

} // namespace

// The stream has no markers between its parts, so the order of reads is the format. A class header
// gives the counts as constructors, methods, properties, events, enums, but the bodies follow as
// enums, methods, properties, constructors, events, interfaces. Moving one block before another
// would shift everything after it.
QHash<QString, HookClassRecord> readHookClassRecords(const QByteArray &bytes)
{
    QHash<QString, HookClassRecord> classes;
    QDataStream stream(bytes);
    // The version decides how strings and numbers are laid out, so it has to be the one the hook
    // writes with.
    stream.setVersion(3);
    // A read past the end sets the status, which ends the loop on truncated data.
    while (!stream.atEnd() && stream.status() == QDataStream::Ok) {
        HookClassRecord record;
        QString name;
        qint32 id = 0, space = 0, natures = 0, superSpace = 0;
        qint32 constructors = 0, methods = 0, properties = 0, events = 0, enums = 0;
        stream >> id >> name >> space >> natures >> record.super >> superSpace >> constructors >> methods
            >> properties >> events >> enums;
        record.id = id;
        readEnums(stream, enums, &record);
        for (int i = 0; i < methods; ++i) {
            HookClassRecord::Member m;
            QString owner, deprecation;
            qint32 index = 0, isStatic = 0;
            stream >> m.name >> owner;
            // The result is written as an argument record between the owner and the index.
            m.result = readArgument(stream);
            stream >> index >> isStatic;
            m.index = index;
            m.isStatic = isStatic != 0;
            m.arguments = readSignature(stream);
            stream >> deprecation;
            record.methods << m;
        }
        readProperties(stream, properties, &record);
        for (int i = 0; i < constructors; ++i) {
            HookClassRecord::Member c;
            QString owner;
            qint32 index = 0;
            stream >> owner >> index;
            c.index = index;
            c.arguments = readSignature(stream);
            record.constructors << c;
        }
        // Events are not recorded, yet each must be read in full, signature included, to reach the
        // interfaces.
        for (int i = 0; i < events; ++i) {
            QString eventName, owner;
            qint32 index = 0, isStatic = 0;
            stream >> eventName >> owner >> index >> isStatic;
            readSignature(stream);
        }
        // The interface pairs close a class record; the next read after them is the next class's
        // id.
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

HookScriptClient::HookScriptClient() = default;

HookScriptClient::~HookScriptClient()
{
    stop();
}

// Can be called again after stop(): the output, its read mark, the class table and the variables
// are all renewed. On a failure part way the process may still be running, and stop() ends it.
bool HookScriptClient::start(QString *why)
{
    // An installer already on disk is used as it is, so a restart does not build it again.
    if (!m_site.installer().isEmpty() && !QFile::exists(m_site.installer())) {
        if (!m_site.prepare() || !m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository()))) {
            *why = m_site.errorString();
            return false;
        }
    }
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary directory");
        return false;
    }
    const quint16 port = RunnerStandIn::unusedPort();
    const QString log = m_dir.filePath(QStringLiteral("wrapper.log"));
    // A log left by an earlier start already holds the "Listening on port" line and would end the
    // wait below too soon.
    QFile::remove(log);
    QProcessEnvironment environment = m_site.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The hook's log says when the port listens.
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), log);
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_LEVEL"), QStringLiteral("1"));
    m_installer.setProcessEnvironment(environment);
    // What a script does to files relative to the working directory stays
    // in a folder of its own.
    const QString work = m_dir.filePath(QStringLiteral("work"));
    // The process cannot start in a working directory that does not exist.
    QDir().mkpath(work);
    m_installer.setWorkingDirectory(work);
    m_installer.setProcessChannelMode(QProcess::MergedChannels);
    m_output.clear();
    // The mark is an offset into m_output, so the two are reset together.
    m_outputLooked = 0;
    m_installer.start(m_site.installer(), {QStringLiteral("--wexel-port"), QString::number(port)});
    // Opens the file anew at each call, as the installer is still writing it; until the file
    // exists the result is empty.
    const auto logText = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // qWaitFor() keeps events running while it polls the log, for up to 30 seconds.
    if (port == 0 || !m_installer.waitForStarted(10000)
        || !QTest::qWaitFor([&] { return logText().contains("Listening on port"); }, 30000)) {
        *why = QStringLiteral("the installer did not listen: ") + QString::fromLocal8Bit(output());
        return false;
    }
    m_runner.reset(new RunnerStandInThread);
    if (!m_runner->attachAndHookUp(port)) {
        *why = QStringLiteral("no hook-up: ") + QString::fromLocal8Bit(logText());
        return false;
    }
    // Objects named by their place in the tree.
    m_runner->sendToHook(QStringLiteral("namingScheme"), {1});
    m_runner->sendToHook(QStringLiteral("objectDescriptorData"), {QByteArrayLiteral("<objectdescriptors/>")});
    // Needs the attached runner, as the table is itself the answer to a call.
    readClasses();
    // Variables hold ids of the previous process, which mean nothing to this one.
    m_variables.clear();
    return !m_classes.isEmpty();
}

// The connection is closed before the process is killed. Each step checks its own state, so a
// second call, or one after a start that failed half way, does nothing needless.
void HookScriptClient::stop()
{
    if (m_runner)
        m_runner->closeConnections();
    m_runner.reset();
    if (m_installer.state() != QProcess::NotRunning) {
        m_installer.kill();
        m_installer.waitForFinished(10000);
    }
}

bool HookScriptClient::isRunning() const
{
    return m_installer.state() == QProcess::Running;
}

// A process can run and still not respond, so a real round trip is made. The cheap tests come
// first and spare the call when there is nobody to ask.
bool HookScriptClient::answers()
{
    return isRunning() && m_runner && !m_runner->callAndWait(QStringLiteral("getPID"), {}).isError();
}

// readAll() empties the process's buffer, so the text is gathered here and each call returns
// everything since the start.
QByteArray HookScriptClient::output()
{
    m_output += m_installer.readAll();
    return m_output;
}

// Empty when the installer answers and has printed no sanitizer report since the last call;
// otherwise the end of the new output, at most 6000 bytes.
QString HookScriptClient::harm()
{
    // The releases went one way; a call after them comes after them.
    const bool answering = answers();
    // With 100 bytes looked at before and 140 now, only the last 40 are searched, so a report is
    // blamed on the step that caused it and not on later ones.
    const QByteArray news = output().mid(m_outputLooked);
    m_outputLooked = int(m_output.size());
    const bool reported = news.contains("ERROR: AddressSanitizer") || news.contains("runtime error:")
        || news.contains("ERROR: LeakSanitizer");
    if (answering && !reported)
        return QString();
    return QString::fromLocal8Bit(news.right(6000)) + (answering ? QString() : QStringLiteral("\n(no answer)"));
}

// After a restart the ids and script variables from before are gone; callers have to create their
// objects again.
bool HookScriptClient::restartIfDown(QString *why)
{
    if (answers())
        return true;
    stop();
    return start(why);
}

// No runner, a failed call and an empty answer all become an invalid QVariant, which wire() in
// turn reads as id 0.
QVariant HookScriptClient::reply(const QString &name, const Wexel::ArgumentList &arguments)
{
    if (!m_runner)
        return QVariant();
    const Wexel::FunctionCallResult<Wexel::ArgumentList> answer = m_runner->callAndWait(name, arguments);
    if (answer.isError() || answer.value().isEmpty())
        return QVariant();
    return answer.value().first();
}

// A reply of "12,7" becomes id 12 with the name of class 7. An empty reply has no numbers in it
// and gives id 0, the sign of failure throughout this class.
HookValue HookScriptClient::wire(const QVariant &reply)
{
    const QString text = reply.toString();
    const int id = text.section(QLatin1Char(','), 0, 0).toInt();
    const int classId = text.section(QLatin1Char(','), 1, 1).toInt();
    // A class made since the table was read: the table again.
    if (id > 0 && !m_names.contains(classId))
        readClasses();
    return {id, m_names.value(classId)};
}

// m_names is the reverse of the table, from class id to name, and must be rebuilt whenever the
// table is.
void HookScriptClient::readClasses()
{
    m_classes = readHookClassRecords(reply(QStringLiteral("allClasses"), {}).toByteArray());
    m_names.clear();
    for (auto it = m_classes.cbegin(); it != m_classes.cend(); ++it)
        m_names.insert(it->id, it.key());
}

// Scripts reach this class by the plain word Global, whatever stands before that ending; empty
// when no class has it.
QString HookScriptClient::globalClass() const
{
    for (auto it = m_classes.cbegin(); it != m_classes.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("Global")))
            return it.key();
    }
    return QString();
}

// Climbs from the class through its super classes, so the nearest declaration wins. A super class
// that is not in the table ends the climb, and -1 means not found.
int HookScriptClient::propertyIndex(const QString &cls, const QString &name) const
{
    for (QString c = cls; m_classes.contains(c); c = m_classes.value(c).super) {
        const int index = m_classes.value(c).properties.value(name, -1);
        if (index >= 0)
            return index;
    }
    return -1;
}

// Asked for right after a call that gave nothing, before another call goes out.
QString HookScriptClient::hookError()
{
    return reply(QStringLiteral("getLastError"), {}).toString();
}

QString HookScriptClient::text(const HookValue &value)
{
    return reply(QStringLiteral("objectToString"), {value.id}).toString();
}

// On the wire the constructor's index comes first, then the class id, then the ids of the
// arguments.
HookValue HookScriptClient::construct(const QString &cls, int index, const QList<HookValue> &arguments)
{
    Wexel::ArgumentList wireArguments{index, m_classes.value(cls).id};
    for (const HookValue &v : arguments)
        wireArguments << v.id;
    return wire(reply(QStringLiteral("construct"), wireArguments));
}

HookValue HookScriptClient::invoke(const HookValue &self, const QString &cls, int index,
                                   const QList<HookValue> &arguments)
{
    m_error.clear();
    // The first number tells the hook what to call on: object 7 is sent as 7, while a static call,
    // whose self has id 0, sends the class id negated, so class 42 becomes -42.
    Wexel::ArgumentList wireArguments{self.id ? self.id : -m_classes.value(cls).id, index};
    for (const HookValue &v : arguments)
        wireArguments << v.id;
    return wire(reply(QStringLiteral("invoke"), wireArguments));
}

void HookScriptClient::release(const HookValue &value)
{
    // Values that never became an object have no positive id and there is nothing to let go.
    if (m_runner && value.id > 0)
        m_runner->sendToHook(QStringLiteral("remoteObjectDestroyed"), {value.id});
}

// Statements are separated by semicolons, and the split ignores quotes, so a quoted text cannot
// hold one. The result is the value of the last evaluated statement. The first error ends the run
// with an empty value; variables set before it stay.
HookValue HookScriptClient::run(const QString &script)
{
    m_error.clear();
    HookValue last;
    for (QString statement : script.split(QLatin1Char(';'))) {
        statement = statement.trimmed();
        if (statement.isEmpty())
            continue;
        if (statement.startsWith(QLatin1String("wait("))) {
            // From "wait(250)", mid(5) leaves "250)" and chopped(1) leaves "250", in milliseconds.
            // Events go on being handled meanwhile.
            QTest::qWait(statement.mid(5).chopped(1).toInt());
            continue;
        }
        if (statement.startsWith(QLatin1String("release("))) {
            // take() also forgets the variable, so that no later statement uses the released
            // object.
            release(m_variables.take(statement.mid(8).chopped(1)));
            // The release is one-way: a call after it comes after it.
            reply(QStringLiteral("getPID"), {});
            continue;
        }
        QString name;
        const int equals = statement.indexOf(QLatin1Char('='));
        // What stands before the sign must be a single word. In QString:'a=b' it is "QString:'a",
        // so the statement is not mistaken for an assignment.
        if (equals > 0 && statement.left(equals).trimmed().contains(QRegularExpression(QStringLiteral("^\\w+$"))))  {
            name = statement.left(equals).trimmed();
            statement = statement.mid(equals + 1).trimmed();
        }
        int at = 0;
        last = parse(statement, &at);
        // parse() stops where it no longer understands the text, so a value is accepted only if
        // the whole statement was used up.
        if (m_error.isEmpty() && at != statement.size())
            m_error = QStringLiteral("trailing text at %1 of %2").arg(at).arg(statement);
        if (!m_error.isEmpty())
            return HookValue();
        if (!name.isEmpty())
            m_variables.insert(name, last);
    }
    return last;
}

// *at must stand on the opening parenthesis and ends just past the closing one. If that is
// missing, *at ends one beyond the text, which run() then reports as trailing text.
QList<HookValue> HookScriptClient::parseArguments(const QString &text, int *at)
{
    QList<HookValue> values;
    ++*at; // (
    while (m_error.isEmpty() && *at < text.size() && text.at(*at) != QLatin1Char(')')) {
        values << parse(text, at);
        if (*at < text.size() && text.at(*at) == QLatin1Char(','))
            ++*at;
        while (*at < text.size() && text.at(*at) == QLatin1Char(' '))
            ++*at;
    }
    ++*at; // )
    return values;
}

// Reads one value from *at and moves *at past it: a quoted text, a number, find:{...}, null:Class,
// void, a variable, Class:value, Class(...) or Class.method(...). Calls appended with a dot are
// then applied from left to right, each to the result of the one before, unless chain is false.
// Nested values share the same *at, so each level goes on where the inner one stopped.
HookValue HookScriptClient::parse(const QString &text, int *at, bool chain)
{
    const auto word = [&] {
        const int from = *at;
        while (*at < text.size() && (text.at(*at).isLetterOrNumber() || text.at(*at) == QLatin1Char('_')))
            ++*at;
        return text.mid(from, *at - from);
    };
    HookValue value;
    if (*at >= text.size()) {
        m_error = QStringLiteral("no value at the end of %1").arg(text);
        return value;
    }
    if (text.at(*at) == QLatin1Char('\'')) {
        // For 'ab' at position 0 the end is 3, the inner text "ab" and the new position 4. There
        // is no escape for a quote inside.
        const int end = text.indexOf(QLatin1Char('\''), *at + 1);
        const QString inner = text.mid(*at + 1, end - *at - 1);
        *at = end + 1;
        value = wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), inner}));
        // choose() lets "char" stand in for QString and QByteArray, so the text must carry exactly
        // this name.
        value.cls = QStringLiteral("char");
    } else if (text.at(*at).isDigit() || text.at(*at) == QLatin1Char('-')) {
        // The first character is taken unchecked to let a minus through. Dots count as part of the
        // number: "-1.5" becomes a double, "3" an int.
        const int from = (*at)++;
        while (*at < text.size() && (text.at(*at).isDigit() || text.at(*at) == QLatin1Char('.')))
            ++*at;
        const QString number = text.mid(from, *at - from);
        value = number.contains(QLatin1Char('.'))
            ? wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("double"), number.toDouble()}))
            : wire(reply(QStringLiteral("createPrimitive"), {QStringLiteral("int"), number.toInt()}));
    } else if (text.mid(*at).startsWith(QLatin1String("find:"))) {
        *at += 5;
        // The descriptor is sent with both braces, and the first closing brace ends it.
        const int end = text.indexOf(QLatin1Char('}'), *at);
        value = wire(reply(QStringLiteral("objectFind"), {text.mid(*at, end + 1 - *at)}));
        *at = end + 1;
    } else if (text.mid(*at).startsWith(QLatin1String("null:"))) {
        *at += 5;
        value = wire(reply(QStringLiteral("createNull"), {word()}));
    } else {
        QString cls = word();
        // Replaced before the tests below, so that Global works in each form that takes a class.
        if (cls == QLatin1String("Global"))
            cls = globalClass();
        // Variables are looked up before classes, so a variable named like a class hides it.
        if (cls == QLatin1String("void")) {
            value = wire(reply(QStringLiteral("getVoidObject"), {}));
        } else if (m_variables.contains(cls)) {
            value = m_variables.value(cls);
        } else if (*at < text.size() && text.at(*at) == QLatin1Char(':')) {
            // In QString:'abc'.length() the call goes to the new QString and not to the plain
            // text.
            ++*at;
            // The text alone: what follows applies to the new value.
            value = constructFitting(cls, {parse(text, at, false)});
        } else if (*at < text.size() && text.at(*at) == QLatin1Char('(')) {
            value = constructFitting(cls, parseArguments(text, at));
        } else if (*at < text.size() && text.at(*at) == QLatin1Char('.')) {
            ++*at;
            const QString method = word();
            const QList<HookValue> arguments = parseArguments(text, at);
            // invoke() clears m_error, so it may run only when the arguments left no error behind;
            // otherwise that error would be lost.
            if (m_error.isEmpty())
                value = invoke(HookValue(), cls, method, arguments);
        } else {
            m_error = QStringLiteral("no value at %1 of %2").arg(*at).arg(text);
        }
    }
    // Even a null or void value has an id of its own here, so id 0 means that the hook gave
    // nothing. An error set earlier is the more precise one and is kept.
    if (m_error.isEmpty() && value.id <= 0)
        m_error = QStringLiteral("no object at %1 of %2").arg(*at).arg(text);
    while (chain && m_error.isEmpty() && *at < text.size() && text.at(*at) == QLatin1Char('.')) {
        ++*at;
        if (*at < text.size() && text.at(*at) == QLatin1Char('#')) {
            // A member by its number, whatever the object's class has there.
            ++*at;
            const int index = word().toInt();
            // A copy, because value is overwritten by the result while the message still needs the
            // class the call was made on.
            const HookValue target = value;
            value = invoke(target, target.cls, index, parseArguments(text, at));
            if (!value.id)
                m_error = QStringLiteral("%1::#%2 gave nothing: %3").arg(target.cls).arg(index).arg(hookError());
            continue;
        }
        const QString method = word();
        const QList<HookValue> arguments = parseArguments(text, at);
        if (m_error.isEmpty())
            value = invoke(value, value.cls, method, arguments);
    }
    return value;
}

namespace {
// Whether the class is `base` or inherits it, as the records say.
bool inherits(const QHash<QString, HookClassRecord> &classes, QString cls, const QString &base)
{
    // A class counts as inheriting itself. An unknown class has an empty super and ends the climb,
    // and the depth limit ends it should the records form a circle.
    for (int depth = 0; !cls.isEmpty() && depth < 64; cls = classes.value(cls).super, ++depth) {
        if (cls == base)
            return true;
    }
    return false;
}

// A member whose arguments the values have exactly, else one they convert
// to or inherit from.
const HookClassRecord::Member *choose(const QHash<QString, HookClassRecord> &classes,
                                      const QList<HookClassRecord::Member> &members, const QString &name,
                                      const QList<HookValue> &arguments)
{
    // The exact pass covers all members before conversions are tried. For an int, f(int) wins even
    // if f(int64) is listed first; within one pass the first fitting member wins.
    for (const bool exact : {true, false}) {
        for (const HookClassRecord::Member &m : members) {
            // Constructors are looked up with an empty name, which leaves only the number and
            // types of arguments to decide.
            if ((!name.isEmpty() && m.name != name) || m.arguments.size() != arguments.size())
                continue;
            bool fits = true;
            for (int i = 0; i < arguments.size() && fits; ++i) {
                const QString &wanted = m.arguments.at(i);
                const QString &given = arguments.at(i).cls;
                fits = wanted == given
                    || (!exact && wanted == QLatin1String("QString") && given == QLatin1String("char"))
                    || (!exact && wanted == QLatin1String("QByteArray") && given == QLatin1String("char"))
                    || (!exact && wanted == QLatin1String("int64") && given == QLatin1String("int"))
                    || (!exact && inherits(classes, given, wanted));
            }
            if (fits)
                return &m;
        }
    }
    return nullptr;
}

QString classesOf(const QList<HookValue> &arguments)
{
    QStringList given;
    for (const HookValue &v : arguments)
        given << v.cls;
    return given.join(QLatin1Char(','));
}
} // namespace

// Only the class's own constructors are tried, as constructors are not taken from super classes.
// An error from parsing the arguments is left standing, and no call is made.
HookValue HookScriptClient::constructFitting(const QString &cls, const QList<HookValue> &arguments)
{
    if (!m_error.isEmpty())
        return HookValue();
    const HookClassRecord::Member *c = choose(m_classes, m_classes.value(cls).constructors, QString(), arguments);
    if (!c) {
        m_error = QStringLiteral("no constructor of %1 fits (%2)").arg(cls, classesOf(arguments));
        return HookValue();
    }
    // c points into list data held by m_classes, and the call may read that table again through
    // wire(). The index is passed by value, and c must not be used afterwards.
    const HookValue made = construct(cls, c->index, arguments);
    if (!made.id)
        m_error = QStringLiteral("%1(%2) gave nothing: %3").arg(cls, classesOf(arguments), hookError());
    return made;
}

// Finds the member by name and argument types, then calls it by index. The search goes class by
// class, so a method that fits by conversion in the class itself is preferred to an exact match in
// a super class.
HookValue HookScriptClient::invoke(const HookValue &self, const QString &cls, const QString &method,
                                   const QList<HookValue> &arguments)
{
    m_error.clear();
    // Inherited members come from the super classes' records.
    const HookClassRecord::Member *m = nullptr;
    for (QString c = cls; !m && m_classes.contains(c); c = m_classes.value(c).super)
        m = choose(m_classes, m_classes.value(c).methods, method, arguments);
    if (!m) {
        // Gathers the overloads of that name along the whole chain, so the message shows what
        // would have been accepted.
        QStringList offered;
        for (QString c = cls; m_classes.contains(c); c = m_classes.value(c).super) {
            for (const HookClassRecord::Member &candidate : m_classes.value(c).methods) {
                if (candidate.name == method)
                    offered << candidate.arguments.join(QLatin1Char(','));
            }
        }
        m_error = QStringLiteral("no method %1::%2 fits (%3); offered: (%4)")
                      .arg(cls, method, classesOf(arguments), offered.join(QLatin1String("), (")));
        return HookValue();
    }
    // The class sent along is the one the search began at, even if the member was found in a super
    // class.
    const HookValue result = invoke(self, cls, m->index, arguments);
    if (!result.id)
        m_error = QStringLiteral("%1::%2 gave nothing: %3").arg(cls, method, hookError());
    return result;
}
