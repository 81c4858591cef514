#ifndef TAVLO_TESTS_APP_WIZARDSCRIPTS_H
#define TAVLO_TESTS_APP_WIZARDSCRIPTS_H

// Control scripts that drive the sample's wizards, for the tests that start
// the executables. The test replaces NOTES by the quoted path of a file that
// collects what the callbacks saw.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace WizardScripts {

// note(text) appends a line to NOTES. shoot(name) saves the whole screen as
// ShotDir/name.png with the grab tool ShotTool, when the run names one.
inline constexpr char Prelude[] = R"(
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function child(name) {
    return gui.findChild(gui.currentPageWidget(), name);
}
function shoot(name) {
    var tool = installer.value("ShotTool");
    if (tool == "")
        return;
    // The new page is laid out and painted only once the callback has
    // returned: showing it again lays it out, repaint() paints it now.
    var page = gui.currentPageWidget();
    page.hide();
    page.show();
    page.repaint();
    var result = installer.execute(tool, ["-display", installer.environmentVariable("DISPLAY"),
        "-window", "root", installer.value("ShotDir") + "/" + name + ".png"]);
    note("shot " + name + " " + result[1]);
}
function Controller() {}
)";

// The installer: past the welcome page (the introduction page goes on by
// itself), the licence ticked, the defaults kept.
inline constexpr char Install[] = R"(
Controller.prototype.WelcomePageCallback = function() {
    note("welcome");
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction");
}
Controller.prototype.TargetDirectoryPageCallback = function() {
    note("target");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    note("licence");
    child("AcceptLicenseCheckBox").checked = true;
    gui.clickButton(buttons.NextButton);
}
)";

// The maintenance tool: keep adding and removing, drop sample.tools.
inline constexpr char Remove[] = R"(
Controller.prototype.IntroductionPageCallback = function() {
    note("introduction " + child("PackageManagerRadioButton").checked);
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components");
    installer.deselectComponent("sample.tools");
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.LicenseAgreementPageCallback = function() {
    note("licence");
    gui.clickButton(buttons.NextButton);
}
)";

// Both: Commit on the summary; on the last page the message, the picture
// and Finish.
inline constexpr char Closing[] = R"(
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + gui.isButtonEnabled(buttons.CommitButton));
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.PerformInstallationPageCallback = function() {
    note("perform");
}
Controller.prototype.FinishedPageCallback = function() {
    note("finished " + child("MessageLabel").text);
    shoot(installer.isInstaller() ? "install-finished" : "remove-finished");
    gui.clickButton(buttons.FinishButton);
}
)";

// What a run left: its exit code, the notes and its output.
struct Run {
    int exitCode = -1;
    QString notes;
    QString log;
};

// Writes the prelude, body and closing to path with notes named in it.
inline bool write(const QString &path, const char *body, const QString &notes)
{
    QString script = QString::fromLatin1(Prelude) + QString::fromLatin1(body)
        + QString::fromLatin1(Closing);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(script.toUtf8()) == script.toUtf8().size();
}

// The grab tool the scripts' shoot() runs, or empty when it is not installed.
inline QString shotTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("import"));
}

// Starts program with arguments in folder (default: the test's own), with
// HOME in dir and the given environment, and waits for it. With a script
// body it runs as a wizard driven by that script (notes, control script in
// dir, shots into shots); the environment then names the X server.
inline Run start(const QString &program, const QStringList &arguments, QProcessEnvironment environment,
                 const QString &dir, const char *body = nullptr, const QString &shots = QString(),
                 const QString &folder = QString())
{
    const QString notes = dir + QLatin1String("/notes.txt");
    QFile::remove(notes);
    QStringList all = arguments;
    if (body) {
        const QString script = dir + QLatin1String("/control.qs");
        if (!write(script, body, notes))
            return Run();
        all = QStringList{ QStringLiteral("--script"), script, QStringLiteral("ShotDir=") + shots,
                           QStringLiteral("ShotTool=") + shotTool() }
            + arguments;
    }
    const QString home = dir + QLatin1String("/home");
    QDir().mkpath(home);
    environment.insert(QStringLiteral("HOME"), home);

    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, all);
    if (!process.waitForFinished(50000))
        process.kill();
    process.waitForFinished();
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.log = QString::fromLocal8Bit(process.readAll());
    QFile file(notes);
    if (file.open(QIODevice::ReadOnly))
        run.notes = QString::fromUtf8(file.readAll());
    return run;
}

// Empty when path holds a picture of more than one colour (the test's X
// server has a black background); otherwise what is wrong with it.
inline QString shotProblem(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return QStringLiteral("no picture in ") + path;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return QString();
        }
    }
    return QStringLiteral("a single colour in ") + path;
}

} // namespace WizardScripts

#endif // TAVLO_TESTS_APP_WIZARDSCRIPTS_H
