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

// Notes the pages in their order; the product page chooses "p.t".
const char scControlScript[] = R"(
function note(text) {
    installer.performOperation("AppendFile", [NOTES, text + "\n"]);
}
function extraRequested() {
    return installer.componentByName("sample.extra").installationRequested();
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
Controller.prototype.FinishedPageCallback = function() {
    gui.clickButton(buttons.FinishButton);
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

private:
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

    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QString script = QString::fromLatin1(scControlScript);
    script.replace(QLatin1String("NOTES"), QLatin1Char('"') + notes + QLatin1Char('"'));
    const QString scriptPath = m_dir->filePath(QStringLiteral("control.qs"));
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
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
    const QString log = QString::fromLocal8Bit(wizard.readAll());

    QCOMPARE(QString::fromUtf8(fileBytes(notes)),
             QStringLiteral("products false true\ncomponents true\nready true\n"));
    QVERIFY2(wizard.exitStatus() == QProcess::NormalExit && wizard.exitCode() == 0, qPrintable(log));
    const QString target = m_dir->filePath(QStringLiteral("target"));
    QCOMPARE(fileBytes(target + QLatin1String("/extra.txt")), QByteArray("content of sample.extra\n"));
    const QByteArray registry = fileBytes(target + QLatin1String("/components.xml"));
    QVERIFY2(registry.contains("<Name>sample.extra</Name>"), registry.constData());
    QVERIFY2(registry.contains("<Name>sample.forms</Name>"), registry.constData());
}

QTEST_MAIN(tst_FormPages)

#include "tst_formpages.moc"
