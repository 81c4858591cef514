#ifndef WIZARDINTERRUPTION_H
#define WIZARDINTERRUPTION_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

class InterruptSignalHandler;

namespace Tavlo {
class PackageManagerCore;
class PackageManagerGui;
}

// What a signal does to the wizard: on the run page what Cancel does there
// (the run rolls back, or finishes when it is past that point), and the
// wizard closes once the run has ended; on any other page the wizard closes
// at once. The exit code is the core's status, as for a wizard the user closed.
class WizardInterruption : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WizardInterruption)

public:
    WizardInterruption(InterruptSignalHandler *handler, Tavlo::PackageManagerCore *core,
                       QObject *parent = nullptr);

    void setGui(Tavlo::PackageManagerGui *gui);

private Q_SLOTS:
    void onSignal();
    void onRunEnded();

private:
    void closeDialogs();
    void closeWizard();

    InterruptSignalHandler *m_handler;
    Tavlo::PackageManagerCore *m_core;
    QPointer<Tavlo::PackageManagerGui> m_gui;
    bool m_runEnded = false;
    bool m_closeWhenRunEnds = false;
};

#endif // WIZARDINTERRUPTION_H
