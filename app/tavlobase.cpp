/*
 * Runs the graphical installer from start-up to exit code. run() prepares the core, registers the
 * bundled fonts, sets up the login dialog and the interrupt handling, then hands the core and the
 * matching wizard to a controller and enters the event loop. What it keeps on the stack is torn
 * down in reverse order when it returns, while m_core lives on until the destructor. The exit code
 * comes from the first of start-up, controller and loop to fail, or else from the state of the
 * core.
 */
#include "tavlobase.h"

#include "credentialsprompt.h"
#include "dialogcredentialsprompt.h"
#include "fallbackfont.h"
#include "init.h"
#include "installergui.h"
#include "interruptsignalhandler.h"
#include "maintenancegui.h"
#include "messageboxhandler.h"
#include "tabcontroller.h"
#include "wexel.h"
#include "wizardinterruption.h"

#include <QtGui/QFontDatabase>

TavloBase::TavloBase(int &argc, char **argv)
    : SDKApp<QApplication>(argc, argv)
{
    Tavlo::init(); // operations by name, before any core exists
}

TavloBase::~TavloBase()
{
    // This body runs before the QApplication base is destroyed, so the core still has an
    // application while it goes down.
    delete m_core;
}

int TavloBase::run()
{
    // Before the first window, which might be the message below.
    FallbackFont::useWhereTheMachineHasNone();

    QString errorMessage;
    if (!init(errorMessage)) {
        Tavlo::MessageBoxHandler::information(Tavlo::MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("UnableToStart"), tr("Unable to start installer"), errorMessage,
            QMessageBox::Ok);
        return 1;
    }

    const QCommandLineParser &options = m_parser.parser();
    if (options.isSet(QLatin1String("show-virtual-components"))) {
        QFont font;
        font.setItalic(true);
        Tavlo::PackageManagerCore::setVirtualComponentsFont(font);
    }

    const QStringList languages = QLocale().uiLanguages();
    qCDebug(Tavlo::lcInstallerInstallLog).noquote() << "Language:"
        << (languages.isEmpty() ? QLatin1String("No UI language set") : languages.first());

    const QDir fonts(QLatin1String(":/fonts"));
    for (const QFileInfo &font : fonts.entryInfoList(QDir::Files)) {
        qCDebug(Tavlo::lcDeveloperBuild) << "Registering custom font" << font.absoluteFilePath();
        // A font that cannot be registered costs only a warning; the wizard still starts.
        if (QFontDatabase::addApplicationFont(font.absoluteFilePath()) == -1)
            qCWarning(Tavlo::lcDeveloperBuild) << "Failed to register font!";
    }

    // Logins asked for during the wizard's fetches and tests come as dialogs.
    Tavlo::DialogCredentialsPrompt credentialsPrompt;
    Tavlo::CredentialsPrompt::setDialogPrompt(&credentialsPrompt);
    // Declared after credentialsPrompt and so destroyed before it: every later return clears the
    // registration while the prompt still exists.
    struct PromptReset {
        ~PromptReset() { Tavlo::CredentialsPrompt::setDialogPrompt(nullptr); }
    } promptReset;

    // Outlives the controller, whose end may still write the maintenance tool.
    InterruptSignalHandler interrupts;
    WizardInterruption interruption(&interrupts, m_core);

    TabController controller(nullptr);
    controller.setManager(m_core);
    controller.setControlScript(controlScript());
    Tavlo::PackageManagerGui *gui = nullptr;
    if (m_core->isInstaller())
        gui = new InstallerGui(m_core);
    else
        gui = new MaintenanceGui(m_core);
    controller.setGui(gui);
    interruption.setGui(gui);

    emit m_core->guiElementsReady();

    // A non-zero result becomes the exit code, and the event loop is not entered.
    const int result = controller.init();
    if (result != 0)
        return result;

    m_core->saveGivenArguments(options.optionNames());

    if (options.isSet(QLatin1String("wexel-port"))) {
        bool ok = false;
        // "abc" does not parse and becomes 0, "70000" parses but is out of range: both end in the
        // warning below.
        int port = options.value(QLatin1String("wexel-port")).toInt(&ok);
        if (!ok)
            port = 0;
        if (port >= 1 && port <= 65535) {
            // Never inside the log statement: its arguments run only with the category on.
            const bool attaching = Wexel::allowAttaching(quint16(port));
            qCDebug(Tavlo::lcDeveloperBuild) << "Attach to wexel port" << port << "succeeded: " << attaching;
        } else {
            qWarning().noquote() << "Invalid Wexel port:" << port;
        }
    }

    // A non-zero loop result wins over the state of the core. After 0, success gives 0, cancelling
    // gives 3 and any other status gives 1.
    const int loopResult = exec();
    if (loopResult != 0)
        return loopResult;
    if (m_core->finishedWithSuccess())
        return 0;
    switch (m_core->status()) {
    case Tavlo::PackageManagerCore::Success:
        return 0;
    case Tavlo::PackageManagerCore::Canceled:
        return 3;
    default:
        return 1;
    }
}
