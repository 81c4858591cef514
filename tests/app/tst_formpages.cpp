#include "entrytestutils.h"
#include "productpageform.h"
#include "repositorybuilder.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

// The component brings a page with the product selection before the
// component selection, and selects "sample.extra" for the product "p"
// with the target "t".
const char scComponentScript[] = R"(
function Component() {
    var products = gui.findChild(component.userInterface("ProductPage"), "Products");
    products.addItem("first", "p", "SDK", "Sample SDK", "The whole kit",
                     { "1": { "name": "Target T", "id": "t" } }, "Choose a target");
    products.addItem("second", "q", "Tool", "Sample tool", "");
    products.addItem("custom", "custom", "", "Custom installation", "Choose the components yourself");
    products.selectedChanged.connect(function(id, selected) {
        if (id !== "p.t")
            return;
        if (selected)
            installer.selectComponent("sample.extra");
        else
            installer.deselectComponent("sample.extra");
    });
    installer.addWizardPage(component, "ProductPage", Tavlo.ComponentSelection);
}
)";

// What every control script here begins with: note() writes a line to the
// notes file, and the pages around the forms are passed.
const char scControlPrelude[] = R"(
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function Controller() {
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
}
Controller.prototype.WelcomePageCallback = function() {
    gui.clickButton(buttons.CommitButton);
}
Controller.prototype.TargetDirectoryPageCallback = function() {
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.FinishedPageCallback = function() {
    gui.clickButton(buttons.FinishButton);
}
)";

// Notes the pages in their order; the product page chooses "p.t".
const char scControlScript[] = R"(
function extraRequested() {
    return installer.componentByName("sample.extra").installationRequested();
}
Controller.prototype.DynamicProductPageCallback = function() {
    var products = gui.findChild(gui.currentPageWidget(), "Products");
    note("products " + extraRequested() + " " + products.selectItem("p.t"));
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ComponentSelectionPageCallback = function() {
    note("components " + extraRequested());
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + extraRequested());
    gui.clickButton(buttons.CommitButton);
}
)";

// A component that brings the form "NamePage" with the line edit
// "nameEdit", fills it through the form's named child and finds it again
// through findChild, and shows the form as a page before the summary.
const char scNameForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>NamePage</class>
 <widget class="QWidget" name="NamePage">
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="QLineEdit" name="nameEdit"/></item>
  </layout>
 </widget>
</ui>
)";

const char scNameComponentScript[] = R"(
function Component() {
    var form = component.userInterface("NamePage");
    form.nameEdit.text = "from the component";
    installer.setValue("FoundChild", form.findChild("nameEdit").objectName);
    installer.addWizardPage(component, "NamePage", Tavlo.ReadyForInstallation);
}
)";

// Reaches the page's form through gui.pageWidgetByObjectName, as the
// script API describes it, and types into it.
const char scNameControlScript[] = R"(
Controller.prototype.ComponentSelectionPageCallback = function() {
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.DynamicNamePageCallback = function() {
    var form = gui.pageWidgetByObjectName("DynamicNamePage");
    note("form " + form.objectName + ": " + form.nameEdit.text + ", " + installer.value("FoundChild"));
    form.nameEdit.text = "typed";
    gui.clickButton(buttons.NextButton);
}
Controller.prototype.ReadyForInstallationPageCallback = function() {
    note("ready " + gui.pageWidgetByObjectName("DynamicNamePage").findChild("nameEdit").text);
    gui.clickButton(buttons.CommitButton);
}
)";

TestSupport::RepositoryPackage package(const QString &name, const QString &file)
{
    TestSupport::RepositoryPackage result;
    result.name = name;
    result.displayName = name;
    result.archives.first().files = { { file, QByteArray("content of ") + name.toUtf8() + '\n' } };
    return result;
}

} // namespace

// The installer under a private X server with a component whose form holds
// the product selection: the product chosen there selects a component, which
// is then installed.
class tst_FormPages : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void productChoiceSelectsComponent();
    void scriptsReachFormChildren();

private:
    // Runs the sample installer on repository with the control script
    // (NOTES replaced by the notes file); returns its exit code.
    int runWizard(const QString &repository, const QString &controlScript, QString *log);

    XvfbFixture m_server;
};

void tst_FormPages::productChoiceSelectsComponent()
{
    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    TestSupport::RepositoryPackage forms = withProductPage(
        package(QStringLiteral("sample.forms"), QStringLiteral("forms.txt")), scComponentScript);
    forms.isDefault = true;
    spec.packages = { forms, package(QStringLiteral("sample.extra"), QStringLiteral("extra.txt")) };
    const QString repository = m_dir->filePath(QStringLiteral("repository"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, repository, &error), qPrintable(error));

    QString log;
    const int exitCode = runWizard(repository, QString::fromLatin1(scControlScript), &log);
    QCOMPARE(QString::fromUtf8(fileBytes(m_dir->filePath(QStringLiteral("notes.txt")))),
             QStringLiteral("products false true\ncomponents true\nready true\n"));
    QVERIFY2(exitCode == 0, qPrintable(log));
    const QString target = m_dir->filePath(QStringLiteral("target"));
    QCOMPARE(fileBytes(target + QLatin1String("/extra.txt")), QByteArray("content of sample.extra\n"));
    const QByteArray registry = fileBytes(target + QLatin1String("/components.xml"));
    QVERIFY2(registry.contains("<Name>sample.extra</Name>"), registry.constData());
    QVERIFY2(registry.contains("<Name>sample.forms</Name>"), registry.constData());
}

int tst_FormPages::runWizard(const QString &repository, const QString &controlScript, QString *log)
{
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QString script = QString::fromLatin1(scControlPrelude) + controlScript;
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(script.toUtf8());
    file.close();

    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = m_server.environment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess wizard;
    wizard.setProcessEnvironment(environment);
    wizard.setProcessChannelMode(QProcess::MergedChannels);
    wizard.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                 { QStringLiteral("--script"), scriptPath,
                   QStringLiteral("--set-temp-repository"), QUrl::fromLocalFile(repository).toString(),
                   QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                   QStringLiteral("TargetDir=") + m_dir->filePath(QStringLiteral("target")) });
    if (!wizard.waitForFinished(60000))
        wizard.kill();
    wizard.waitForFinished();
    *log = QString::fromLocal8Bit(wizard.readAll());
    return wizard.exitStatus() == QProcess::NormalExit ? wizard.exitCode() : -1;
}

// A component script and a control script written from the script API
// reach a form's children by name: the component through its user
// interface, the control script through the page's widget.
void tst_FormPages::scriptsReachFormChildren()
{
    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    TestSupport::RepositoryPackage named = package(QStringLiteral("sample.named"), QStringLiteral("named.txt"));
    named.isDefault = true;
    named.scriptFile = QStringLiteral("installscript.qs");
    named.scriptText = scNameComponentScript;
    named.metaFiles.append({ QStringLiteral("namepage.ui"), QByteArray(scNameForm) });
    named.extraElements.append({ QStringLiteral("UserInterfaces"), QStringLiteral("namepage.ui") });
    spec.packages = { named };
    const QString repository = m_dir->filePath(QStringLiteral("repository"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, repository, &error), qPrintable(error));

    QString log;
    const int exitCode = runWizard(repository, QString::fromLatin1(scNameControlScript), &log);
    QCOMPARE(QString::fromUtf8(fileBytes(m_dir->filePath(QStringLiteral("notes.txt")))),
             QStringLiteral("form NamePage: from the component, nameEdit\nready typed\n"));
    QVERIFY2(exitCode == 0, qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("TypeError")), qPrintable(log));
    QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("target/named.txt"))),
             QByteArray("content of sample.named\n"));
}

QTEST_MAIN(tst_FormPages)

#include "tst_formpages.moc"
