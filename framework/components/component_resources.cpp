// The component's script objects, forms, licences and translations, all read
// from its metadata directory.
#include "component.h"

#include "abstractcomponentcore.h"
#include "component_p.h"
#include "errors.h"
#include "formloader.h"
#include "globals.h"
#include "licensereadahead.h"
#include "pathcomponent.h"
#include "scriptengine.h"
#include "settings.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtQml/QJSEngine>
#include <QtCore/QTranslator>
#include <QtUiTools/QUiLoader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Tavlo {

namespace {

QString localCachePath(const AbstractComponentCore *core)
{
    return core ? core->settings().localCachePath() : QString();
}

QString licenseFileError(const QString &fileName, const QString &reason,
                         const AbstractComponentCore *core)
{
    // Translated only for an error: the licences of every component pass here.
    return Component::tr("Cannot open the requested license file \"%1\": %2.\n\n%3 \"%4\"")
        .arg(fileName, reason,
             Component::tr("This may be solved by restarting the application after clearing "
                           "the cache from:"),
             localCachePath(core));
}

// The component's form and translation files: the directory's files that
// match the names, names that would leave the directory taken out first.
QStringList matchingFiles(const QDir &directory, const QStringList &names)
{
    QStringList filters;
    for (const QString &name : names) {
        if (isSafePathComponent(name))
            filters.append(name);
        else
            qCWarning(lcDeveloperBuild) << "Ignoring the file name" << name
                                        << "that leaves the component's metadata directory.";
    }
    QStringList files;
    if (filters.isEmpty())
        return files;
    QDirIterator it(directory.path(), filters, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

QString baseNameOf(const QString &fileName)
{
    return QFileInfo(fileName).baseName();
}

} // namespace

QString Component::metadataDirectory() const
{
    return QStringLiteral("%1/%2/").arg(localTempPath(), name());
}

void Component::takeScriptDescription(const Component &remote)
{
    d->m_scriptHash = remote.d->m_scriptHash;
}

void Component::loadComponentScript(bool postLoad)
{
    const QString script = d->m_scriptHash.value(postLoad ? QStringLiteral("postLoadScript")
                                                          : QStringLiteral("installScript"))
                               .toString();
    if (localTempPath().isEmpty() || script.isEmpty())
        return;
    evaluateComponentScript(QStringLiteral("%1/%2/%3").arg(localTempPath(), name(), script),
                            postLoad);
}

void Component::evaluateComponentScript(const QString &fileName, bool postLoad)
{
    // The name comes from a repository: handed over as a value it can never
    // end the call or add code to it, and the text stays the same for every
    // component, so a shared script is compiled once.
    const QString injection =
        QStringLiteral("var component = installer.componentByName(arguments[0]); component.name;");
    try {
        ScriptEngine *engine = d->scriptEngine();
        if (!engine)
            throw Error(tr("No script engine for the component \"%1\".").arg(name()));
        const QJSValue context =
            engine->loadInContext(QStringLiteral("Component"), fileName, injection, name());
        if (postLoad)
            d->m_postLoadScriptContext = context;
        else
            d->m_scriptContext = context;
    } catch (const Error &error) {
        qCWarning(lcDeveloperBuild).noquote() << error.message();
        setUnstable(ScriptLoadingFailed, error.message());
        const bool allowUnstable = d->m_core && d->m_core->settings().allowUnstableComponents();
        if (postLoad || !allowUnstable)
            throw Error(error.message());
    }

    emit loaded();
    languageChanged();
}

QJSValue Component::callScriptMethod(const QString &methodName,
                                     const QList<QJSValue> &arguments) const
{
    const bool postLoadAnswers = !d->m_postLoadScriptContext.isUndefined()
        && d->m_postLoadScriptContext.property(methodName).isCallable();
    const QJSValue &context = postLoadAnswers ? d->m_postLoadScriptContext
                                              : d->m_scriptContext;
    // Without a loaded script nothing can answer; no engine is made for that.
    if (context.isUndefined())
        return QJSValue();
    ScriptEngine *engine = d->scriptEngine();
    return engine ? engine->callScriptMethod(context, methodName, arguments) : QJSValue();
}

void Component::languageChanged()
{
    callScriptMethod(QStringLiteral("retranslateUi"));
}

bool Component::validatePage()
{
    if (m_validatorCallbackName.isEmpty())
        return true;
    return callScriptMethod(m_validatorCallbackName).toBool();
}

void Component::loadUserInterfaces(const QDir &directory, const QStringList &uis)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;

    const QString cacheHint = tr("This may be solved by restarting the application after "
                                 "clearing the cache from:");
    const QStringList files = matchingFiles(directory, uis);
    for (const QString &path : files) {
        QFile file(path);
        const QString fileName = QFileInfo(path).fileName();
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(tr("Cannot open the requested UI file \"%1\": %2.\n\n%3 \"%4\"")
                            .arg(fileName, file.errorString(), cacheHint,
                                 localCachePath(d->m_core)));
        }

        QUiLoader standardLoader;
        QUiLoader &loader = FormLoader::loader() ? *FormLoader::loader() : standardLoader;
        loader.setTranslationEnabled(true);
        loader.setLanguageChangeEnabled(true);
        QWidget *const widget = loader.load(&file, nullptr);
        if (!widget) {
            throw Error(tr("Cannot load the requested UI file \"%1\": %2.\n\n%3 \"%4\"")
                            .arg(fileName, loader.errorString(), cacheHint,
                                 localCachePath(d->m_core)));
        }
        // Scripts reach the form's children by name and through findChild.
        if (ScriptEngine *engine = d->m_core ? d->m_core->componentScriptEngine() : nullptr)
            engine->newQObject(widget, true);
        else
            QJSEngine::setObjectOwnership(widget, QJSEngine::CppOwnership);
        d->m_userInterfaces.insert(widget->objectName(), widget);
    }
}

void Component::loadLicenses(const QString &directory, const QHash<QString, QVariant> &licenseHash)
{
    QVariantMap licenses;
    for (auto it = licenseHash.cbegin(); it != licenseHash.cend(); ++it)
        licenses.insert(it.key(), it.value());
    loadLicenses(directory, licenses);
}

void Component::loadLicenses(const QString &directory, const QVariantMap &licenses)
{
    LicenseReadAhead *readAhead = LicenseReadAhead::current();
    // The same for every licence of the component.
    QList<QStringList> candidatesOf;
    bool candidatesKnown = false;
    for (auto it = licenses.cbegin(); it != licenses.cend(); ++it) {
        QVariantMap license = it.value().toMap();
        const QString fileName = license.value(QStringLiteral("file")).toString();
        if (!isSafePathComponent(fileName)) {
            throw Error(licenseFileError(fileName, tr("The file name leaves the component's "
                                                      "metadata directory"), d->m_core));
        }

        QString path;
        if (!readAhead || !readAhead->lookUp(directory, fileName, &path)) {
            if (!candidatesKnown) {
                candidatesOf = licenseNameCandidates(uiLanguages());
                candidatesKnown = true;
            }
            path = licenseFilePath(directory, fileName, candidatesOf);
            if (!isReadableFile(path)) {
                // Opened for its reason; one that opens after all is read later.
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw Error(licenseFileError(file.fileName(), file.errorString(), d->m_core));
            }
        }
        d->m_unreadLicenses.insert(it.key(), path);
        d->m_licenses.insert(it.key(), license);
    }
}

QString ComponentPrivate::readLicenseTexts()
{
    QString failure;
    for (auto it = m_unreadLicenses.begin(); it != m_unreadLicenses.end();) {
        QFile file(it.value());
        if (!file.open(QIODevice::ReadOnly)) {
            // Shown in the licence's place; the file stays unread, so that the
            // run's licence step fails with the same message.
            const QString error = licenseFileError(file.fileName(), file.errorString(), m_core);
            m_licenses[it.key()].insert(QStringLiteral("content"), error);
            if (failure.isEmpty())
                failure = error;
            ++it;
            continue;
        }
        QTextStream stream(&file);
        m_licenses[it.key()].insert(QStringLiteral("content"), stream.readAll());
        it = m_unreadLicenses.erase(it);
    }
    return failure;
}

void Component::loadTranslations(const QDir &directory, const QStringList &qms)
{
    const QStringList files = matchingFiles(directory, qms);
    const QStringList translations = d->m_core ? d->m_core->settings().translations()
                                               : QStringList();
    const QStringList languages = uiLanguages();
    const QString uiLanguage = languages.isEmpty() ? QStringLiteral("en") : languages.first();

    for (const QString &path : files) {
        const QString baseName = baseNameOf(path);
        bool wanted = false;
        if (!translations.isEmpty()) {
            const QString configured = QLatin1String("tavlo_") + baseName;
            for (const QString &translation : translations) {
                if (translation.startsWith(configured, Qt::CaseInsensitive)) {
                    wanted = true;
                    break;
                }
            }
        } else {
            wanted = uiLanguage.startsWith(baseName, Qt::CaseInsensitive);
        }
        if (!wanted)
            continue;

        auto *translator = new QTranslator(this);
        if (translator->load(path))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

QWidget *Component::userInterface(const QString &name) const
{
    return d->m_userInterfaces.value(name).data();
}

QStringList Component::userInterfaces() const
{
    return d->m_userInterfaces.keys();
}

QHash<QString, QVariantMap> Component::licenses() const
{
    // Asked for by pages and scripts, where nothing may throw.
    const QString failure = d->readLicenseTexts();
    if (!failure.isEmpty())
        qCWarning(lcInstallerInstallLog).noquote() << failure;
    QHash<QString, QVariantMap> licenses;
    for (auto it = d->m_licenses.cbegin(); it != d->m_licenses.cend(); ++it)
        licenses.insert(it.key(), it.value());
    return licenses;
}

} // namespace Tavlo
