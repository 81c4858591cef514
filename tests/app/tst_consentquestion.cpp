/*
 * Installs one small component headlessly, once per way of answering the usage statistics
 * question, and checks three traces of the outcome: the value the component's script prints, the
 * mode left in the settings files, and whether the question showed up in the output.
 * initTestCase() builds the repository and the installer once, and every row reuses them. Each row
 * then gets its own home, target and cache below m_dir, so a mode stored by one row is not what
 * the next one reads.
 */
#include "configuredinstaller.h"
#include "entrytestutils.h"
#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

namespace {

const char scOrganization[] = "BrenvoProject";
// QSettings takes the part before the slash as the group, so this is the key
// StatisticsCollectionMode in the section [UserFeedback].
const char scModeKey[] = "UserFeedback/StatisticsCollectionMode";

// Opens the INI file afresh, so it sees what the finished installer wrote. A missing file or key
// gives an empty string, which is how the rows express "nothing was stored".
QString storedIn(const QString &configHome, const char *application)
{
    const QSettings settings(configHome + QLatin1Char('/') + QLatin1String(scOrganization) + QLatin1Char('/')
                                 + QLatin1String(application) + QStringLiteral(".conf"),
                             QSettings::IniFormat);
    return settings.value(QLatin1String(scModeKey)).toString();
}

} // namespace

// A headless installation by an installer that names a usage collector:
// only an answer to the consent question itself decides.
class tst_ConsentQuestion : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void answers_data();
    void answers();

private:
    // Holds the repository and the installer for all rows; it is removed with the test object, so
    // neither may move to the per-row directory.
    QTemporaryDir m_shared;
    QString m_installer;
};

// The repository has to exist first, because its file URL is written into the configuration the
// installer is made from.
void tst_ConsentQuestion::initTestCase()
{
    QVERIFY(m_shared.isValid());
    // The component's script shows the value it sees.
    TestSupport::RepositoryPackage package;
    package.name = QStringLiteral("consent.base");
    package.displayName = package.name;
    package.archives.clear();
    package.scriptFile = QStringLiteral("installscript.qs");
    package.scriptText = "function Component() {"
                         " console.log(\"approved=\" + installer.value(\"TelemetryPluginApproved\") + \";\"); }";
    TestSupport::RepositorySpec spec;
    spec.packages = { package };
    const QString repository = m_shared.filePath(QStringLiteral("repository"));
    QString error;
    QVERIFY2(TestSupport::RepositoryBuilder::write(spec, repository, &error), qPrintable(error));

    const QByteArray config = QStringLiteral(
        "<?xml version=\"1.0\"?><Installer><Name>Consent</Name><Version>1.0.0</Version>"
        "<Title>Consent</Title><UsageStatisticsServer>localhost:1</UsageStatisticsServer>"
        "<UsageStatisticsToken>secret</UsageStatisticsToken><RemoteRepositories>"
        "<Repository><Url>%1</Url></Repository></RemoteRepositories></Installer>")
        .arg(QUrl::fromLocalFile(repository).toString()).toUtf8();
    m_installer = makeConfiguredInstaller(m_shared.path(), QStringLiteral("consent-installer"),
                                          { { QStringLiteral("config.xml"), config } }, &error);
    QVERIFY2(!m_installer.isEmpty(), qPrintable(error));
}

// "before" is a mode stored ahead of the run, "stored" the mode expected afterwards, and "seen"
// the text the script prints.
void tst_ConsentQuestion::answers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("typed"); // null: no terminal
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("asked");
    const QString enabled = QStringLiteral("DetailedUsageStatistics");
    const QString disabled = QStringLiteral("UsageStatisticsDisabled");
    QTest::newRow("answered yes") << QStringList{ "--auto-answer", "telemetry-question=Yes" } << QByteArray()
                                  << "" << enabled << "true" << true;
    QTest::newRow("answered no") << QStringList{ "--auto-answer", "telemetry-question=No" } << QByteArray()
                                 << "" << disabled << "false" << true;
    QTest::newRow("typed no") << QStringList() << QByteArray("No\n") << "" << disabled << "false" << true;
    // From here to "end of input" the question is asked but gets no answer of its own: the script
    // sees "false", and nothing is stored, unlike an explicit No, which is recorded.
    QTest::newRow("accept messages") << QStringList{ "--accept-messages" } << QByteArray() << "" << "" << "false"
                                     << true;
    QTest::newRow("reject messages") << QStringList{ "--reject-messages" } << QByteArray() << "" << "" << "false"
                                     << true;
    QTest::newRow("default answer") << QStringList{ "--default-answer" } << QByteArray() << "" << "" << "false"
                                    << true;
    QTest::newRow("no terminal") << QStringList() << QByteArray() << "" << "" << "false" << true;
    // The character 4 is what a terminal takes as end of input; unlike the null array of "no
    // terminal", it is typed.
    QTest::newRow("end of input") << QStringList() << QByteArray("\x04") << "" << "" << "false" << true;
    QTest::newRow("decided before") << QStringList() << QByteArray() << enabled << enabled << "true" << false;
}

void tst_ConsentQuestion::answers()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, typed);
    QFETCH(QString, before);
    QFETCH(QString, stored);
    QFETCH(QString, seen);
    QFETCH(bool, asked);
    const QString home = m_dir->filePath(QStringLiteral("home"));
    const QString configHome = home + QStringLiteral("/.config");
    QVERIFY(QDir().mkpath(configHome));
    // The block matters: the settings object writes its file at the latest when it is destroyed,
    // which is before the installer starts.
    if (!before.isEmpty()) {
        QSettings settings(configHome + QStringLiteral("/BrenvoProject/UserFeedback.BrenvoTools.conf"),
                           QSettings::IniFormat);
        settings.setValue(QLatin1String(scModeKey), before);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the installer at this row's settings instead of those of the user running the test.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Licences and the command are confirmed for every row, so only the row's own options bear on
    // the consent question.
    const QStringList arguments = QStringList{ QStringLiteral("--verbose"), QStringLiteral("install"),
        QStringLiteral("consent.base"), QStringLiteral("--root"), m_dir->filePath(QStringLiteral("target")),
        QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
        QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") } + options;
    startWithInput(&process, m_installer, arguments, typed);
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(output.right(3000)));
    // The semicolon closes the value, so "approved=;" cannot pass for "approved=false;".
    QVERIFY2(output.contains(QStringLiteral("approved=%1;").arg(seen)), qPrintable(output.right(3000)));
    // The space and colon tell the question from the option "telemetry-question=Yes", should the
    // output repeat the arguments.
    QCOMPARE(output.contains(QLatin1String("telemetry-question :")), asked);
    QCOMPARE(storedIn(configHome, "UserFeedback.BrenvoTools"), stored);
    // A fresh answer lands in both files, so "answered no" finds UsageStatisticsDisabled twice. An
    // earlier decision was put in the first file only and is not copied, so "decided before"
    // expects an empty string here.
    QCOMPARE(storedIn(configHome, "UserFeedback.BrenvoCreator"), before.isEmpty() ? stored : QString());
    // A headless run never starts the tracker.
    QVERIFY(!QFileInfo::exists(configHome + QStringLiteral("/BrenvoProject/OvaloTrackerGlobal.conf")));
}

QTEST_GUILESS_MAIN(tst_ConsentQuestion)

#include "tst_consentquestion.moc"
