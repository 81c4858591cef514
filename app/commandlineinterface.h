#ifndef COMMANDLINEINTERFACE_H
#define COMMANDLINEINTERFACE_H

#include "sdkapp.h"

#include <QtCore/QCoreApplication>

#include <memory>

class InterruptSignalHandler;

// The headless front end: one command per process, its status the exit code.
class CommandLineInterface : public SDKApp<QCoreApplication>
{
    Q_OBJECT
    Q_DISABLE_COPY(CommandLineInterface)

public:
    CommandLineInterface(int &argc, char **argv);
    ~CommandLineInterface() override;

    int checkUpdates();
    int installPackages();
    int listInstalledPackages();
    int searchAvailablePackages();
    int updatePackages();
    int uninstallPackages();
    int removeInstallation();
    int createOfflineInstaller(int hybrid);
    int clearLocalCache();

    // Says on standard error, whatever the logging rules, which repository
    // could not be read and, when the command failed (result not 0), why.
    void reportFailures(int result) const;

private:
    // Logs the reason a command stops with as a warning and keeps it for
    // reportFailures().
    void refuse(const QString &reason);

    bool initialize();
    // initialize(), then refuse with the text when this is an installer.
    bool initializeForMaintenance(const char *refusal);
    bool setTargetDir();
    QHash<QString, QString> parsePackageFilters();
    QString pattern() const;
    // The repositories could not be read.
    bool fetchFailed() const;
    int search();

    // Runs a command's work: a Tavlo::Error fails it, and a signal that
    // stopped it makes it canceled.
    template<typename Run>
    int guarded(Run run);

    QStringList m_positionalArguments;
    QStringList m_failures;
    QString m_keptLog; // the line that names the log a failed installation keeps
    std::unique_ptr<InterruptSignalHandler> m_interrupts;
};

#endif // COMMANDLINEINTERFACE_H
