/*
 * Runs one package command without a window and turns its outcome into an exit code. Each command
 * first calls initialize(), directly or through initializeForMaintenance(), then checks its own
 * conditions, sets the core's mode where it needs one, and hands the work to guarded(), which maps
 * errors and signals to a result. Reasons for failure gather in m_failures along the way, and
 * reportFailures() prints them together with what the core recorded. The commands share m_core,
 * the positional arguments left after the command name, and the signal handler that initialize()
 * creates.
 */
#include "commandlineinterface.h"

#include "init.h"
#include "interruptsignalhandler.h"
#include "scriptengine.h"
#include "telemetryconsent.h"

#include <QtCore/QDebug>

#include <cstdio>

namespace {

const QLatin1String scRoot("root");
const QLatin1String scTargetDir("TargetDir");

} // namespace

CommandLineInterface::CommandLineInterface(int &argc, char **argv)
    : SDKApp<QCoreApplication>(argc, argv)
{
    Tavlo::init(); // operations by name, before any core exists
}

CommandLineInterface::~CommandLineInterface()
{
    // Goes before the core, because the slot connected in initialize() passes m_core to
    // stopCore().
    m_interrupts.reset();
    // The process ends with this object.
    if (m_core)
        m_core->leaveTreesToProcessExit();
    delete m_core;
}

// Prepares the core, the arguments and the signal handler for a command; on false the reason is
// already in m_failures.
bool CommandLineInterface::initialize()
{
    QString errorMessage;
    if (!init(errorMessage)) {
        refuse(errorMessage);
        return false;
    }
    if (m_core->settings().disableCommandLineInterface()) {
        refuse(QStringLiteral("Command line interface support disabled from installer configuration by vendor!"));
        return false;
    }

    const QStringList positional = m_parser.parser().positionalArguments();
    m_positionalArguments = positional;
    // Arguments with an equals sign are dropped before the command is taken from the front of the
    // list. The loop runs over the copy, since removeOne() changes the member. Example: "install",
    // "A=b", "pkg" gives the command "install" and leaves "pkg".
    for (const QString &argument : positional) {
        if (argument.contains(QLatin1Char('=')))
            m_positionalArguments.removeOne(argument);
    }
    QString command;
    if (!m_positionalArguments.isEmpty())
        command = m_positionalArguments.takeFirst();
    else
        qCDebug(Tavlo::lcInstallerInstallLog())
            << "Command line interface initialized but no command argument found.";
    m_core->saveGivenArguments(QStringList(command) + m_parser.parser().optionNames());
    // A signal that came while the core was built cancels the command now.
    m_interrupts = std::make_unique<InterruptSignalHandler>();
    // Connected before readPending(), which emits received() from within the call; a signal
    // already in the pipe would otherwise be taken out with nobody listening.
    connect(m_interrupts.get(), &InterruptSignalHandler::received, this,
            [this] { m_interrupts->stopCore(m_core); });
    m_interrupts->readPending();

    const QString script = controlScript();
    if (!script.isEmpty()) {
        m_core->controlScriptEngine()->loadInContext(QLatin1String("Controller"), script,
                                                     QString());
        qCDebug(Tavlo::lcInstallerInstallLog()) << "Loaded control script" << script;
    }
    return true;
}

bool CommandLineInterface::initializeForMaintenance(const char *refusal)
{
    if (!initialize())
        return false;
    if (m_core->isInstaller()) {
        refuse(QLatin1String(refusal));
        return false;
    }
    return true;
}

void CommandLineInterface::refuse(const QString &reason)
{
    qCWarning(Tavlo::lcInstallerInstallLog()).noquote() << reason;
    m_failures.append(reason);
}

void CommandLineInterface::reportFailures(int result) const
{
    QStringList lines;
    if (m_core) {
        for (const QString &failure : m_core->repositoryFailures())
            lines.append(Tavlo::PackageManagerCore::tr("Cannot read the repository %1").arg(failure));
    }
    // Remembered so that the exit-code line appears only if nothing else explains the failure.
    // With one unreadable repository, result 1 and no other message, the size is still 1 and "The
    // command ended with exit code 1." follows.
    const qsizetype repositoryLines = lines.size();
    if (result != 0) {
        lines += m_failures;
        if (m_core) {
            if (!m_core->error().isEmpty())
                lines.append(m_core->error());
            lines += m_core->commandFailures();
        }
        if (lines.size() == repositoryLines)
            lines.append(Tavlo::PackageManagerCore::tr("The command ended with exit code %1.").arg(result));
        if (!m_keptLog.isEmpty())
            lines.append(m_keptLog);
    }
    // The same text can arrive from m_failures and from the core; the first occurrence stays, so
    // the order holds.
    lines.removeDuplicates();
    const Tavlo::LoggingHandler &logging = Tavlo::LoggingHandler::instance();
    for (const QString &line : qAsConst(lines)) {
        // A terminal that shows the log has the line already.
        if (logging.shownWhereErrorsGo(line))
            continue;
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

// Runs the work, then looks at signals, then at the kept log, in that order: the signal check can
// still change the result that decides whether the log is named. Exceptions other than
// Tavlo::Error pass through. Call it only after initialize() has succeeded, as it uses m_core and
// m_interrupts unconditionally.
template<typename Run>
int CommandLineInterface::guarded(Run run)
{
    // Stays in force when run() throws, as the assignment below is then never completed.
    int result = Tavlo::PackageManagerCore::Failure;
    try {
        result = run();
    } catch (const Tavlo::Error &e) {
        qCCritical(Tavlo::lcInstallerInstallLog()).noquote() << e.message();
        m_failures.append(e.message());
    }
    // A signal that came after the work's last look at the event queue.
    m_interrupts->readPending();
    // A run that a signal stopped has been rolled back, and a fetch or a
    // listing it stopped is incomplete; a run past the point where it could
    // go back was finished instead of interrupted.
    if (m_core->isInterrupted() && !m_core->isRunCommitted()) {
        // Canceled after an error that could not be got past: that error.
        const QString cause = m_core->interruptionCause();
        refuse(cause.isEmpty() ? Tavlo::PackageManagerCore::tr("Installation canceled by user.")
                               : Tavlo::PackageManagerCore::tr("Installation canceled: %1").arg(cause));
        // Overrides whatever run() returned, even success.
        result = Tavlo::PackageManagerCore::Canceled;
    }
    // The roll-back took the log in the target along; the kept one is named
    // last, where a user looks first.
    const int status = m_core->status();
    // A nonzero result is not enough: the core's own status must also be Failure or Canceled,
    // otherwise no log is named.
    if (result != 0 && m_core->isInstaller()
        && (status == Tavlo::PackageManagerCore::Failure || status == Tavlo::PackageManagerCore::Canceled)) {
        const QString log = m_core->keptLogFileName();
        if (!log.isEmpty()) {
            m_keptLog = Tavlo::PackageManagerCore::tr("The log of this run is kept in %1.").arg(log);
            qCWarning(Tavlo::lcInstallerInstallLog).noquote() << m_keptLog;
        }
    }
    return result;
}

bool CommandLineInterface::fetchFailed() const
{
    // Its error was logged when the status was set.
    return m_core->status() == Tavlo::PackageManagerCore::Failure;
}

QString CommandLineInterface::pattern() const
{
    return m_positionalArguments.value(0);
}

int CommandLineInterface::checkUpdates()
{
    if (!initializeForMaintenance("Cannot check updates with installer."))
        return 1;
    return guarded([this] {
        return m_core->searchAvailableUpdates() == Tavlo::PackageManagerCore::Success ? 0 : 1;
    });
}

int CommandLineInterface::listInstalledPackages()
{
    if (!initializeForMaintenance("Cannot list installed packages with installer."))
        return 1;
    m_core->setPackageManager();
    return guarded([this] {
        return m_core->listInstalledPackages(pattern()) ? 0 : 1;
    });
}

int CommandLineInterface::searchAvailablePackages()
{
    if (!initialize())
        return 1;
    if (!m_core->isInstaller())
        m_core->setPackageManager();
    return guarded([this] { return search(); });
}

// Takes the exit code from the core's status, not from whether anything was listed. Runs inside
// guarded(), so a Tavlo::Error thrown here is turned into a failure there.
int CommandLineInterface::search()
{
    const QString type = m_parser.parser().value(QLatin1String("type"));
    if (!m_parser.parser().isSet(QLatin1String("type"))) {
        // Aliases first; packages only when no alias matched. Repositories
        // that cannot be read are not asked twice.
        if (!m_core->listAvailableAliases(pattern())) {
            // A false result has two meanings: no alias matched, or the repositories could not be
            // read. Only the status tells them apart; in the first case the package search
            // follows.
            if (fetchFailed())
                return 1;
            m_core->listAvailablePackages(pattern(), parsePackageFilters());
        }
    } else if (type == QLatin1String("alias")) {
        if (!m_core->listAvailableAliases(pattern()) && fetchFailed())
            return 1;
    } else if (type == QLatin1String("package")) {
        m_core->listAvailablePackages(pattern(), parsePackageFilters());
    }
    // A search that found nothing is an answer; one that could not read the
    // repositories is not.
    return m_core->status() == Tavlo::PackageManagerCore::Failure ? 1 : 0;
}

int CommandLineInterface::updatePackages()
{
    if (!initializeForMaintenance("Cannot update packages with installer."))
        return 1;
    return guarded([this] { return int(m_core->updateComponentsSilently(m_positionalArguments)); });
}

int CommandLineInterface::installPackages()
{
    if (!initialize())
        return 1;
    // The directory is settled before consent is handled, so a refused directory ends the command
    // without publishing or asking.
    if (m_core->isInstaller() && !setTargetDir())
        return 1;
    if (m_core->isInstaller()) {
        if (TelemetryConsent *consent = ProductFeatures::instance().consent())
            consent->publishOrAsk();
    }
    // Named packages are accepted from an installer and a maintenance tool alike; without names
    // only an installer goes on, with the default components.
    if (!m_positionalArguments.isEmpty()) {
        return guarded([this] {
            return int(m_core->installSelectedComponentsSilently(m_positionalArguments));
        });
    }
    if (!m_core->isInstaller()) {
        refuse(QStringLiteral("Cannot perform default installation with maintenance tool."));
        return 1;
    }
    return guarded([this] { return int(m_core->installDefaultComponentsSilently()); });
}

int CommandLineInterface::uninstallPackages()
{
    if (!initializeForMaintenance("Cannot uninstall packages with installer."))
        return 1;
    m_core->setPackageManager();
    return guarded([this] { return int(m_core->uninstallComponentsSilently(m_positionalArguments)); });
}

int CommandLineInterface::removeInstallation()
{
    if (!initializeForMaintenance("Cannot uninstall packages with installer."))
        return 1;
    // Unlike uninstallPackages(), this puts the core in uninstaller mode and passes no names on.
    m_core->setUninstaller();
    return guarded([this] { return int(m_core->removeInstallationSilently()); });
}

int CommandLineInterface::createOfflineInstaller(int hybrid)
{
    if (!initialize())
        return 1;
    if (!m_core->isInstaller() || m_core->isOfflineOnly()) {
        refuse(QStringLiteral("Offline installer can only be created with an online installer."));
        return 1;
    }
    if (m_positionalArguments.isEmpty()) {
        refuse(QStringLiteral("Missing components argument."));
        return 1;
    }
    if (!setTargetDir())
        return 1;
    const QCommandLineParser &options = m_parser.parser();
    if (options.isSet(QLatin1String("offline-installer-name"))) {
        m_core->setOfflineBinaryName(options.value(QLatin1String("offline-installer-name")));
    } else {
        qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
            << "No filename specified for the generated installer, using default name:"
            << m_core->offlineBinaryName();
    }
    // The int is cast straight to HybridInstaller, so callers must pass one of that enum's values.
    return guarded([this, hybrid] {
        return int(m_core->createOfflineInstaller(
            m_positionalArguments, Tavlo::PackageManagerCore::HybridInstaller(hybrid)));
    });
}

int CommandLineInterface::clearLocalCache()
{
    if (!initialize())
        return 1;
    return guarded([this] {
        QString error;
        if (!m_core->clearLocalCache(&error)) {
            m_failures.append(error.isEmpty()
                ? Tavlo::PackageManagerCore::tr("The metadata cache could not be cleared.") : error);
            return 1;
        }
        qCDebug(Tavlo::lcInstallerInstallLog()) << "Cache cleared successfully!";
        return 0;
    });
}

// Takes the directory from --root, else from the core's current TargetDir value, and stores it
// only after both checks have passed. On false the caller must stop, and the reason is in
// m_failures.
bool CommandLineInterface::setTargetDir()
{
    QString directory;
    if (m_parser.parser().isSet(scRoot)) {
        directory = m_parser.parser().value(scRoot);
    } else {
        directory = m_core->value(scTargetDir);
        qCDebug(Tavlo::lcInstallerInstallLog()).noquote()
            << "No target directory specified, using default value:" << directory;
    }
    QString refusal;
    if (!m_core->installationAllowedToDirectory(directory, &refusal)) {
        if (!refusal.isEmpty())
            m_failures.append(refusal);
        m_failures.append(Tavlo::PackageManagerCore::tr("Nothing was installed: the target directory %1 "
                                                        "was not accepted.").arg(directory));
        return false;
    }
    const QString warning = m_core->targetDirWarning(directory);
    if (!warning.isEmpty()) {
        // The warning is not put to the user as a question: any text here ends the command just as
        // a refusal does.
        refuse(warning);
        return false;
    }
    m_core->setValue(scTargetDir, directory);
    return true;
}

// Turns --filter-packages into a map from element to expression. "name=core, version=6" splits at
// the comma and, after trimming, maps name to core and version to 6. A repeated key keeps its last
// value, and without the option the map is empty.
QHash<QString, QString> CommandLineInterface::parsePackageFilters()
{
    QHash<QString, QString> filters;
    const QCommandLineParser &options = m_parser.parser();
    if (!options.isSet(QLatin1String("filter-packages")))
        return filters;
    const QStringList parts = options.value(QLatin1String("filter-packages")).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        // section() from 1 returns everything after the first equals sign, so "a=b=c" would give
        // the value "b=c"; the count rejects it. Entries such as "a=" or "=b" fail on their empty
        // half. A bad entry is skipped with a warning and the rest still count.
        if (part.count(QLatin1Char('=')) == 1 && !key.isEmpty() && !value.isEmpty()) {
            filters.insert(key, value);
        } else {
            qCWarning(Tavlo::lcInstallerInstallLog()).nospace().noquote()
                << "Ignoring unknown entry \"" << part
                << "\"in package filter arguments. Please use syntax \"element=regex,...\".";
        }
    }
    return filters;
}
