// Headless installation: finding the asked-for packages (with the fallback
// to every repository category), selecting them, the licences and the
// console questions, then the run.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "calculatorbase.h"
#include "component.h"
#include "componentalias.h"
#include "consolereader.h"
#include "componentmodel.h"
#include "errors.h"
#include "globals.h"
#include "localpackagehub.h"
#include "loggingutils.h"
#include "repositorycategory.h"
#include "settings.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace Tavlo {

namespace {

constexpr int MaxAnswerLength = 4096;

// While a question waits for its answer, a caught SIGINT, SIGTERM or SIGHUP
// ends the read instead of restarting it: nobody should have to answer
// before the cancel takes effect. Signals left at their default are kept.
class SignalsEndTheRead
{
public:
    SignalsEndTheRead()
    {
        for (int i = 0; i < Count; ++i) {
            m_saved[i] = ::sigaction(scSignals[i], nullptr, &m_previous[i]) == 0
                && m_previous[i].sa_handler != SIG_DFL && m_previous[i].sa_handler != SIG_IGN;
            if (!m_saved[i])
                continue;
            struct sigaction action = m_previous[i];
            action.sa_flags &= ~SA_RESTART;
            ::sigaction(scSignals[i], &action, nullptr);
        }
    }
    ~SignalsEndTheRead()
    {
        for (int i = 0; i < Count; ++i) {
            if (m_saved[i])
                ::sigaction(scSignals[i], &m_previous[i], nullptr);
        }
    }
    Q_DISABLE_COPY(SignalsEndTheRead)

private:
    static constexpr int Count = 3;
    static constexpr int scSignals[Count] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction m_previous[Count];
    bool m_saved[Count] = {};
};

// One answer line from standard input; a null array once input has ended,
// or when a signal ended the wait (*interrupted is then set).
QByteArray readAnswer(const char *prompt, bool *interrupted)
{
    QByteArray line;
    {
        // In place before the prompt shows, so that no signal meets the
        // read with its restart flag still set.
        const SignalsEndTheRead signalsEndTheRead;
        std::fputs(prompt, stdout);
        std::fputs(": ", stdout);
        std::fflush(stdout);
        errno = 0;
        line = ConsoleReader::readLine(stdin, MaxAnswerLength);
        *interrupted = line.isNull() && std::ferror(stdin) && errno == EINTR;
    }
    if (line.isNull())
        return line;
    const QByteArray answer = line.trimmed();
    return answer.isNull() ? QByteArray("") : answer;
}

struct Choice {
    const char *word;
    const char *letter;
    int result;
};

// The line that tells how to answer without being asked: the option of one
// question, or every option the questions still to come need.
QString answerOptionLine(const QStringList &options)
{
    if (options.size() == 1)
        return QStringLiteral("To answer this question without input, use %1.").arg(options.first());
    return QStringLiteral("To answer these questions without input, use %1 and %2.")
        .arg(options.mid(0, options.size() - 1).join(QLatin1String(", ")), options.last());
}

// Asks until one of the choices is given. End of input refuses: no answer
// can come any more. Without a terminal nobody can answer: that is an error.
// Either way the options that answer without input are among the command's
// failures, which standard error shows whatever the logging rules.
int askChoice(PackageManagerCorePrivate *d, const char *prompt, std::initializer_list<Choice> choices,
              int refusal, const QStringList &options)
{
    if (LoggingHandler::instance().outputRedirected()) {
        qCDebug(lcInstallerInstallLog).noquote() << QLatin1String(prompt);
        d->logCommandFailure(answerOptionLine(options));
        throw Error(QCoreApplication::translate("Tavlo::PackageManagerCore",
            "User input is required but the output device is not associated with a terminal."));
    }
    while (true) {
        bool interrupted = false;
        const QByteArray answer = readAnswer(prompt, &interrupted);
        if (interrupted) {
            std::clearerr(stdin);
            std::fputc('\n', stdout);
            return refusal;
        }
        if (answer.isNull()) {
            qCDebug(lcInstallerInstallLog) << "No answer can be read, end of input.";
            d->logCommandFailure(answerOptionLine({ options.first() }));
            return refusal;
        }
        const QString text = QString::fromLocal8Bit(answer);
        for (const Choice &choice : choices) {
            if (text.compare(QLatin1String(choice.word), Qt::CaseInsensitive) == 0
                || text.compare(QLatin1String(choice.letter), Qt::CaseInsensitive) == 0) {
                return choice.result;
            }
        }
        qCDebug(lcInstallerInstallLog) << "Unknown answer:" << text;
    }
}

const QLatin1String scConfirmOption("--confirm-command");

bool askUserConfirmCommand(PackageManagerCorePrivate *d)
{
    LoggingHandler::instance().showWithQuestion(QStringLiteral("Do you want to continue?"));
    return askChoice(d, "Yes|No", { { "Yes", "Y", 1 }, { "No", "N", 0 } }, 0, { scConfirmOption }) == 1;
}

// What the confirmation asks about: shown with it where it is asked, else
// only logged.
void tellBeforeConfirmation(const PackageManagerCorePrivate *d, const QString &text)
{
    if (d->m_autoConfirmCommand)
        qCDebug(lcInstallerInstallLog).noquote() << text;
    else
        LoggingHandler::instance().showWithQuestion(text);
}

enum LicenseAnswer { Reject, Accept, Show };

bool askUserAcceptLicense(PackageManagerCorePrivate *d, const QString &name, const QString &text)
{
    LoggingHandler &logging = LoggingHandler::instance();
    logging.showWithQuestion(QStringLiteral("You must accept the terms contained in the following license "
                                            "agreement before continuing with the installation: \"%1\"")
                                 .arg(name));
    // Without a terminal the run ends at this question: the options name
    // what the confirmation after the licences needs too.
    QStringList options{ QStringLiteral("--accept-licenses") };
    if (!d->m_autoConfirmCommand)
        options.append(scConfirmOption);
    while (true) {
        const int answer = askChoice(d, "Accept|Reject|Show",
            { { "Accept", "A", Accept }, { "Reject", "R", Reject }, { "Show", "S", Show } }, Reject,
            options);
        if (answer != Show)
            return answer == Accept;
        logging.showWithQuestion(text);
    }
}

bool acceptLicenseAgreements(PackageManagerCore *core, PackageManagerCorePrivate *d)
{
    if (core->isUninstaller())
        return true;
    for (Component *component : core->orderedComponentsToInstall()) {
        if (core->isMaintainer() && component->isInstalled())
            continue;
        core->addLicenseItem(component->licenses());
    }
    const QHash<QString, QMap<QString, QString>> sorted = core->sortedLicenses();
    QStringList priorities = sorted.keys();
    std::sort(priorities.begin(), priorities.end());
    for (auto priority = priorities.crbegin(); priority != priorities.crend(); ++priority) {
        const QMap<QString, QString> licenses = sorted.value(*priority);
        QStringList names = licenses.keys();
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        for (const QString &name : qAsConst(names)) {
            if (d->m_autoAcceptLicenses || askUserAcceptLicense(d, name, licenses.value(name))) {
                qCDebug(lcInstallerInstallLog) << "License" << name << "accepted by user.";
            } else {
                d->logCommandFailure(QStringLiteral("License \"%1\" not accepted by user. Aborting.").arg(name));
                return false;
            }
        }
    }
    return true;
}

bool enableAllCategories(PackageManagerCore *core)
{
    bool enabled = false;
    for (const RepositoryCategory &category : core->settings().repositoryCategories()) {
        if (!category.isEnabled()) {
            core->enableRepositoryCategory(category.displayname(), true);
            enabled = true;
        }
    }
    return enabled;
}

void logNotFoundWithCurrentSelection()
{
    qCDebug(lcInstallerInstallLog).noquote() << "Components not found with the current selection."
                                             << "Searching from additional repositories";
}

bool calculateAndRun(PackageManagerCore *core, PackageManagerCorePrivate *d)
{
    const bool calculated = core->recalculateAllComponents();
    if (d->statusCanceledOrFailed()) {
        qCDebug(lcInstallerInstallLog) << "Installation canceled.";
        return false;
    }
    if (!calculated || !acceptLicenseAgreements(core, d))
        return false;
    try {
        core->loadComponentScripts(d->installerCalculator()->resolvedComponents(), true);
    } catch (const Error &error) {
        qCWarning(lcInstallerInstallLog).noquote() << error.message();
        d->noteCommandFailure(error.message());
        return false;
    }
    // The post-load scripts may have changed the selection or its values.
    if (!core->recalculateAllComponentsIfObserved())
        return false;
    // What goes and what comes, and the space it takes, are what the
    // confirmation asks about.
    tellBeforeConfirmation(d, htmlToString(core->componentResolveReasons()));

    const bool enoughSpace = core->checkAvailableSpace();
    tellBeforeConfirmation(d, core->availableSpaceMessage());
    if (!enoughSpace)
        d->noteCommandFailure(core->availableSpaceMessage());
    if (!enoughSpace || (!d->m_autoConfirmCommand && !askUserConfirmCommand(d))) {
        d->logCommandFailure(QStringLiteral("Installation aborted."));
        return false;
    }
    // An interrupt while the selection was calculated stops here, before
    // the run would set its status to running again.
    if (d->statusCanceledOrFailed())
        return false;
    if (!core->run())
        return false;
    core->writeMaintenanceTool();
    return true;
}

// A refused licence or confirmation leaves the status of the fetch, a
// success: the command must not end as if it had installed anything.
bool calculateComponentsAndRun(PackageManagerCore *core, PackageManagerCorePrivate *d)
{
    const bool ran = calculateAndRun(core, d);
    if (!ran && !d->statusCanceledOrFailed())
        d->setStatus(PackageManagerCore::Canceled);
    return ran;
}

// One attempt: fetch, select, run. False when a retry with every category
// enabled may still help.
bool fetchAndInstallStep(PackageManagerCore *core, PackageManagerCorePrivate *d,
                         const QStringList &components, bool &fallbackReposFetched)
{
    if (!core->fetchPackagesWithFallbackRepositories(components, fallbackReposFetched)) {
        // Repositories that cannot be read are no empty selection; another
        // category would not read them either, nor would an interrupted run.
        if (d->fetchFailed() || core->isInterrupted())
            return true;
        d->logCommandFailure(QStringLiteral("No components available with the current selection."));
        core->setCanceled();
        return false;
    }
    QString errorMessage;
    bool unstableAliasFound = false;
    if (core->checkComponentsForInstallation(components, errorMessage, unstableAliasFound,
                                             fallbackReposFetched)) {
        if (!errorMessage.isEmpty())
            qCDebug(lcInstallerInstallLog).noquote() << errorMessage;
        if (calculateComponentsAndRun(core, d)) {
            if (core->isOfflineGenerator())
                qCDebug(lcInstallerInstallLog) << "Created installer to:" << core->offlineBinaryName();
            else
                qCDebug(lcInstallerInstallLog) << "Components installed successfully";
        }
        return true;
    }
    if (unstableAliasFound && !fallbackReposFetched)
        return false;
    for (const QString &name : components) {
        const ComponentAlias *alias = core->aliasByName(name);
        if (alias && !alias->componentErrorMessage().isEmpty()) {
            qCWarning(lcInstallerInstallLog).noquote().nospace() << alias->componentErrorMessage();
            d->noteCommandFailure(alias->componentErrorMessage());
        }
    }
    qCDebug(lcInstallerInstallLog).noquote()
        << errorMessage + QLatin1String("No components available with the current selection.");
    for (const QString &reason : errorMessage.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        d->noteCommandFailure(reason);
    d->noteCommandFailure(QStringLiteral("No components available with the current selection."));
    return true;
}

PackageManagerCore::Status fetchComponentsAndInstall(PackageManagerCore *core,
                                                     PackageManagerCorePrivate *d,
                                                     const QStringList &components)
{
    core->defaultComponentModel();
    bool fallbackReposFetched = false;
    const qsizetype failuresBefore = d->m_commandFailures.size();
    if (!fetchAndInstallStep(core, d, components, fallbackReposFetched) && !fallbackReposFetched) {
        fallbackReposFetched = true;
        // What the first try found missing may be found now; its reasons go.
        d->m_commandFailures.resize(failuresBefore);
        d->setStatus(PackageManagerCore::Running);
        logNotFoundWithCurrentSelection();
        enableAllCategories(core);
        fetchAndInstallStep(core, d, components, fallbackReposFetched);
    }
    return core->status();
}

} // namespace

bool PackageManagerCore::fetchPackagesWithFallbackRepositories(const QStringList &components,
                                                               bool &fallBackReposFetched)
{
    const qsizetype failuresBefore = d_func()->m_commandFailures.size();
    if (fetchRemotePackagesTree(components))
        return true;
    if (status() != NoPackagesFound)
        return false;
    fallBackReposFetched = true;
    if (!enableAllCategories(this))
        return false;
    logNotFoundWithCurrentSelection();
    // The names the first fetch did not find may be in the categories.
    d_func()->m_commandFailures.resize(failuresBefore);
    return fetchRemotePackagesTree(components);
}

bool PackageManagerCore::checkComponentsForInstallation(const QStringList &components,
                                                        QString &errorMessage,
                                                        bool &unstableAliasFound,
                                                        bool fallbackReposFetched)
{
    bool found = false;
    ComponentModel *model = defaultComponentModel();
    for (const QString &name : components) {
        Component *component = componentByName(name);
        if (!component) {
            ComponentAlias *alias = aliasByName(name);
            if (!alias) {
                errorMessage.append(tr("Cannot install %1. Component not found.").arg(name)
                                    + QLatin1Char('\n'));
                continue;
            }
            if (alias->isUnstable()) {
                errorMessage.append(tr("Cannot select alias %1. There was a problem loading this "
                                       "alias, so it is marked unstable and cannot be selected.")
                                        .arg(name)
                                    + QLatin1Char('\n'));
                unstableAliasFound = true;
                setCanceled();
                return false;
            }
            if (alias->isVirtual()) {
                errorMessage.append(tr("Cannot select %1. Alias is marked virtual, meaning it "
                                       "cannot be selected manually.").arg(name)
                                    + QLatin1Char('\n'));
                continue;
            }
            // Missing optional components may turn up once every category
            // is searched; until then the alias waits for that retry.
            found = fallbackReposFetched || !alias->missingOptionalComponents();
            if (!found) {
                unstableAliasFound = true;
                setCanceled();
                return false;
            }
            alias->setSelected(true);
            continue;
        }
        const QModelIndex index = model ? model->indexOf(component) : QModelIndex();
        if (!index.isValid()) {
            if (component->isVirtual()) {
                errorMessage.append(tr("Cannot install %1. Component is virtual.").arg(name)
                                    + QLatin1Char('\n'));
                continue;
            }
            Component *ancestor = component->parentComponent();
            while (ancestor && !ancestor->isVirtual())
                ancestor = ancestor->parentComponent();
            errorMessage.append((ancestor
                ? tr("Cannot install %1. Component is a descendant of a virtual component %2.")
                      .arg(name, ancestor->name())
                : tr("Cannot install %1. Component not found.").arg(name)) + QLatin1Char('\n'));
            continue;
        }
        const QVariant checkState = model->data(index, Qt::CheckStateRole);
        if (checkState.isValid() || component->forcedInstallation()) {
            if (component->isInstalled()) {
                errorMessage.append(tr("Component %1 already installed").arg(name) + QLatin1Char('\n'));
            } else {
                model->setData(index, Qt::Checked, Qt::CheckStateRole);
                found = true;
            }
        } else if (!component->autoDependencies().isEmpty()) {
            errorMessage.append(tr("Cannot install component %1. Component is installed only as "
                                   "automatic dependency to %2.")
                                    .arg(name, component->autoDependencies().join(QLatin1Char(',')))
                                + QLatin1Char('\n'));
        } else if (!(model->flags(index) & Qt::ItemIsUserCheckable)) {
            errorMessage.append(tr("Cannot install component %1. Component is not checkable, meaning "
                                   "you have to select one of the subcomponents.").arg(name)
                                + QLatin1Char('\n'));
        } else if (component->isUnstable()) {
            errorMessage.append(tr("Cannot install component %1. There was a problem loading this "
                                   "component, so it is marked unstable and cannot be selected.")
                                    .arg(name)
                                + QLatin1Char('\n'));
        }
    }
    if (!found)
        setCanceled();
    return found;
}

PackageManagerCore::Status PackageManagerCore::installSelectedComponentsSilently(const QStringList &components)
{
    if (!isInstaller()) {
        setPackageManager();
        const QStringList installed = localInstalledPackages().keys();
        QStringList all = components + installed;
        all.removeDuplicates();
        if (installed.size() == all.size()) {
            d_func()->logCommandFailure(QStringLiteral("Components already installed."));
            return Canceled;
        }
    }
    return fetchComponentsAndInstall(this, d_func(), components);
}

PackageManagerCore::Status PackageManagerCore::createOfflineInstaller(const QStringList &componentsToAdd,
                                                                   HybridInstaller hybrid)
{
    setOfflineGenerator();
    d_func()->setHybridInstaller(hybrid);
    return fetchComponentsAndInstall(this, d_func(), componentsToAdd);
}

PackageManagerCore::Status PackageManagerCore::installDefaultComponentsSilently()
{
    Q_D(PackageManagerCore);
    d->m_defaultInstall = true;
    ComponentModel *model = defaultComponentModel();
    // Installing nothing after a failed fetch would end as a success.
    if (!fetchRemotePackagesTree() && (status() == Running || status() == Success))
        d->setStatus(Failure);
    // A run a signal stopped while the components were read has an empty
    // selection for that reason alone: it says only that it was canceled.
    if (d->statusCanceledOrFailed() || status() == NoPackagesFound || isInterrupted())
        return status();
    if (!model || (model->checkedState() & ComponentModel::AllUnchecked)) {
        d->logCommandFailure(QStringLiteral("No components available for default installation."));
        setCanceled();
        return status();
    }
    if (calculateComponentsAndRun(this, d))
        qCDebug(lcInstallerInstallLog) << "Components installed successfully.";
    return status();
}

bool PackageManagerCorePrivate::enableAllCategories()
{
    return Tavlo::enableAllCategories(m_core);
}

bool PackageManagerCorePrivate::calculateComponentsAndRun()
{
    return Tavlo::calculateComponentsAndRun(m_core, this);
}

PackageManagerCore::Status PackageManagerCore::removeInstallationSilently()
{
    Q_D(PackageManagerCore);
    setCompleteUninstallation(true);
    tellBeforeConfirmation(d, QStringLiteral("Complete uninstallation was chosen."));
    if (!d->m_autoConfirmCommand && !askUserConfirmCommand(d)) {
        d->logCommandFailure(QStringLiteral("Uninstallation aborted."));
        return status();
    }
    return run() ? Success : Failure;
}

// licences

bool PackageManagerCore::hasLicenses() const
{
    for (Component *component : orderedComponentsToInstall()) {
        if (isMaintainer() && component->isInstalled())
            continue;
        if (!component->licenses().isEmpty())
            return true;
    }
    return false;
}

void PackageManagerCore::addLicenseItem(const QHash<QString, QMap<QString, QVariant>> &licenses)
{
    Q_D(PackageManagerCore);
    for (auto it = licenses.cbegin(); it != licenses.cend(); ++it) {
        if (!d->m_licenseItems.contains(it.key()))
            d->m_licenseItems.insert(it.key(), it.value());
    }
}

void PackageManagerCore::clearLicenses()
{
    d_func()->m_licenseItems.clear();
}

QHash<QString, QMap<QString, QString>> PackageManagerCore::sortedLicenses()
{
    QHash<QString, QMap<QString, QString>> result;
    const QHash<QString, QVariantMap> &items = d_func()->m_licenseItems;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString priority = it.value().value(QLatin1String("priority")).toString();
        QMap<QString, QString> licenses = result.value(priority);
        licenses.insert(it.key(), it.value().value(QLatin1String("content")).toString());
        result.insert(priority, licenses);
    }
    return result;
}

} // namespace Tavlo
