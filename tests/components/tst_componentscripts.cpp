/*
 * Runs component install scripts inside a package manager core and checks what they return, which
 * values they leave in the core and which operations they add. Most tests put a package record and
 * its script text into a metadata repository, get a component from scriptedComponent, load the
 * script with loadComponentScript and only then call into it. The two name tests skip the record
 * and evaluate a script file from a temporary directory. Results come back either as the script
 * value that text() turns into a string or through installer.setValue, which the test reads with
 * core->value.
 */
#include "componentfixture.h"

#include "component.h"
#include "errors.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "settings.h"
#include "updateoperation.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

using namespace Tavlo;
using namespace ComponentFixture;
using LumoUpdater::UpdateOperation;

namespace {

// Filled by collect() while that is installed. It has to be a file-level variable because a Qt
// message handler is a plain function pointer and gets no context of the test's own.
QStringList g_messages;
// The handler that was active before collect(), kept so that defaultFromScript() can put it back
// and the test library sees messages again.
QtMessageHandler g_previous = nullptr;

// Keeps the text and passes nothing on, so messages logged while it is installed do not reach the
// previous handler.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages.append(text);
}

// A component of the core, read from a package record in the repository,
// whose install script (and post-load script, when given) lies beside it.
Component *scriptedComponent(PackageManagerCore *core, MetadataRepository &repository,
                             const QString &name, const QByteArray &script,
                             const QByteArray &postLoadScript = QByteArray(),
                             const QString &more = QString())
{
    // The extra elements go into the same record as the script, so a test can add Default or
    // Operations without building a record itself.
    QString record = more + QStringLiteral("<Script>installscript.qs</Script>");
    repository.addFile(name + QLatin1String("/installscript.qs"), script);
    // isNull() and not isEmpty(): a default-constructed array means no post-load script, while an
    // empty but non-null one still registers an empty script file.
    if (!postLoadScript.isNull()) {
        record += QStringLiteral("<Script postLoad=\"true\">postload.qs</Script>");
        repository.addFile(name + QLatin1String("/postload.qs"), postLoadScript);
    }
    const auto updates = repository.updates({ package(name, record) });
    // Guards the front() call below, which must not be made on an empty list.
    if (updates.empty())
        return nullptr;
    auto *component = new Component(core);
    // The data is loaded before the component is appended, so the core receives a root component
    // that already carries its name and scripts.
    component->loadDataFromPackage(updates.front());
    core->appendRootComponent(component);
    return component;
}

// Spells out undefined and null, so a method that returns nothing compares as "undefined" and
// cannot be taken for one that returns an empty string.
QString text(const QJSValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isNull())
        return QStringLiteral("null");
    return value.toString();
}

// Gives one text per operation in list order, so comparing the lists also checks the order. A Copy
// operation with the arguments a, b and c becomes "Copy a,b,c".
QStringList operationNames(const QList<UpdateOperation *> &operations)
{
    QStringList names;
    for (const UpdateOperation *operation : operations)
        names.append(operation->name() + QLatin1Char(' ')
                     + operation->arguments().join(QLatin1Char(',')));
    return names;
}

// A script whose "seen" answers the name its component was loaded with.
bool writeNameScript(const QString &path)
{
    QFile file(path);
    // False if the file cannot be opened or nothing is written. The local QFile closes on return,
    // which flushes the text to disk before a caller evaluates the script.
    return file.open(QIODevice::WriteOnly)
        && file.write("function Component() {}\n"
                      "Component.prototype.seen = function() { return component.name; }\n") > 0;
}

} // namespace

// Each test makes a core of its own, so values that one script sets are not there for the next
// test or data row.
class tst_ComponentScripts : public QObject
{
    Q_OBJECT

private slots:
    // The names hold characters that would end or change a string literal if a name were pasted
    // into script text without escaping.
    void injectionKeepsTheName_data()
    {
        QTest::addColumn<QString>("name");

        QTest::newRow("plain") << "sample.tools";
        QTest::newRow("quote") << "it's";
        QTest::newRow("double quote") << "say\"so\"";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("line break") << "two\nlines";
        // Pasted raw between single quotes inside a call, this name would end the literal and the
        // call, set "injected", and open a new literal so that the remaining text still parses.
        QTest::newRow("code") << "x'); installer.setValue('injected', 'yes'); ('";
    }

    void injectionKeepsTheName()
    {
        QFETCH(QString, name);

        auto core = makeCore();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("installscript.qs"));
        QVERIFY(writeNameScript(path));

        Component *component = makeComponent(core.get(), name);
        core->appendRootComponent(component);
        component->evaluateComponentScript(path);
        // Checked before the method is called, so a failed evaluation shows up as such and not as
        // a wrong name.
        QVERIFY(!component->isUnstable());
        QCOMPARE(text(component->callScriptMethod(QStringLiteral("seen"))), name);
        // The script file itself never sets this key, so its presence would mean that part of the
        // name ran as code.
        QVERIFY(!core->containsValue(QStringLiteral("injected")));
    }

    // One script text shipped with several components: each sees its own.
    void sharedScriptKeepsEachName()
    {
        auto core = makeCore();
        QTemporaryDir dir;
        QList<Component *> components;
        for (const QString &name : { QStringLiteral("sample.a"), QStringLiteral("sample.b") }) {
            const QString path = dir.filePath(name + QStringLiteral("/installscript.qs"));
            // QFile does not create directories, so the component's folder has to exist before the
            // script is written into it.
            QVERIFY(QDir().mkpath(dir.filePath(name)) && writeNameScript(path));
            Component *component = makeComponent(core.get(), name);
            core->appendRootComponent(component);
            component->evaluateComponentScript(path);
            components.append(component);
        }
        // The scripts are asked only after both are loaded. If the second load replaced a name
        // shared by both, sample.a would answer "sample.b" here; asking inside the first loop
        // would miss that.
        for (Component *component : std::as_const(components))
            QCOMPARE(text(component->callScriptMethod(QStringLiteral("seen"))), component->name());
    }

    // The script's retranslateUi adds one "x" to a core value, so the length of that value counts
    // the calls: "x" after the first load, "xx" after the second.
    void everyLoadIsAnnounced()
    {
        auto core = makeCore();
        MetadataRepository repository;
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\n"
            "Component.prototype.retranslateUi = function() {\n"
            "    installer.setValue(\"translated\", installer.value(\"translated\") + \"x\");\n"
            "}\n");
        // A spy records only what is emitted after its construction, so it has to exist before the
        // first load.
        QSignalSpy loaded(component, &Component::loaded);
        component->loadComponentScript();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(core->value(QStringLiteral("translated")), QStringLiteral("x"));
        component->loadComponentScript();
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(core->value(QStringLiteral("translated")), QStringLiteral("xx"));

        // A language change reaches the script without another load. Exactly one "x" is added
        // although the script was loaded twice, so the second load leaves no extra listener
        // behind.
        core->languageChanged();
        QCOMPARE(core->value(QStringLiteral("translated")), QStringLiteral("xxx"));
    }

    // Covers the order of lookup between the two scripts: the post-load script answers first, the
    // install script answers for what the other lacks, and a method in neither gives undefined
    // rather than an error.
    void whichScriptAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("answer");

        QTest::newRow("post-load defines it") << "createOperationsForPath" << "post-load";
        QTest::newRow("only the install script") << "retranslateUi" << "install";
        QTest::newRow("both define it") << "both" << "post-load";
        QTest::newRow("neither") << "nowhere" << "undefined";
    }

    void whichScriptAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QString, answer);

        auto core = makeCore();
        MetadataRepository repository;
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\n"
            "Component.prototype.retranslateUi = function() { return \"install\"; }\n"
            "Component.prototype.both = function() { return \"install\"; }\n",
            "function Component() {}\n"
            "Component.prototype.createOperationsForPath = function() { return \"post-load\"; }\n"
            "Component.prototype.both = function() { return \"post-load\"; }\n");
        component->loadComponentScript();
        // Loaded second and kept beside the install script. If it replaced that script, the row
        // for retranslateUi would give "undefined" and not "install".
        component->loadComponentScript(true);
        QCOMPARE(text(component->callScriptMethod(method)), answer);
    }

    // An empty callback name means there is nothing to ask and the page is valid, while a name
    // that the script does not define counts as a refusal.
    void validatePage_data()
    {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<bool>("valid");

        QTest::newRow("no validator") << "" << true;
        QTest::newRow("accepts") << "accept" << true;
        QTest::newRow("refuses") << "refuse" << false;
        QTest::newRow("missing method") << "missing" << false;
    }

    void validatePage()
    {
        QFETCH(QString, callback);
        QFETCH(bool, valid);

        auto core = makeCore();
        MetadataRepository repository;
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\n"
            "Component.prototype.accept = function() { return true; }\n"
            "Component.prototype.refuse = function() { return false; }\n");
        component->loadComponentScript();
        component->setValidatorCallbackName(callback);
        QCOMPARE(component->validatePage(), valid);
    }

    // The body becomes the inside of the script's isDefault method, and "asked" tells whether an
    // error box is expected. The result follows script truthiness: "yes" counts as true, and a
    // body without a return gives undefined and so false.
    void defaultFromScript_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("asked");

        QTest::newRow("true") << QByteArray("return true;") << true << false;
        QTest::newRow("false") << QByteArray("return false;") << false << false;
        QTest::newRow("truthy") << QByteArray("return \"yes\";") << true << false;
        QTest::newRow("nothing") << QByteArray("") << false << false;
        QTest::newRow("throws") << QByteArray("throw new Error(\"no idea\");") << false << true;
    }

    void defaultFromScript()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, isDefault);
        QFETCH(bool, asked);

        auto core = makeCore();
        MetadataRepository repository;
        // The Default element with the value "script" leaves the decision to the isDefault method.
        // The null array in between means that there is no post-load script.
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\nComponent.prototype.isDefault = function() { " + body
                + " }\n",
            QByteArray(), QStringLiteral("<Default>script</Default>"));
        component->loadComponentScript();
        // Set before isDefault() runs, so the box raised by the throwing row is answered with Ok
        // and does not wait for a user.
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("isDefaultError"),
                                                          QMessageBox::Ok);

        // The list outlives a single data row, so messages of an earlier row have to go first.
        g_messages.clear();
        g_previous = qInstallMessageHandler(collect);
        // Only this call runs with collect() installed. The result is kept and compared later
        // because a failing QCOMPARE returns at once and would leave the handler in place.
        const bool result = component->isDefault();
        qInstallMessageHandler(g_previous);

        QCOMPARE(result, isDefault);
        // The logged text begins with the box identifier, the title and the script's error. It is
        // matched as a prefix, so whatever follows does not matter.
        const QString box = QStringLiteral("isDefaultError : Cannot resolve isDefault in A : "
                                           "Error: no idea \n");
        bool boxShown = false;
        for (const QString &message : std::as_const(g_messages))
            boxShown = boxShown || message.startsWith(box);
        QCOMPARE(boxShown, asked);
    }

    void defaultWithoutScriptMethod()
    {
        auto core = makeCore();
        MetadataRepository repository;
        // The value is spelt "Script" here and "script" in defaultFromScript(). With no isDefault
        // method to call, the component is not a default one.
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\n", QByteArray(), QStringLiteral("<Default>Script</Default>"));
        component->loadComponentScript();
        QVERIFY(!component->isDefault());
    }

    // The body runs inside the script's createOperations, "operations" is the expected list in
    // order, and "results" is the body's return value converted with String().
    void scriptOperations_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("results");

        // The operation declared in the package record, which a script gets by calling
        // component.createOperations().
        const QString defaults = QStringLiteral("Mkdir @TargetDir@/share");
        QTest::newRow("defaults then one more")
            << QByteArray("component.createOperations();"
                          "return component.addOperation(\"Mkdir\", \"@TargetDir@/extra\");")
            << QStringList { defaults, "Mkdir @TargetDir@/extra" } << "true";
        QTest::newRow("defaults only")
            << QByteArray("component.createOperations();") << QStringList { defaults }
            << "undefined";
        // A script with its own createOperations that does not call component.createOperations()
        // gets none of the record's operations, so the share directory is missing from this list.
        QTest::newRow("own operations only")
            << QByteArray("return component.addElevatedOperation(\"Mkdir\", \"@TargetDir@/own\");")
            << QStringList { "Mkdir @TargetDir@/own" } << "true";
        // An array is spread into the argument list: "a" followed by ["b", "c"] gives three
        // arguments and not two.
        QTest::newRow("text and array")
            << QByteArray("return component.addOperation(\"Copy\", \"a\", [\"b\", \"c\"]);")
            << QStringList { "Copy a,b,c" } << "true";
        // A name without arguments is refused: the script gets false and the list stays empty.
        QTest::newRow("name only") << QByteArray("return component.addOperation(\"Mkdir\");")
                                   << QStringList() << "false";
        QTest::newRow("unknown operation")
            << QByteArray("return component.addOperation(\"NoSuchThing\", \"x\");")
            << QStringList() << "false";
        // Twelve arguments have to arrive complete and in order, so a fixed upper limit below that
        // would show as a shortened list.
        QTest::newRow("many arguments")
            << QByteArray("return component.addOperation(\"Copy\", \"1\", \"2\", \"3\", \"4\", "
                          "\"5\", \"6\", \"7\", \"8\", \"9\", \"10\", \"11\", \"12\");")
            << QStringList { "Copy 1,2,3,4,5,6,7,8,9,10,11,12" } << "true";
    }

    void scriptOperations()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, operations);
        QFETCH(QString, results);

        auto core = makeCore();
        MetadataRepository repository;
        // The body sits in an inner function, so a return inside it ends only that function and
        // the setValue line still runs. String() makes a missing return value readable as
        // "undefined".
        Component *component = scriptedComponent(core.get(), repository, QStringLiteral("A"),
            "function Component() {}\n"
            "Component.prototype.createOperations = function() {\n"
            "    var result = (function() { " + body + " })();\n"
            "    installer.setValue(\"result\", String(result));\n"
            "}\n",
            QByteArray(),
            QStringLiteral("<Operations><Operation name=\"Mkdir\"><Argument>@TargetDir@/share"
                           "</Argument></Operation></Operations>"));
        component->loadComponentScript();
        // The row with the unknown operation raises this box. Ignore lets the script go on, so
        // that addOperation can return false to it.
        MessageBoxHandler::instance()->setAutomaticAnswer(
            QStringLiteral("OperationDoesNotExistError"), QMessageBox::Ignore);

        // Fetched before "result" is read, because the script stores that value while its
        // operations are being created.
        const QStringList all = operationNames(component->operations(UpdateOperation::All));
        QCOMPARE(core->value(QStringLiteral("result")), results);
        // Arguments are given with the installer's values put in.
        QStringList expected = operations;
        // Changes the expected list in place. With a TargetDir of /opt/demo, "Mkdir
        // @TargetDir@/share" becomes "Mkdir /opt/demo/share".
        expected.replaceInStrings(QStringLiteral("@TargetDir@"),
                                  core->value(QStringLiteral("TargetDir")));
        QCOMPARE(all, expected);
    }
};

// The test class is declared in a source file and not in a header, so its moc output has to be
// included below for the program to link.
QTEST_MAIN(tst_ComponentScripts)

#include "tst_componentscripts.moc"
