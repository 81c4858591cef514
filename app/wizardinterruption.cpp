#include "wizardinterruption.h"

#include "interruptsignalhandler.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

WizardInterruption::WizardInterruption(InterruptSignalHandler *handler,
                                       Tavlo::PackageManagerCore *core, QObject *parent)
    : QObject(parent)
    , m_handler(handler)
    , m_core(core)
{
    connect(handler, &InterruptSignalHandler::received, this, &WizardInterruption::onSignal);
}

void WizardInterruption::setGui(Tavlo::PackageManagerGui *gui)
{
    m_gui = gui;
    // Queued and connected after the wizard's own connections, so that the
    // wizard has turned to its finished page first; closed before, it would
    // show itself again there.
    using Core = Tavlo::PackageManagerCore;
    for (auto ended : { &Core::installationFinished, &Core::uninstallationFinished,
                        &Core::offlineGenerationFinished }) {
        connect(m_core, ended, this, &WizardInterruption::onRunEnded, Qt::QueuedConnection);
    }
    // A restarted wizard is a new run.
    connect(gui, &Tavlo::PackageManagerGui::gotRestarted, this, [this] { m_runEnded = false; });
}

void WizardInterruption::onSignal()
{
    // Nobody answers a question any more; its default lets the run go on.
    closeDialogs();
    const bool onRunPage = m_gui && m_gui->currentId() == Tavlo::PackageManagerCore::PerformInstallation;
    if (onRunPage && !m_runEnded) {
        m_handler->stopCore(m_core);
        m_closeWhenRunEnds = true;
        return;
    }
    m_handler->closeWindow();
    closeWizard();
}

void WizardInterruption::onRunEnded()
{
    m_runEnded = true;
    if (m_closeWhenRunEnds)
        closeWizard();
}

void WizardInterruption::closeDialogs()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog != m_gui.data() && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

// After a run, as Finish does (without starting a program the finished page
// offers): the exit code is the run's. Before, as Cancel does without asking.
void WizardInterruption::closeWizard()
{
    if (!m_gui || !m_gui->isVisible())
        return;
    // Past the checks of the current page that accept() would make: nobody
    // is there to answer them.
    if (m_runEnded)
        m_gui->QDialog::done(QDialog::Accepted);
    else
        m_gui->rejectWithoutPrompt();
    // The last window closed quits only a running event loop; a signal read
    // while the wizard was still being set up comes before it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
