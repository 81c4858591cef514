/*
 * Runs a ScriptEngine through Qt Test, from the globals it offers to scripts, through loading
 * script files, to calling methods on the objects those files construct. Script text is written to
 * temporary directories, loadInContext turns a file into a context object, and that object is what
 * callScriptMethod is then given. Load and call failures arrive as Error exceptions, and the tests
 * compare the whole message. Each test builds its own engine, so script globals do not carry over
 * between rows; the captured log messages are the one piece of state kept at file level.
 */
#include "componentfixture.h"

#include "errors.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "scriptengine.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

using namespace Tavlo;

namespace {

// Writes the bytes unchanged, without text mode, so line feeds stay as given and the line numbers
// expected in error messages hold. The file is flushed and closed when `file` goes out of scope,
// before the caller hands the path to the engine. A file that cannot be opened gives a null
// string.
QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Load errors name the script by its absolute path with native separators, so the expected
// messages have to be built the same way.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Published to scripts as `probe`: lets a running script method call back
// into the engine the way the program's own operations do.
class Probe : public QObject
{
    Q_OBJECT

public:
    Probe(ScriptEngine *engine, QObject *parent = nullptr)
        : QObject(parent), m_engine(engine)
    {
        // addToGlobalObject publishes an object under its object name, so the name has to be set
        // before the probe is handed to the engine.
        setObjectName(QStringLiteral("probe"));
    }

    // Filled in after the script is loaded and read only when callBack runs, which lets the probe
    // be published before the context exists.
    QJSValue context;

    // Makes the nested call while the outer script method is still running. The result goes back
    // as text, so a refused call reaches the script as the string "undefined". Returned as a real
    // undefined it would come out of the outer callScriptMethod as null, like any method that
    // returns nothing.
    Q_INVOKABLE QString callBack(const QString &method)
    {
        const QJSValue result = m_engine->callScriptMethod(context, method);
        if (result.isUndefined())
            return QStringLiteral("undefined");
        if (result.isNull())
            return QStringLiteral("null");
        return result.toString();
    }

private:
    // Not owned; the engine has to outlive any call to callBack.
    ScriptEngine *m_engine;
};

struct CapturedMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
// A Qt message handler is a plain function pointer with no room for state, so the captured
// messages have to live outside it.
QList<CapturedMessage> g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Records messages without passing them on to the previous handler, so whatever is logged while it
// is installed does not show up in the test output.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // QByteArray copies the category characters, so the entry does not depend on the context after
    // the handler returns.
    g_messages.append({ type, QByteArray(context.category), text });
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs first and fills the table
// for the slot of the same name, which then runs once per row, so the two names must be changed
// together. QFETCH finds columns by name and type, so these must match addColumn as well.
class tst_ScriptEngine : public QObject
{
    Q_OBJECT

private slots:
    void globals_data()
    {
        QTest::addColumn<bool>("withCore");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");

        // Adds the same expectation twice, with and without a core, because these globals must not
        // depend on one. The prefix keeps the two row names apart.
        const auto both = [](const char *name, const char *expression, const char *expected) {
            QTest::newRow(qPrintable(QStringLiteral("core: ") + QLatin1String(name)))
                << true << expression << expected;
            QTest::newRow(qPrintable(QStringLiteral("no core: ") + QLatin1String(name)))
                << false << expression << expected;
        };
        both("NoButton", "QMessageBox.NoButton", "0");
        both("Ok", "QMessageBox.Ok", "1024");
        both("RestoreDefaults", "QMessageBox.RestoreDefaults", "134217728");
        // In Qt, YesAll is a second name for the value of YesToAll. Scripts get only the main
        // name, so the alias has to read as undefined.
        both("no alias", "typeof QMessageBox.YesAll", "undefined");
        // The button names sit on the prototype of QMessageBox, not on the object itself.
        // Comparing the joined list catches a missing, added or reordered name, which the single
        // value rows would not. The order follows the rising enum values.
        both("button keys", "Object.keys(Object.getPrototypeOf(QMessageBox)).join()",
             "NoButton,Ok,Save,SaveAll,Open,Yes,YesToAll,No,NoToAll,Abort,Retry,Ignore,Close,"
             "Cancel,Discard,Help,Apply,Reset,RestoreDefaults");
        both("box methods", "typeof QMessageBox.question", "function");
        both("GenericCacheLocation", "QDesktopServices.GenericCacheLocation", "15");
        both("TemplatesLocation", "QDesktopServices.TemplatesLocation", "20");
        both("desktop methods", "typeof QDesktopServices.findFiles", "function");
        both("Introduction", "Tavlo.Introduction", "4096");
        both("LicenseCheck", "Tavlo.LicenseCheck", "16384");
        both("End", "Tavlo.End", "65535");
        both("ForceUpdate", "Tavlo.ForceUpdate", "5");
        both("scripts see six states", "typeof Tavlo.EssentialUpdated", "undefined");
        both("BackButton", "buttons.BackButton", "0");
        both("CustomButton3", "buttons.CustomButton3", "8");
        both("qsTr", "typeof qsTr", "function");
        both("console", "typeof console.log", "function");
        both("file dialog", "typeof QFileDialog.getExistingDirectory", "function");
        both("system info", "typeof systemInfo.kernelType", "string");
        // With no wizard set, the call itself must still work and give undefined; an exception
        // would fail the row through the isError check.
        both("gui without wizard", "typeof gui.pageById(1)", "undefined");
        // `gui` answers with a findChild function of its own, which takes the parent as its first
        // argument, as a row of wrappedObjectTree shows. `installer` has none.
        both("gui has no proxy helpers", "typeof gui.findChild", "function");
        both("installer has no proxy helpers", "typeof installer.findChild", "undefined");
        QTest::newRow("core: installer") << true << "typeof installer.value" << "function";
        QTest::newRow("core: status") << true << "installer.status" << "4";
        // The script's result is its last expression, `seen`. It starts at -1 and is read right
        // after setCanceled, so the row passes only if the signal reaches the script handler
        // during that call and carries 3.
        QTest::newRow("core: status signal")
            << true
            << "var seen = -1; installer.statusChanged.connect(function(s) { seen = s; });"
               " installer.setCanceled(); seen"
            << "3";
        QTest::newRow("core: gui signal")
            << true << "typeof installer.guiObjectChanged.connect" << "function";
        QTest::newRow("core: unstable signal")
            << true << "typeof installer.unstableComponentFound.connect" << "function";
        // `installer` must exist even without a core: reading a member of an undeclared name
        // throws a ReferenceError, while a missing member of an existing object is just undefined.
        QTest::newRow("no core: empty installer")
            << false << "typeof installer.value" << "undefined";
    }

    void globals()
    {
        QFETCH(bool, withCore);
        QFETCH(QString, expression);
        QFETCH(QString, expected);

        auto core = withCore ? ComponentFixture::makeCore() : nullptr;
        // Declared after the core so that it is destroyed first. An engine is a child of its core,
        // and a core destroyed earlier would try to delete this stack object.
        ScriptEngine engine(core.get());
        const QJSValue result = engine.evaluate(expression);
        // Checked first so that a script exception is reported with its own text and not as a
        // puzzling value mismatch.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), expected);
    }

    void engineIsChildOfItsCore()
    {
        auto core = ComponentFixture::makeCore();
        // On the heap because the core is going to delete it. QPointer turns null when its object
        // is destroyed, which is how the deletion is seen.
        QPointer<ScriptEngine> engine = new ScriptEngine(core.get());
        QCOMPARE(engine->parent(), core.get());
        core.reset();
        QVERIFY(engine.isNull());
    }

    void messageBoxFollowsAutomaticAnswers()
    {
        ScriptEngine engine;
        // The answer is registered under the identifier that the script passes as first argument
        // to question, and it must be in place before the script asks.
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("scriptQuestion"),
                                                          QMessageBox::No);
        const QJSValue answer = engine.evaluate(QStringLiteral(
            "QMessageBox.question(\"scriptQuestion\", \"Title\", \"Go on?\", "
            "QMessageBox.Yes | QMessageBox.No) == QMessageBox.No"));
        QVERIFY2(answer.toBool(), qPrintable(answer.toString()));
    }

    void consoleOutput_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("type");

        QTest::newRow("log") << "console.log(\"from script\")" << int(QtDebugMsg);
        QTest::newRow("warn") << "console.warn(\"from script\")" << int(QtWarningMsg);
        QTest::newRow("info") << "console.info(\"from script\")" << int(QtInfoMsg);
    }

    void consoleOutput()
    {
        QFETCH(QString, call);
        QFETCH(int, type);

        ScriptEngine engine;
        // Drops what an earlier row captured; the count below expects exactly one message.
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(captureHandler);
        engine.evaluate(call);
        // The old handler goes back before any comparison, because a failing QCOMPARE returns from
        // the function at once and would leave the capturing handler installed for the tests that
        // follow.
        qInstallMessageHandler(g_previousHandler);

        QCOMPARE(g_messages.size(), 1);
        QCOMPARE(g_messages.first().category, QByteArray("js"));
        QCOMPARE(int(g_messages.first().type), type);
        QCOMPARE(g_messages.first().text, QStringLiteral("from script"));
    }

    // The injected variable must be visible to the constructor during the load and still be
    // visible to a method called later: 21 is stored in `seen`, and twice() returns 21 * 2 = 42.
    void loadConstructsTheContextObject()
    {
        QTemporaryDir dir;
        const QString path = writeScript(dir, QStringLiteral("installscript.qs"),
            "function Component() { this.seen = injected; }\n"
            "Component.prototype.twice = function() { return injected * 2; }\n");
        ScriptEngine engine;
        const QJSValue context = engine.loadInContext(QStringLiteral("Component"), path,
                                                      QStringLiteral("var injected = 21;"));
        QCOMPARE(context.property(QStringLiteral("seen")).toInt(), 21);
        QCOMPARE(engine.callScriptMethod(context, QStringLiteral("twice")).toInt(), 42);

        const QString uuid = context.property(QStringLiteral("Uuid")).toString();
        // The braced form of a UUID: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(uuid.size(), 38);
        QVERIFY(!QUuid::fromString(uuid).isNull());
        // The same file and context name loaded again must give a new Uuid, so it identifies the
        // loaded object and not the script.
        const QJSValue second = engine.loadInContext(QStringLiteral("Component"), path,
                                                     QStringLiteral("var injected = 1;"));
        QVERIFY(second.property(QStringLiteral("Uuid")).toString() != uuid);
    }

    // Files that carry the same text share one compilation, yet every load
    // gets a fresh scope and its own argument, and a failure names its file
    // and line, whichever file the text was compiled for.
    void sharedTextLoadsApart_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("detail");

        QTest::newRow("plain value") << "bad" << "refused bad on line number: 2";
        QTest::newRow("error object") << "worse" << "Error: worse on line number: 4";
        QTest::newRow("error in constructor") << "worst"
            << "ReferenceError: undefinedCall is not defined on line number: 5";
    }

    void sharedTextLoadsApart()
    {
        QFETCH(QString, argument);
        QFETCH(QString, detail);

        const QByteArray text = "var loads = 0; ++loads; if (given == \"bad\")\n"
                                "    throw \"refused \" + given;\n"
                                "if (given == \"worse\")\n"
                                "    throw new Error(\"worse\");\n"
                                "function Component() { if (given == \"worst\") undefinedCall();\n"
                                "    this.given = given; this.loads = loads; }\n";
        // Two directories with the same file name inside, so only the directory part of the path
        // tells which file a message is about.
        QTemporaryDir first;
        QTemporaryDir second;
        const QString firstPath = writeScript(first, QStringLiteral("installscript.qs"), text);
        const QString secondPath = writeScript(second, QStringLiteral("installscript.qs"), text);
        // The value travels through arguments[0] and is not written into the injection, so the
        // injected code is identical for all loads and only the argument differs.
        const QString injection = QStringLiteral("var given = arguments[0];");

        ScriptEngine engine;
        const QJSValue a = engine.loadInContext(QStringLiteral("Component"), firstPath, injection,
                                                QStringLiteral("a"));
        const QJSValue b = engine.loadInContext(QStringLiteral("Component"), secondPath, injection,
                                                QStringLiteral("b"));
        QCOMPARE(a.property(QStringLiteral("given")).toString(), QStringLiteral("a"));
        QCOMPARE(b.property(QStringLiteral("given")).toString(), QStringLiteral("b"));
        QCOMPARE(a.property(QStringLiteral("loads")).toInt(), 1);
        QCOMPARE(b.property(QStringLiteral("loads")).toInt(), 1);
        // `given` is declared by the injection, so it must stay local to the load and not turn
        // into a global.
        QCOMPARE(engine.evaluate(QStringLiteral("typeof given")).toString(),
                 QStringLiteral("undefined"));
        try {
            // Fails through the second file although the same text was loaded from the first one
            // before, so the message has to take its path from this call.
            engine.loadInContext(QStringLiteral("Component"), secondPath, injection, argument);
            // QFAIL records the failure and returns from the test; it does not throw, so the catch
            // block below cannot swallow it.
            QFAIL("loading did not throw");
        } catch (const Error &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Exception while loading the component script \"%1\": %2")
                         .arg(nativePath(secondPath), detail));
        }
        // A failed load leaves the shared compilation usable.
        const QJSValue c = engine.loadInContext(QStringLiteral("Component"), firstPath, injection,
                                                QStringLiteral("c"));
        QCOMPARE(c.property(QStringLiteral("given")).toString(), QStringLiteral("c"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("injection");
        QTest::addColumn<QString>("detail");

        QTest::newRow("error object, file line kept")
            << QByteArray("function Component() {}\n\nthrow new Error(\"broken\");\n") << ""
            << "Error: broken on line number: 3";
        // The injection shares the file's first line, so file lines stay.
        QTest::newRow("injection keeps lines")
            << QByteArray("function Component() {}\n\nthrow new Error(\"broken\");\n")
            << "var component = {};" << "Error: broken on line number: 3";
        QTest::newRow("error in constructor")
            << QByteArray("function Component() {\n    undefinedCall();\n}\n") << ""
            << "ReferenceError: undefinedCall is not defined on line number: 2";
        QTest::newRow("no constructor")
            << QByteArray("var nothing = 1;") << ""
            << "Missing Component constructor. Please check your script. on line number: 2";
        // The tail starts with a line feed of its own.
        QTest::newRow("no constructor, file ends in a line feed")
            << QByteArray("var nothing = 1;\n") << ""
            << "Missing Component constructor. Please check your script. on line number: 3";
        // The script defines Component but Controller is asked for. The message says Component all
        // the same: its wording does not follow the requested name.
        QTest::newRow("other context") << QByteArray("function Component() {}") << "context"
            << "Missing Component constructor. Please check your script. on line number: 2";
        // A thrown string or number carries no line of its own, unlike an Error object, yet the
        // message must still name the line of the throw: 2 here, and 3 for the one inside the
        // constructor below.
        QTest::newRow("plain value thrown")
            << QByteArray("function Component() {}\nthrow \"no luck\";\n") << ""
            << "no luck on line number: 2";
        QTest::newRow("plain value thrown in the constructor")
            << QByteArray("function Component() {\n    if (true)\n        throw 42;\n}\n") << ""
            << "42 on line number: 3";
        // An empty thrown value is replaced by a fixed text, and no line number is added to it.
        QTest::newRow("empty text") << QByteArray("throw \"\";\n") << "" << "Unknown error.";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, injection);
        QFETCH(QString, detail);

        QTemporaryDir dir;
        const QString path = writeScript(dir, QStringLiteral("broken.qs"), content);
        ScriptEngine engine;
        // "context" names a constructor the script does not define.
        const QString context = injection == QLatin1String("context") ? QStringLiteral("Controller")
                                                                     : QStringLiteral("Component");
        // The script runs once, however it fails: what it did before the
        // throw (setting values, writing files) happens once.
        engine.evaluate(QStringLiteral("var scriptRuns = 0;"));
        // The counter is added on the same line, without a line feed, so the expected line numbers
        // stay valid. `scriptRuns` is a global created beforehand and not redeclared here, so the
        // increment is still readable after the load has failed.
        const QString counted = (injection == QLatin1String("context") ? QString() : injection)
            + QLatin1String(" ++scriptRuns;");
        try {
            engine.loadInContext(context, path, counted);
            QFAIL("loading did not throw");
        } catch (const Error &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Exception while loading the component script \"%1\": %2")
                         .arg(nativePath(path), detail));
        }
        // Running the script a second time, for example to find the line of a thrown plain value,
        // would leave 2 here.
        QCOMPARE(engine.evaluate(QStringLiteral("scriptRuns")).toInt(), 1);
    }

    void loadMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.qs"));
        ScriptEngine engine;
        try {
            engine.loadInContext(QStringLiteral("Component"), path);
            QFAIL("loading did not throw");
        } catch (const Error &error) {
            // For a file that cannot be opened the message repeats the path as it was passed in,
            // not in the native form that script failures use.
            QCOMPARE(error.message(), QStringLiteral("Cannot open script file at %1: %2")
                                          .arg(path, QStringLiteral("No such file or directory")));
        }
    }

    // Callers can tell a method that is absent from one that returns nothing: the first gives
    // undefined, the second null. A property that is not a function, like the number in `plain`,
    // counts as absent.
    void callResults_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing") << "notThere" << "undefined";
        QTest::newRow("returns nothing") << "nothing" << "null";
        QTest::newRow("returns a value") << "value" << "7";
        QTest::newRow("not a function") << "plain" << "undefined";
        // Called as a plain function: the script object is not `this`.
        QTest::newRow("no this") << "whoAmI" << "false";
    }

    void callResults()
    {
        QFETCH(QString, method);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        const QString path = writeScript(dir, QStringLiteral("s.qs"),
            "function Component() { this.plain = 3; }\n"
            "Component.prototype.nothing = function() {}\n"
            "Component.prototype.value = function() { return 7; }\n"
            "Component.prototype.whoAmI = function() { return this instanceof Component; }\n");
        ScriptEngine engine;
        const QJSValue context = engine.loadInContext(QStringLiteral("Component"), path);
        const QJSValue result = engine.callScriptMethod(context, method);
        const QString text = result.isUndefined() ? QStringLiteral("undefined")
            : result.isNull()                     ? QStringLiteral("null")
                                                  : result.toString();
        QCOMPARE(text, expected);
    }

    // While a method runs, a nested call is refused with undefined if the running name equals or
    // starts with the requested one. With createOperations running, "create" is refused; with
    // "create" running, "createOperations" goes through.
    void reentryGuard_data()
    {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("innerResult");

        QTest::newRow("itself") << "createOperations" << "createOperations" << "undefined";
        QTest::newRow("prefix of the running one") << "createOperations" << "create"
                                                   << "undefined";
        QTest::newRow("longer name") << "create" << "createOperations" << "inner ran";
        QTest::newRow("other method") << "createOperations" << "other" << "other ran";
    }

    void reentryGuard()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QString, innerResult);

        QTemporaryDir dir;
        // The condition defines the inner method only when it is neither the outer one, which it
        // would overwrite, nor `other`, which already exists. In the prefix row `create` is
        // therefore really there, so an undefined result comes from the guard and not from a
        // missing method.
        const QString path = writeScript(dir, QStringLiteral("s.qs"), QStringLiteral(
            "function Component() {}\n"
            "Component.prototype.%1 = function() { return probe.callBack(\"%2\"); }\n"
            "Component.prototype.other = function() { return \"other ran\"; }\n"
            "if (\"%1\" != \"%2\" && \"%2\" != \"other\")\n"
            "    Component.prototype.%2 = function() { return \"inner ran\"; }\n")
            .arg(outer, inner).toUtf8());
        ScriptEngine engine;
        Probe probe(&engine);
        // The probe must be published before the outer method runs, since that method looks up
        // `probe` by name.
        engine.addToGlobalObject(&probe);
        probe.context = engine.loadInContext(QStringLiteral("Component"), path);

        QCOMPARE(engine.callScriptMethod(probe.context, outer).toString(), innerResult);
        // The guard is released afterwards: the inner method runs on its own.
        if (inner != outer)
            QVERIFY(!engine.callScriptMethod(probe.context, inner).isUndefined());
    }

    // The names are picked for the prefix rule: "foo" is the start of "fooBar". If the failed
    // lookup of fooBar left its name in the guard, the call to foo would be refused and give
    // undefined in place of 1.
    void missingMethodReleasesTheGuard()
    {
        QTemporaryDir dir;
        const QString path = writeScript(dir, QStringLiteral("s.qs"),
            "function Component() {}\n"
            "Component.prototype.foo = function() { return 1; }\n");
        ScriptEngine engine;
        const QJSValue context = engine.loadInContext(QStringLiteral("Component"), path);
        QVERIFY(engine.callScriptMethod(context, QStringLiteral("fooBar")).isUndefined());
        QCOMPARE(engine.callScriptMethod(context, QStringLiteral("foo")).toInt(), 1);
    }

    void callFailures_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");

        QTest::newRow("error object") << "throw new Error(\"bad\");" << "Error: bad";
        QTest::newRow("plain value") << "throw \"plain\";" << "plain";
        QTest::newRow("empty value") << "throw \"\";" << "Unknown error.";
        // An error object that is returned, not thrown, counts as a failure too. In none of these
        // rows does the message carry a line number, unlike those of failed loads.
        QTest::newRow("error returned") << "return new TypeError(\"given back\");"
                                        << "TypeError: given back";
    }

    void callFailures()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);

        QTemporaryDir dir;
        const QString path = writeScript(dir, QStringLiteral("s.qs"),
            QStringLiteral("function Component() {}\n"
                           "Component.prototype.fail = function() { %1 }\n").arg(body).toUtf8());
        auto core = ComponentFixture::makeCore();
        // The failure message quotes the cache path from the core's settings, so a known path is
        // set before the failing call.
        core->settings().setLocalCachePath(dir.filePath(QStringLiteral("cache")));
        ScriptEngine engine(core.get());
        const QJSValue context = engine.loadInContext(QStringLiteral("Component"), path);

        // The space before the line feed is part of the message. Both values are filled in by one
        // arg call, so a percent sign in the text could not be taken for the second placeholder.
        const QString expected = QStringLiteral("%1 \nThis may be solved by restarting the "
                                                "application after clearing the cache from: \"%2\"")
                                     .arg(text, dir.filePath(QStringLiteral("cache")));
        // Twice: a failed call leaves the guard as it was, so it is not refused.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                engine.callScriptMethod(context, QStringLiteral("fail"));
                QFAIL("the call did not throw");
            } catch (const Error &error) {
                QCOMPARE(error.message(), expected);
            }
        }
    }

    void wrappedObjectTree_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");

        QTest::newRow("named child") << "page.child.objectName" << "child";
        QTest::newRow("named grandchild") << "page.child.grandchild.objectName" << "grandchild";
        QTest::newRow("child's helpers") << "typeof page.child.findChild" << "function";
        // Named children can be reached as properties step by step, but an unnamed child breaks
        // that path: `hidden` is not lifted up to the page. The helper functions search the whole
        // subtree and do find it.
        QTest::newRow("below unnamed child") << "typeof page.hidden" << "undefined";
        QTest::newRow("found below unnamed child")
            << "page.findChild(\"hidden\").objectName" << "hidden";
        QTest::newRow("not found") << "page.findChild(\"nowhere\")" << "null";
        // The page has both a Qt property and a child called "enabled". The property wins, so the
        // name reads as a boolean, and the child can be reached only through findChild.
        QTest::newRow("property not replaced") << "typeof page.enabled" << "boolean";
        QTest::newRow("property kept") << "page.enabled" << "false";
        QTest::newRow("child named like a property")
            << "page.findChild(\"enabled\").objectName" << "enabled";
        // The twins are plain QObjects below two different parents, one of them unnamed, so the
        // search has to go deeper than direct children and must not be limited to widgets.
        QTest::newRow("all of a name") << "page.findChildren(\"twin\").length" << "2";
        QTest::newRow("gui finds too") << "gui.findChild(page, \"grandchild\").objectName"
                                       << "grandchild";
    }

    void wrappedObjectTree()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);

        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        // Differs from the default of true, so a result of false shows that the script reads the
        // widget's real property.
        page.setEnabled(false);
        auto *child = new QWidget(&page);
        child->setObjectName(QStringLiteral("child"));
        (new QWidget(child))->setObjectName(QStringLiteral("grandchild"));
        auto *unnamed = new QWidget(&page);
        (new QWidget(unnamed))->setObjectName(QStringLiteral("hidden"));
        (new QObject(unnamed))->setObjectName(QStringLiteral("twin"));
        (new QObject(child))->setObjectName(QStringLiteral("twin"));
        (new QWidget(&page))->setObjectName(QStringLiteral("enabled"));

        ScriptEngine engine;
        engine.addToGlobalObject(&page);
        const QJSValue result = engine.evaluate(expression);
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), expected);
        // Publishing children must not write to the widget. Assigning the child "enabled" to the
        // property of that name would put an object, which converts to true, into it and enable
        // the page.
        QVERIFY(!page.isEnabled());
    }

    void globalObjectChanges()
    {
        ScriptEngine engine;
        QObject unnamed;
        // Listing the global names before and after shows that an unnamed object and a null
        // pointer are ignored and leave no entry behind, not even one with an empty name.
        const QString before = engine.evaluate(QStringLiteral("Object.keys(this).join()")).toString();
        engine.addToGlobalObject(&unnamed);
        engine.addToGlobalObject(nullptr);
        QCOMPARE(engine.evaluate(QStringLiteral("Object.keys(this).join()")).toString(), before);

        QObject named;
        named.setObjectName(QStringLiteral("customPage"));
        engine.addToGlobalObject(&named);
        QCOMPARE(engine.evaluate(QStringLiteral("customPage.objectName")).toString(),
                 QStringLiteral("customPage"));
        engine.removeFromGlobalObject(&named);
        engine.removeFromGlobalObject(nullptr);
        // typeof is used because evaluating a removed name directly would give a ReferenceError.
        QCOMPARE(engine.evaluate(QStringLiteral("typeof customPage")).toString(),
                 QStringLiteral("undefined"));
    }
};

// Provides the main function and the application object; the wrapped tree test creates QWidgets,
// which need a QApplication. The .moc include below is required because classes with Q_OBJECT are
// defined in this source file.
QTEST_MAIN(tst_ScriptEngine)

#include "tst_scriptengine.moc"
