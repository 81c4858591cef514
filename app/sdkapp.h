#ifndef SDKAPP_H
#define SDKAPP_H

#include "binarycontent.h"
#include "binaryformat.h"
#include "binaryformatenginehandler.h"
#include "binarymarker.h"
#include "commandlineparser.h"
#include "constants.h"
#include "errors.h"
#include "fileio.h"
#include "globals.h"
#include "installationlock.h"
#include "loggingutils.h"
#include "packagemanagercore.h"
#include "packagemanagerproxyfactory.h"
#include "productfeatures.h"
#include "protocol.h"
#include "runoncechecker.h"
#include "runmark.h"
#include "settings.h"
#include "filedownloaderfactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaEnum>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtWidgets/QMessageBox>

#include <exception>
#include <memory>

// The installer's application object over a Qt application class: the option
// parser, the single-instance lock, the core and the start-up that fills it.
template<class T>
class SDKApp : public T
{
public:
    explicit SDKApp(int &argc, char **argv)
        : T(argc, argv)
        , m_runCheck(QDir::tempPath() + QLatin1Char('/')
                     + RunOnceChecker::lockFileName(QCoreApplication::applicationName()))
    {
        // The process entry has validated the command line already.
        m_parser.parse(QCoreApplication::arguments());
        QNetworkInformation::loadDefaultBackend();
    }

    ~SDKApp() override
    {
        // A killed run leaves the file; its lock went with the process.
        Tavlo::InstallationLock::instance().release();
        for (const QByteArray &data : qAsConst(m_resourceMappings)) {
            QResource::unregisterResource(reinterpret_cast<const uchar *>(data.constData()),
                                          QLatin1String(":/metadata"));
        }
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return T::notify(receiver, event);
        } catch (const Tavlo::Error &e) {
            qFatal("Exception thrown: %s", qPrintable(e.message()));
        } catch (const std::exception &e) {
            qFatal("Exception thrown: %s", e.what());
        } catch (...) {
            qFatal("Unknown exception caught.");
        }
        return false;
    }

    // The start-up; Tavlo::Error of reading the binary content is not caught.
    bool init(QString &errorMessage)
    {
        const QCommandLineParser &options = m_parser.parser();
        QString contentPath = datFile(binaryFile());
        quint64 cookie = Tavlo::BinaryContent::DataFileCookie;
        if (contentPath.isEmpty()) {
            contentPath = binaryFile();
            cookie = Tavlo::BinaryContent::BinaryCookie;
        }
        QFile contentFile(contentPath);
        Tavlo::openForRead(&contentFile);
        qint64 magicMarker = 0;
        QList<Tavlo::OperationBlob> operations;
        Tavlo::ResourceCollectionManager manager;
        Tavlo::BinaryContent::readBinaryContent(&contentFile, &operations, &manager, &magicMarker,
                                                cookie);
        const QString datPath = (cookie == Tavlo::BinaryContent::DataFileCookie) ? contentPath
                                                                                  : QString();

        const bool isCommandLineInterface = headless(options);
        QString rules;
        if (options.isSet(QLatin1String("logging-rules"))) {
            rules = QLatin1String("tavlo.* = false\n")
                + options.value(QLatin1String("logging-rules"))
                      .split(QLatin1Char(','), Qt::SkipEmptyParts)
                      .join(QLatin1Char('\n'));
        } else if (isCommandLineInterface) {
            rules = QLatin1String("tavlo.* = false\ntavlo.installer.* = true\ntavlo.server = true\n"
                                  "tavlo.progress.indicator = true\n");
        } else {
            rules = QLatin1String("tavlo.* = true\ntavlo.developer.build = false\n");
        }
        if (Tavlo::LoggingHandler::instance().verboseLevel() == Tavlo::LoggingHandler::Detailed)
            rules += QLatin1String("\ntavlo.developer.build = true\n");
        QLoggingCategory::setFilterRules(rules);

        QStringList loggedArguments = m_parser.arguments();
        for (QString &argument : loggedArguments)
            argument = withoutCredentials(argument);
        qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
            << "Arguments:" << loggedArguments.join(QLatin1String(", "));

        if (!isCommandLineInterface) {
            for (const QString &name : options.optionNames()) {
                if (m_parser.optionContextFlags(name).testFlag(CommandLineParser::CommandLineOnly)) {
                    qCWarning(Tavlo::lcInstallerInstallLog()).nospace().noquote()
                        << "Found command line only option \"" << name
                        << "\". This will not have any effect when running in graphical mode.";
                }
            }
        }

        removeLeftoversOfKilledRuns();
        dumpResourceTree();
        registerMetaResources(manager.collectionByName("QResources"));
        Tavlo::BinaryFormatEngineHandler::instance()->registerResources(manager.collections());

        QString socketName;
        QString key;
        Tavlo::Protocol::Mode mode = Tavlo::Protocol::Mode::Production;
        if (options.isSet(QLatin1String("start-client"))) {
            const QStringList parts = options.value(QLatin1String("start-client"))
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            socketName = parts.value(0, QLatin1String(Tavlo::Protocol::DefaultSocket));
            key = parts.value(1, QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey));
            mode = Tavlo::Protocol::Mode::Debug;
        } else {
            socketName = QUuid::createUuid().toString();
            key = QUuid::createUuid().toString();
        }
        // A maintenance tool holds its installation while it runs: a second
        // run would otherwise tidy away what the first one still needs (its
        // snapshot, its temporaries) and then change the same files. Taken
        // before the core exists, since the core starts with that tidying.
        // A command that only reads, and the wizard until it starts to change
        // the installation, hold the lock only while the core tidies.
        const bool readOnly = isCommandLineInterface && readsOnly(options);
        const bool changesFromStart = isCommandLineInterface && !readOnly;
        Tavlo::PackageManagerCore::setReadsOnly(readOnly);
        if (magicMarker != Tavlo::BinaryMarker::Installer
            && !lockInstallation(changesFromStart, errorMessage)) {
            return false;
        }
        m_core = new Tavlo::PackageManagerCore(magicMarker, operations, datPath, socketName, key,
                                               mode, userArguments(), isCommandLineInterface);
        if (!changesFromStart)
            Tavlo::InstallationLock::instance().release();
        m_core->setReadOnlyCommand(readOnly);

        // Headless runs keep English and load no translation.
        QLocale lang(QLocale::English);
        if (!isCommandLineInterface)
            lang = chooseLanguage(options);

        // A command that changes nothing may run beside any other run.
        if (!readOnly
            && m_runCheck.isRunning(RunOnceChecker::ConditionFlag::LockFileHeld,
                                    QCoreApplication::applicationFilePath())) {
            // A refused run gives one reason, the one that says what to do.
            if (m_runCheck.isRunning(RunOnceChecker::ConditionFlag::SameNameProcess,
                                     QCoreApplication::applicationFilePath())) {
                errorMessage = QObject::tr("Another %1 instance is already running. Wait until it "
                                           "finishes, close it, or restart your system.").arg(qAppName());
                return false;
            }
            // Another program holds the lock file: this run goes on without it.
            if (m_runCheck.isLockHeldElsewhere())
                qCWarning(Tavlo::lcInstallerInstallLog()).noquote() << m_runCheck.lockErrorString();
        }

        if (options.isSet(QLatin1String("no-proxy"))) {
            m_core->settings().setProxyType(Tavlo::Settings::NoProxy);
            LumoUpdater::FileDownloaderFactory::setProxyFactory(m_core->proxyFactory());
        } else if (options.isSet(QLatin1String("system-proxy"))
                   || (QNetworkProxyFactory::usesSystemConfiguration()
                       && m_core->settings().proxyType() != Tavlo::Settings::ManualProxy)) {
            // Qt 6 uses the system's configuration by default; only the
            // option overrides a proxy that the user set by hand.
            m_core->settings().setProxyType(Tavlo::Settings::SystemProxy);
            LumoUpdater::FileDownloaderFactory::setProxyFactory(m_core->proxyFactory());
        }

        if (options.isSet(QLatin1String("cache-path"))) {
            const QString cachePath = options.value(QLatin1String("cache-path"));
            if (cachePath.isEmpty()) {
                errorMessage = QObject::tr("Empty value for option 'cache-path'.");
                return false;
            }
            m_core->settings().setLocalCachePath(cachePath);
        }
        // A command that only reads does not wait for a run that holds the
        // cache: it reads the repositories into a cache of its own.
        if (!m_core->resetLocalCache(true) && readOnly && m_core->isLocalCacheHeldElsewhere())
            useOwnCache();

        if (options.isSet(QLatin1String("show-virtual-components")))
            Tavlo::PackageManagerCore::setVirtualComponentsVisible(true);

        if (!applyRunMode(options, errorMessage) || !applyRepositories(options, errorMessage))
            return false;
        if (options.isSet(QLatin1String("mirror"))
            && !ProductFeatures::useMirror(m_core, options.value(QLatin1String("mirror")), &errorMessage)) {
            return false;
        }

        if (options.isSet(QLatin1String("no-size-checking")))
            m_core->setCheckAvailableSpace(false);
        Tavlo::PackageManagerCore::setNoForceInstallation(
            options.isSet(QLatin1String("no-force-installations")));
        Tavlo::PackageManagerCore::setNoDefaultInstallation(
            options.isSet(QLatin1String("no-default-installations")));
        Tavlo::PackageManagerCore::setCreateLocalRepositoryFromBinary(
            options.isSet(QLatin1String("create-local-repository"))
            || m_core->settings().createLocalRepository());

        if (options.isSet(QLatin1String("max-concurrent-operations"))) {
            bool ok = false;
            const int count = options.value(QLatin1String("max-concurrent-operations")).toInt(&ok, 10);
            if (!ok) {
                errorMessage = QObject::tr("Invalid value for 'max-concurrent-operations'.");
                return false;
            }
            Tavlo::PackageManagerCore::setMaxConcurrentOperations(count);
        }

        if (options.isSet(QLatin1String("accept-licenses")))
            m_core->setAutoAcceptLicenses();
        if (options.isSet(QLatin1String("confirm-command")))
            m_core->setAutoConfirmCommand();

        if (m_core->isCommandLineInstance() && !applyAutomaticAnswers(options, errorMessage))
            return false;

        setUpProductFeatures(m_core);

        m_core->setValue(QLatin1String("UILanguage"), lang.name());
        emit m_core->defaultTranslationsLoadedForLanguage(lang);
        return true;
    }

    // The path of the control script, empty when there is none. Needs the core.
    QString controlScript()
    {
        const QCommandLineParser &options = m_parser.parser();
        if (options.isSet(QLatin1String("script"))) {
            const QString path = options.value(QLatin1String("script"));
            if (!QFileInfo::exists(path))
                qCDebug(Tavlo::lcInstallerInstallLog()) << "Script file does not exist.";
            return path;
        }
        if (m_core && !m_core->settings().controlScript().isEmpty()) {
            return QLatin1String(":/metadata/installer-config/")
                + m_core->settings().controlScript();
        }
        return QString();
    }

    // The file whose content the start-up reads: installer.dat beside the
    // program takes the program's place.
    QString binaryFile() const
    {
        const QString path = QCoreApplication::applicationFilePath();
        const QString dat = QFileInfo(path).dir().filePath(QLatin1String("installer.dat"));
        return QFileInfo::exists(dat) ? dat : path;
    }

    // A maintenance tool's separate content file; empty for an installer.
    QString datFile(const QString &path) const
    {
        QFile file(path);
        Tavlo::openForRead(&file);
        const qint64 cookiePos = Tavlo::BinaryContent::findMagicCookie(
            &file, Tavlo::BinaryContent::BinaryCookie);
        if (!file.seek(cookiePos - sizeof(qint64)))
            return QString();
        if (Tavlo::retrieveInt64(&file) != Tavlo::BinaryContent::UninstallerMarker)
            return QString();

        const QDir dir = QFileInfo(path).absoluteDir();
        QString candidate = dir.filePath(QCoreApplication::applicationName() + QLatin1String(".dat"));
        if (QFileInfo::exists(candidate))
            return candidate;
        QDirIterator it(dir.path(), QStringList(QLatin1String("*.dat")),
                        QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString entry = it.next();
            if (entry.endsWith(QLatin1String("installer.dat")))
                continue;
            QFile dat(entry);
            dat.open(QIODevice::ReadOnly);
            try {
                Tavlo::BinaryContent::findMagicCookie(
                    &dat, quint64(Tavlo::BinaryContent::UninstallerMarker));
                candidate = entry;
                break;
            } catch (const Tavlo::Error &) {
                // not a maintenance tool's content; try the next one
            }
        }
        return candidate;
    }

    void registerMetaResources(const Tavlo::ResourceCollection &collection)
    {
        for (const QSharedPointer<Tavlo::Resource> &resource : collection.resources()) {
            const bool wasOpen = resource->isOpen();
            if (!wasOpen && !resource->open())
                continue;
            if (resource->seek(0)) {
                const QByteArray data = resource->readAll();
                if (!data.isEmpty()
                    && QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()),
                                                   QLatin1String(":/metadata"))) {
                    m_resourceMappings.append(data);
                }
            }
            if (!wasOpen)
                resource->close();
        }
    }

    void dumpResourceTree() const
    {
        qCDebug(Tavlo::lcDeveloperBuild()) << "Resource tree:";
        if (!Tavlo::lcDeveloperBuild().isDebugEnabled())
            return;
        QDirIterator it(QLatin1String(":/"),
                        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(QLatin1String(":/qt-project.org")))
                continue;
            qCDebug(Tavlo::lcDeveloperBuild()).noquote() << "    " + path;
        }
    }

    bool localeFound(const QLocale &locale) const
    {
        auto load = [&](const QString &name) -> bool {
            auto *translator = new QTranslator(QCoreApplication::instance());
            if (translator->load(locale, name, QLatin1String("_"), QLatin1String(":/translations_new"))
                || translator->load(locale, name, QLatin1String("_"), QLatin1String(":/translations"))) {
                QCoreApplication::installTranslator(translator);
                return true;
            }
            delete translator;
            return false;
        };
        if (!load(QLatin1String("qt")) && locale.language() != QLocale::English) {
            qCWarning(Tavlo::lcDeveloperBuild()) << "Could not load Qt translation for language"
                                                 << QLocale::languageToString(locale.language());
            return false;
        }
        if (!load(QLatin1String("tavlo"))) {
            qCWarning(Tavlo::lcDeveloperBuild()) << "Could not load TAVLO translation for language"
                                                 << QLocale::languageToString(locale.language());
        }
        return true;
    }

    QString setMessageBoxAutomaticAnswers(const QStringList &answers)
    {
        const QMetaObject &metaObject = QMessageBox::staticMetaObject;
        const QMetaEnum buttons = metaObject.enumerator(metaObject.indexOfEnumerator("StandardButton"));
        for (const QString &answer : answers) {
            if (!answer.contains(QLatin1Char('=')))
                return QObject::tr("Incorrect arguments for %1").arg(QLatin1String("auto-answer"));
            const QString identifier = answer.section(QLatin1Char('='), 0, 0);
            const QString button = QLatin1String("QMessageBox::") + answer.section(QLatin1Char('='), 1, 1);
            bool ok = false;
            const int value = buttons.keyToValue(button.toLatin1().constData(), &ok);
            if (!ok)
                return QObject::tr("Invalid button value %1 ").arg(button);
            m_core->setMessageBoxAutomaticAnswer(identifier, value);
        }
        return QString();
    }

    QHash<QString, QString> userArguments() const
    {
        QHash<QString, QString> result;
        for (const QString &argument : m_parser.parser().positionalArguments()) {
            const int equal = argument.indexOf(QLatin1Char('='));
            if (equal >= 0)
                result.insert(argument.left(equal), argument.mid(equal + 1));
        }
        return result;
    }

    QStringList repositories(const QString &text) const
    {
        const QStringList result = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &repository : result) {
            qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
                << "Adding custom repository:" << QLatin1Char('"') + withoutCredentials(repository)
                       + QLatin1Char('"');
        }
        return result;
    }

    // A cache in the temporary folder for this run alone, gone with it.
    void useOwnCache()
    {
        m_ownCache = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(
            ownCachePrefix() + Tavlo::RunMark::current() + QLatin1String("-XXXXXX")));
        if (!m_ownCache->isValid())
            return;
        qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
            << QObject::tr("The metadata cache in %1 is in use by another run: reading the repositories "
                           "without it.").arg(QDir::toNativeSeparators(m_core->settings().localCachePath()));
        m_core->settings().setLocalCachePath(m_ownCache->path());
        m_core->resetLocalCache(true);
    }

    static QString ownCachePrefix() { return QCoreApplication::applicationName() + QLatin1String("-cache-"); }

    // What runs that were killed left in the temporary folder: the folders
    // of the repositories' descriptions, the caches of read-only commands
    // and the single-instance locks of any installer or maintenance tool.
    // Those of runs still going stay.
    static void removeLeftoversOfKilledRuns()
    {
        QStringList removed = Tavlo::RunMark::removeLeftovers(
            QDir::tempPath(), { { QStringLiteral("remoterepo-"), Tavlo::RunMark::numberedSuffix() },
                                { ownCachePrefix(), Tavlo::RunMark::temporaryDirSuffix() } });
        removed += RunOnceChecker::removeStaleLocks(QDir::tempPath());
        for (const QString &path : std::as_const(removed)) {
            qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
                << "Removed what a killed run left:" << QDir::toNativeSeparators(path);
        }
    }

    bool lockInstallation(bool required, QString &errorMessage)
    {
        const QString directory = QCoreApplication::applicationDirPath();
        // Where the lock cannot be written, raised rights do the writing;
        // the single-instance check below still keeps a second run away.
        if (!QFileInfo(directory).isWritable())
            return true;
        Tavlo::InstallationLock &lock = Tavlo::InstallationLock::instance();
        lock.setDirectory(directory);
        if (lock.acquire() || !required)
            return true;
        errorMessage = lock.errorString();
        return false;
    }

    static bool readsOnly(const QCommandLineParser &options)
    {
        if (options.isSet(QLatin1String("checkupdates")))
            return true;
        static const QStringList commands{ CommandLineOptions::scListShort, CommandLineOptions::scListLong,
            CommandLineOptions::scSearchShort, CommandLineOptions::scSearchLong,
            CommandLineOptions::scCheckUpdatesShort, CommandLineOptions::scCheckUpdatesLong };
        for (const QString &argument : options.positionalArguments()) {
            if (CommandLineOptions::scCommandLineInterfaceOptions.contains(argument))
                return commands.contains(argument);
        }
        return false;
    }

protected:
    CommandLineParser m_parser;
    Tavlo::PackageManagerCore *m_core = nullptr;

private:
    static bool headless(const QCommandLineParser &options)
    {
        if (options.isSet(QLatin1String("checkupdates")))
            return true;
        for (const QString &argument : options.positionalArguments()) {
            if (CommandLineOptions::scCommandLineInterfaceOptions.contains(argument))
                return true;
        }
        return false;
    }

    // The log never carries a repository's user name or password; a text may
    // hold several addresses separated by commas.
    static QString withoutCredentials(const QString &text)
    {
        QStringList parts = text.split(QLatin1Char(','));
        for (QString &part : parts) {
            const QUrl url(part, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty() && !url.userInfo().isEmpty())
                part = url.toString(QUrl::RemoveUserInfo);
        }
        return parts.join(QLatin1Char(','));
    }

    QLocale chooseLanguage(const QCommandLineParser &options)
    {
        const QStringList translations = m_core->settings().translations();
        if (!translations.isEmpty()) {
            for (const QString &name : translations) {
                auto *translator = new QTranslator(QCoreApplication::instance());
                if (translator->load(name, QLatin1String(":/translations")))
                    QCoreApplication::installTranslator(translator);
                else
                    delete translator;
            }
            return QLocale(translations.first().section(QLatin1Char('_'), 1));
        }
        if (options.isSet(QLatin1String("lang"))) {
            const QLocale locale(options.value(QLatin1String("lang")));
            return localeFound(locale) ? locale : QLocale(QLocale::English);
        }
        for (const QString &name : QLocale::system().uiLanguages()) {
            const QLocale locale(name);
            if (localeFound(locale))
                return locale;
        }
        return QLocale(QLocale::English);
    }

    bool applyRunMode(const QCommandLineParser &options, QString &errorMessage)
    {
        struct RunMode {
            QStringList options;
            qint64 marker;
            const char *refusal;
        };
        static const RunMode modes[] = {
            { { QStringLiteral("start-updater"), QStringLiteral("updater") },
              Tavlo::BinaryContent::UpdaterMarker,
              QT_TRANSLATE_NOOP("QObject", "Cannot start installer binary as updater.") },
            { { QStringLiteral("start-package-manager") }, Tavlo::BinaryContent::PackageManagerMarker,
              QT_TRANSLATE_NOOP("QObject", "Cannot start installer binary as package manager.") },
            { { QStringLiteral("start-uninstaller") }, Tavlo::BinaryContent::UninstallerMarker,
              QT_TRANSLATE_NOOP("QObject", "Cannot start installer binary as uninstaller.") },
        };
        for (const RunMode &mode : modes) {
            const bool given = std::any_of(mode.options.cbegin(), mode.options.cend(),
                [&options](const QString &name) { return options.isSet(name); });
            if (!given)
                continue;
            if (m_core->isInstaller()) {
                errorMessage = QObject::tr(mode.refusal);
                return false;
            }
            m_core->setUserSetBinaryMarker(mode.marker);
            break;
        }
        return true;
    }

    bool applyRepositories(const QCommandLineParser &options, QString &errorMessage)
    {
        struct RepositoryOption {
            const char *option;
            const char *refusal;
        };
        static const RepositoryOption repositoryOptions[] = {
            { "add-repository", QT_TRANSLATE_NOOP("QObject", "Empty repository list for option 'addRepository'.") },
            { "add-temp-repository", QT_TRANSLATE_NOOP("QObject", "Empty repository list for option 'addTempRepository'.") },
            { "set-temp-repository", QT_TRANSLATE_NOOP("QObject", "Empty repository list for option 'setTempRepository'.") },
            { "install-compressed-repository", QT_TRANSLATE_NOOP("QObject", "Empty repository list for option 'installCompressedRepository'.") },
        };
        for (int i = 0; i < 4; ++i) {
            const QString name = QLatin1String(repositoryOptions[i].option);
            if (!options.isSet(name))
                continue;
            const QStringList list = repositories(options.value(name));
            if (list.isEmpty()) {
                errorMessage = QObject::tr(repositoryOptions[i].refusal);
                return false;
            }
            switch (i) {
            case 0:
                m_core->addUserRepositories(list);
                break;
            case 1:
                m_core->setTemporaryRepositories(list, false, false);
                break;
            case 2:
                m_core->setTemporaryRepositories(list, true, false);
                break;
            default:
                for (const QString &file : list) {
                    if (!QFileInfo::exists(file)) {
                        errorMessage = QObject::tr("The file %1 does not exist.").arg(file);
                        return false;
                    }
                }
                m_core->setTemporaryRepositories(list, false, true);
            }
        }
        return true;
    }

    bool applyAutomaticAnswers(const QCommandLineParser &options, QString &errorMessage)
    {
        if (options.isSet(QLatin1String("accept-messages")))
            m_core->autoAcceptMessageBoxes();
        if (options.isSet(QLatin1String("reject-messages")))
            m_core->autoRejectMessageBoxes();
        if (options.isSet(QLatin1String("default-answer")))
            m_core->acceptMessageBoxDefaultButton();
        if (options.isSet(QLatin1String("auto-answer"))) {
            const QStringList answers = options.value(QLatin1String("auto-answer"))
                                            .split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (answers.isEmpty()) {
                errorMessage = QObject::tr("Arguments missing for option %1")
                                   .arg(QLatin1String("auto-answer"));
                return false;
            }
            errorMessage = setMessageBoxAutomaticAnswers(answers);
            if (!errorMessage.isEmpty())
                return false;
        }
        if (options.isSet(QLatin1String("file-query"))) {
            const QStringList parts = options.value(QLatin1String("file-query"))
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                if (part.contains(QLatin1Char('='))) {
                    m_core->setFileDialogAutomaticAnswer(part.section(QLatin1Char('='), 0, 0),
                                                         part.section(QLatin1Char('='), 1, 1));
                }
            }
        }
        return true;
    }

    QList<QByteArray> m_resourceMappings;
    RunOnceChecker m_runCheck;
    // Removed after the front end has deleted the core, whose cache it holds.
    std::unique_ptr<QTemporaryDir> m_ownCache;
};

#endif // SDKAPP_H
