/*
 * Runs component scripts in one QJSEngine and offers them the program's objects as globals, which
 * the constructor sets up. loadInContext wraps a script file in a function, compiles each distinct
 * text once, runs it and returns the object it constructs; callScriptMethod later calls methods of
 * that object by name. Both turn a script's failure into an Error. A unique id stored on each
 * loaded object leads to its list of running methods, which keeps a method from directly entering
 * itself again.
 */
#include "scriptengine.h"

#include "abstractcomponentcore.h"
#include "errors.h"
#include "guiproxy.h"
#include "messageboxhandler.h"
#include "qdesktopservicesproxy.h"
#include "qfiledialogproxy.h"
#include "settings.h"
#include "systeminfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>
#include <QtQml/QJSManagedValue>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWizard>

namespace Tavlo {

namespace {

// The property under which loadInContext stores a context's id and callScriptMethod reads it back.
const QString scUuid = QStringLiteral("Uuid");

// Closes the function that wraps a script file: it constructs the object
// named by the context. Kept on one line so that file lines stay program lines.
const QString scWrapperTail = QStringLiteral(
    "\n"
    "    if (typeof %1 != \"undefined\")"
    "        return new %1;"
    "    else"
    "        throw \"Missing Component constructor. Please check your script.\";"
    "})");

// Where the compiled script files live for the evaluation that runs one;
// hidden from enumeration of the global object.
const QString scFactories = QStringLiteral("__tavloScriptFactories");

// The line of the innermost frame of an evaluation's stack trace, whose
// entries read "function:line:column:file".
QString firstFrameLine(const QStringList &stackTrace)
{
    if (stackTrace.isEmpty())
        return QString();
    const QStringList parts = stackTrace.first().split(QLatin1Char(':'));
    return parts.size() > 1 ? parts.at(1) : QString();
}

} // namespace

ScriptEngine::ScriptEngine(AbstractComponentCore *core)
    : QObject(core)
    , m_guiProxy(new GuiProxy(this, this))
    , m_core(core)
{
    m_engine.installExtensions(QJSEngine::TranslationExtension | QJSEngine::ConsoleExtension);

    QJSValue global = m_engine.globalObject();
    // The proxy gets the core as a plain pointer, not as its parent. An object without a parent
    // passes to the engine here, which deletes it; the same holds for SystemInfo below.
    global.setProperty(QLatin1String("QFileDialog"),
                       m_engine.newQObject(new QFileDialogProxy(core)));
    global.setProperty(QLatin1String("systemInfo"), m_engine.newQObject(new SystemInfo));
    global.setProperty(QLatin1String("Tavlo"), generateTavloObject());
    global.setProperty(QLatin1String("buttons"), generateWizardButtonsObject());
    global.setProperty(QLatin1String("QMessageBox"), generateMessageBoxObject());
    global.setProperty(QLatin1String("QDesktopServices"), generateDesktopServicesObject());

    if (core) {
        // The wizard that exists now is bound by hand; later changes arrive through the signal
        // connected below.
        setGuiQObject(core->guiObject());
        // Without this the engine could take over a core that has no parent and delete it during
        // garbage collection.
        QJSEngine::setObjectOwnership(core, QJSEngine::CppOwnership);
        global.setProperty(QLatin1String("installer"), m_engine.newQObject(core));
        connect(core, &AbstractComponentCore::guiObjectChanged, this, &ScriptEngine::setGuiQObject);
    } else {
        global.setProperty(QLatin1String("installer"), m_engine.newQObject(new QObject));
    }
    global.setProperty(QLatin1String("gui"), m_engine.newQObject(m_guiProxy));

    qRegisterMetaType<QWidget *>("QWidget*");
}

ScriptEngine::~ScriptEngine() = default;

QJSValue ScriptEngine::newQObject(QObject *object, bool createProxy)
{
    // A null object does not give a QObject wrapper, so it leaves at the next check, before
    // anything below uses the pointer.
    QJSValue jsValue = m_engine.newQObject(object);
    if (!jsValue.isQObject())
        return jsValue;

    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    if (!createProxy)
        return jsValue;

    // The function looks up `gui` when it is called, not when it is made, and passes the wrapper
    // it was called on as the parent. QObject's own findChild is a C++ template that scripts
    // cannot call.
    jsValue.setProperty(QLatin1String("findChild"),
        m_engine.evaluate(QLatin1String(
            "(function() { return gui.findChild(this, arguments[0]); })")));
    jsValue.setProperty(QLatin1String("findChildren"),
        m_engine.evaluate(QLatin1String(
            "(function() { return gui.findChildren(this, arguments[0]); })")));

    const QObjectList children = object->children();
    for (QObject *child : children) {
        const QString name = child->objectName();
        // An unnamed child is skipped together with everything below it, as there is no name to
        // set it under.
        if (name.isEmpty())
            continue;
        // A child never hides a property of its parent; findChild still
        // reaches it.
        if (object->metaObject()->indexOfProperty(name.toUtf8().constData()) < 0)
            jsValue.setProperty(name, m_engine.newQObject(child));
        // The result is not needed: the engine keeps one wrapper per object, so the functions and
        // grandchildren added here also show on the property set above. The call is made even when
        // the name was taken by a property.
        newQObject(child, true);
    }
    return jsValue;
}

QJSValue ScriptEngine::newArray(uint length)
{
    return m_engine.newArray(length);
}

QJSValue ScriptEngine::evaluate(const QString &program, const QString &fileName, int lineNumber)
{
    return m_engine.evaluate(program, fileName, lineNumber);
}

void ScriptEngine::addToGlobalObject(QObject *object)
{
    if (!object || object->objectName().isEmpty())
        return;
    // The object name becomes the global's name, so a second object of the same name replaces the
    // first.
    m_engine.globalObject().setProperty(object->objectName(), newQObject(object, true));
}

void ScriptEngine::removeFromGlobalObject(QObject *object)
{
    if (!object)
        return;
    // The object must still have the name it was added under; after a renaming the old global
    // would stay.
    m_engine.globalObject().deleteProperty(object->objectName());
}

QJSValue ScriptEngine::loadInContext(const QString &context, const QString &fileName,
                                     const QString &scriptInjection, const QString &argument)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(tr("Cannot open script file at %1: %2")
                        .arg(fileName, file.errorString()));
    }
    const QString content = QString::fromUtf8(file.readAll());
    // No line break follows the opening brace, so the script keeps its own line numbers as long as
    // the injected text has no line break. The tail does start with one, otherwise a `//` comment
    // on the script's last line would swallow the closing code. The script can read `argument` as
    // arguments[0].
    const QString program = QLatin1String("(function() {") + scriptInjection + content
        + QString(scWrapperTail).replace(QLatin1String("%1"), context);

    // Scripts are compiled once per distinct text: a repository ships the
    // same script with many components. Each load calls the compiled
    // function; the message of a failure names this file.
    QStringList stackTrace;
    QJSValue scriptContext;
    bool thrown = false;
    QString thrownLine;
    // The key is the whole program, context and injected text included: one script loaded for two
    // contexts is compiled twice.
    int index = m_factoryIndex.value(program, -1);
    if (index < 0) {
        // This only compiles: the program is a function expression, so its value is the function
        // and no script code runs yet.
        const QJSValue factory = m_engine.evaluate(program, fileName, 1, &stackTrace);
        if (factory.isCallable()) {
            if (m_factories.isUndefined()) {
                m_factories = m_engine.newObject();
                m_factories.setProperty(QStringLiteral("list"), m_engine.newArray());
                // A property defined with nothing but a value can be neither overwritten nor
                // deleted by a script. The function is called on the global object so that `this`
                // is that object.
                m_engine.evaluate(QStringLiteral("(function(holder) { Object.defineProperty(this, \"%1\","
                                                 " { value: holder }); })").arg(scFactories))
                    .callWithInstance(m_engine.globalObject(), { m_factories });
            }
            // One index serves the script-side list, m_factoryList and m_throwingFactories, so
            // entries are only added at the end, to all of them together.
            index = int(m_factoryList.size());
            m_factories.property(QStringLiteral("list")).setProperty(quint32(index), factory);
            m_factoryList.append(factory);
            m_factoryIndex.insert(program, index);
            // The wrapper's tail is left out of the search because it contains a `throw` itself
            // and would match for every script. The word in a comment or string matches too, which
            // only means the slower way of calling.
            if (scriptInjection.contains(QLatin1String("throw")) || content.contains(QLatin1String("throw")))
                m_throwingFactories.insert(index);
        } else {
            // A syntax error ends here: the value is the error object, and index stays -1, so
            // neither call below is made. The text is not remembered and is compiled again at the
            // next load.
            scriptContext = factory;
            thrown = !stackTrace.isEmpty();
            thrownLine = firstFrameLine(stackTrace);
        }
    }
    if (index >= 0 && m_throwingFactories.contains(index)) {
        // An error object knows its line; a thrown plain value does not, and
        // only an evaluation's stack trace tells where it was thrown: a script
        // that may throw one is called by a small program of its own. It
        // runs once either way.
        m_factories.setProperty(QStringLiteral("index"), index);
        // Index and argument are both read before the function starts, so a load nested inside the
        // script may overwrite them.
        m_factories.setProperty(QStringLiteral("argument"), argument);
        static const QString load = QStringLiteral("%1.list[%1.index](%1.argument)").arg(scFactories);
        scriptContext = m_engine.evaluate(load, fileName, 1, &stackTrace);
        thrown = !stackTrace.isEmpty();
        thrownLine = firstFrameLine(stackTrace);
    } else if (index >= 0) {
        // Called directly, which is cheaper. Without a throw of its own a
        // script fails with an error object, or with the plain text the
        // wrapper throws on its last line.
        scriptContext = call(m_factoryList.at(index), { QJSValue(argument) }, &thrown);
        if (thrown)
            thrownLine = QString::number(scriptInjection.count(u'\n') + content.count(u'\n') + 2);
    }
    // The id keys this object's entry in m_callstack. On a thrown plain value, such as a string,
    // setting a property has no effect.
    scriptContext.setProperty(scUuid, QUuid::createUuid().toString());

    // A thrown plain value (the wrapper's own "Missing ... constructor" text)
    // is no error object.
    if (scriptContext.isError() || thrown) {
        const QString text = scriptContext.toString();
        QString detail;
        if (text.isEmpty()) {
            detail = tr("Unknown error.");
        } else {
            // An error object's own line wins; thrownLine only stands in when there is none.
            const QJSValue lineNumber = scriptContext.property(QLatin1String("lineNumber"));
            detail = text + QLatin1Char(' ') + tr("on line number: ")
                + (lineNumber.isNumber() ? lineNumber.toString() : thrownLine);
        }
        throw Error(tr("Exception while loading the component script \"%1\": %2")
                        .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                             detail));
    }
    return scriptContext;
}

QJSValue ScriptEngine::call(const QJSValue &function, const QList<QJSValue> &arguments, bool *thrown)
{
    // Called through a managed value so that a thrown plain value is seen as
    // thrown, not taken for the result.
    QJSManagedValue managed(function, &m_engine);
    QJSValue result = managed.call(arguments);
    *thrown = m_engine.hasError();
    // catchError also clears the pending exception; left in place, it would make the next call
    // look as if it had thrown. An error object that a function returns, without throwing it,
    // comes back with *thrown false, so callers that care test isError() too.
    return *thrown ? m_engine.catchError() : result;
}

QJSValue ScriptEngine::callScriptMethod(const QJSValue &scriptContext, const QString &methodName,
                                        const QList<QJSValue> &arguments)
{
    const QString key = scriptContext.property(scUuid).toString();
    const QStringList previous = m_callstack.value(key);
    // A method that leads back to itself through C++ code gets undefined here, where it would
    // otherwise recurse without end. Only the innermost entry is compared: with A and B running,
    // in that order, a new call of A goes ahead.
    if (!previous.isEmpty() && previous.last().startsWith(methodName))
        return QJSValue();

    QStringList stack = previous;
    stack.append(methodName);
    m_callstack.insert(key, stack);

    const QJSValue method = scriptContext.property(methodName);
    if (!method.isCallable()) {
        // Each way out puts the list back as it was before the call. A name left behind would make
        // the next call of the method look like a nested one and be skipped.
        m_callstack.insert(key, previous);
        return QJSValue();
    }

    bool thrown = false;
    QJSValue result = call(method, arguments, &thrown);

    // A returned error object counts as a failure just like a thrown value.
    if (thrown || result.isError()) {
        m_callstack.insert(key, previous);
        const QString text = result.toString();
        throw Error(QStringLiteral("%1 \n%2 \"%3\"")
                        .arg(text.isEmpty() ? QStringLiteral("Unknown error.") : text,
                             tr("This may be solved by restarting the application after "
                                "clearing the cache from:"),
                             m_core ? m_core->settings().localCachePath() : QString()));
    }

    stack.removeLast();
    m_callstack.insert(key, stack);
    // Undefined is kept for "not run", either because the method is missing or because it is
    // already running; a method that ran and returned nothing gives null, so the caller can tell
    // the two apart.
    return result.isUndefined() ? QJSValue(QJSValue::NullValue) : result;
}

void ScriptEngine::setGuiQObject(QObject *guiQObject)
{
    // Only the wizard drives `gui`; any other object unbinds it.
    m_guiProxy->setPackageManagerGui(
        guiQObject && guiQObject->inherits("Tavlo::PackageManagerGui") ? guiQObject : nullptr);
}

QJSValue ScriptEngine::constantObject(
    std::initializer_list<std::pair<const char *, int>> constants)
{
    // The array serves as a plain object: names are not indices, so its length stays 0.
    QJSValue object = m_engine.newArray(0);
    for (const auto &constant : constants)
        object.setProperty(QLatin1String(constant.first), constant.second);
    return object;
}

QJSValue ScriptEngine::generateTavloObject()
{
    return constantObject({
        { "Introduction", AbstractComponentCore::Introduction },
        { "LicenseCheck", AbstractComponentCore::LicenseCheck },
        { "TargetDirectory", AbstractComponentCore::TargetDirectory },
        { "ComponentSelection", AbstractComponentCore::ComponentSelection },
        { "StartMenuSelection", AbstractComponentCore::StartMenuSelection },
        { "ReadyForInstallation", AbstractComponentCore::ReadyForInstallation },
        { "PerformInstallation", AbstractComponentCore::PerformInstallation },
        { "InstallationFinished", AbstractComponentCore::InstallationFinished },
        { "End", AbstractComponentCore::End },
        // Scripts see the first six states only.
        { "Success", AbstractComponentCore::Success },
        { "Failure", AbstractComponentCore::Failure },
        { "Running", AbstractComponentCore::Running },
        { "Canceled", AbstractComponentCore::Canceled },
        { "Unfinished", AbstractComponentCore::Unfinished },
        { "ForceUpdate", AbstractComponentCore::ForceUpdate },
    });
}

QJSValue ScriptEngine::generateWizardButtonsObject()
{
    return constantObject({
        { "BackButton", QWizard::BackButton },
        { "NextButton", QWizard::NextButton },
        { "CommitButton", QWizard::CommitButton },
        { "FinishButton", QWizard::FinishButton },
        { "CancelButton", QWizard::CancelButton },
        { "HelpButton", QWizard::HelpButton },
        { "CustomButton1", QWizard::CustomButton1 },
        { "CustomButton2", QWizard::CustomButton2 },
        { "CustomButton3", QWizard::CustomButton3 },
    });
}

QJSValue ScriptEngine::generateMessageBoxObject()
{
    QJSValue messageBox = m_engine.newQObject(MessageBoxHandler::instance());

    QJSValue buttons = m_engine.newArray(0);
    // Set by hand because its value, 0, lies below Ok and the loop skips it.
    buttons.setProperty(QLatin1String("NoButton"), QMessageBox::NoButton);
    const QMetaObject &metaObject = QMessageBox::staticMetaObject;
    const QMetaEnum standardButtons =
        metaObject.enumerator(metaObject.indexOfEnumerator("StandardButtons"));
    for (int i = 0; i < standardButtons.keyCount(); ++i) {
        const int value = standardButtons.value(i);
        if (value < int(QMessageBox::Ok))
            continue;
        buttons.setProperty(QLatin1String(standardButtons.key(i)), value);
        // The keys after it are aliases of buttons already set.
        if (value == QMessageBox::RestoreDefaults)
            break;
    }
    // As the prototype, the constants are found on the same name as the handler's methods: a
    // script can write QMessageBox.Ok beside a call to a method of QMessageBox.
    messageBox.setPrototype(buttons);
    return messageBox;
}

QJSValue ScriptEngine::generateDesktopServicesObject()
{
    const QJSValue locations = constantObject({
        { "DesktopLocation", QStandardPaths::DesktopLocation },
        { "DocumentsLocation", QStandardPaths::DocumentsLocation },
        { "FontsLocation", QStandardPaths::FontsLocation },
        { "ApplicationsLocation", QStandardPaths::ApplicationsLocation },
        { "MusicLocation", QStandardPaths::MusicLocation },
        { "MoviesLocation", QStandardPaths::MoviesLocation },
        { "PicturesLocation", QStandardPaths::PicturesLocation },
        { "TempLocation", QStandardPaths::TempLocation },
        { "HomeLocation", QStandardPaths::HomeLocation },
        { "AppLocalDataLocation", QStandardPaths::AppLocalDataLocation },
        { "CacheLocation", QStandardPaths::CacheLocation },
        { "GenericCacheLocation", QStandardPaths::GenericCacheLocation },
        { "GenericDataLocation", QStandardPaths::GenericDataLocation },
        { "RuntimeLocation", QStandardPaths::RuntimeLocation },
        { "ConfigLocation", QStandardPaths::ConfigLocation },
        { "DownloadLocation", QStandardPaths::DownloadLocation },
        { "GenericConfigLocation", QStandardPaths::GenericConfigLocation },
        { "AppDataLocation", QStandardPaths::AppDataLocation },
        { "AppConfigLocation", QStandardPaths::AppConfigLocation },
        { "PublicShareLocation", QStandardPaths::PublicShareLocation },
        { "TemplatesLocation", QStandardPaths::TemplatesLocation },
    });

    // Without a parent, the proxy belongs to the engine, which is a member of this object, so the
    // pointer passed here stays valid while scripts can use the proxy.
    QJSValue desktopServices = m_engine.newQObject(new QDesktopServicesProxy(this));
    // Lets a script write QDesktopServices.storageLocation(QDesktopServices.HomeLocation), with
    // the method from the proxy and the number from the prototype.
    desktopServices.setPrototype(locations);
    return desktopServices;
}

} // namespace Tavlo
