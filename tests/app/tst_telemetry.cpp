/*
 * Checks how the choice about usage statistics is shown, made, stored and handed on. The widget
 * tests drive the two radio buttons directly, while the decision tests pass a choice to
 * TelemetryConsent and read it back from the settings of two applications and from a value in the
 * installer core. Those settings are the state the tests share, so they are cleared before each
 * row. main() has to move the home folder before anything opens a settings file, and the last test
 * adds a server process with a settings folder of its own.
 */
#include "trackerhome.h"
#include "binarymarker.h"
#include "clickablecheckboxlabel.h"
#include "ovalotrackerconfigurator.h"
#include "packagemanagercore.h"
#include "qovalotracker.h"
#include "qsettingswrapper.h"
#include "remoteclient.h"
#include "telemetryconsent.h"
#include "telemetrystrings.h"
#include "telemetrywidget.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QRadioButton>

#include <memory>

using Tavlo::PackageManagerCore;

namespace {

// Reads through plain QSettings and not the wrapper, so it shows this process's own file even
// while the remote client is active. The result is empty when nothing is stored.
QString stored(const char *application)
{
    QSettings settings{ QLatin1String(TelemetryStrings::ORGANIZATION), QLatin1String(application) };
    return settings.value(QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY)).toString();
}

// Clears both applications, because one decision is written to both and a leftover in either would
// spoil the next row.
void clearStored()
{
    for (const char *application : { TelemetryStrings::TOOLS_APPLICATION, TelemetryStrings::CREATOR_APPLICATION }) {
        QSettings settings{ QLatin1String(TelemetryStrings::ORGANIZATION), QLatin1String(application) };
        settings.clear();
    }
}

} // namespace

class tst_Telemetry : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so the checks for an empty start in decision() hold for
    // every row.
    void init()
    {
        clearStored();
    }

    // The last two rows pin down that the stored text is matched exactly:
    // "detailedusagestatistics" differs only in case and still leaves both buttons unchecked, just
    // as an empty value does.
    void widgetStart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("consent") << "DetailedUsageStatistics" << true << false;
        QTest::newRow("refusal") << "UsageStatisticsDisabled" << false << true;
        QTest::newRow("nothing stored") << "" << false << false;
        QTest::newRow("other case") << "detailedusagestatistics" << false << false;
        QTest::newRow("other text") << "Enabled" << false << false;
    }

    void widgetStart()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QFETCH(bool, disabled);
        TelemetryWidget widget;
        // Connected before the value is set, so that the signal of that call is counted. One
        // signal is expected even for a value that checks neither button.
        QSignalSpy completeChanged(&widget, &TelemetryWidget::completeChanged);
        widget.setInitialStatisticValue(value);
        QCOMPARE(completeChanged.size(), 1);
        auto *enable = widget.findChild<QRadioButton *>(QStringLiteral("enableStatisticRadioButton"));
        auto *disable = widget.findChild<QRadioButton *>(QStringLiteral("disableStatisticRadioButton"));
        QVERIFY(enable && disable);
        QCOMPARE(enable->isChecked(), enabled);
        QCOMPARE(disable->isChecked(), disabled);
        // statisticsEnabled() is false both for a refusal and for no choice at all; isComplete()
        // is what tells them apart.
        QCOMPARE(widget.isComplete(), enabled || disabled);
        QCOMPARE(widget.statisticsEnabled(), enabled);
    }

    // Pins the object names, margins and texts of the form. The other tests find the buttons by
    // these names, so renaming one breaks them too.
    void widgetShape()
    {
        TelemetryWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("TelemetryPluginForm"));
        QCOMPARE(widget.layout()->objectName(), QStringLiteral("verticalLayout"));
        QCOMPARE(widget.layout()->contentsMargins().left(), 0);
        QVERIFY(widget.layout()->itemAt(0)->widget()->inherits("Tavlo::HorizontalRuler"));
        auto *label = widget.findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(label);
        QVERIFY(label->openExternalLinks());
        QVERIFY(label->wordWrap());
        // The label is made of three parts in a row: the consent paragraph, two line breaks and
        // the link to the privacy policy. Only the first and last are compared with fixed text, at
        // the start and the end.
        QVERIFY(label->text().startsWith(TelemetryStrings::consentParagraph() + QLatin1String("<br><br>")));
        QVERIFY(label->text().endsWith(QStringLiteral(
            " <a href=https://privacy.tavlo.example><span style=\"text-decoration:none;color:#1EC974;\">"
            "Privacy policy.</span></a>")));
        auto *group = widget.findChild<QGroupBox *>(QStringLiteral("statisticGroupBox"));
        QVERIFY(group);
        QCOMPARE(group->title(), QString());
        QCOMPARE(group->layout()->objectName(), QStringLiteral("verticalLayout_2"));
        QCOMPARE(group->layout()->contentsMargins().left(), 0);
        QCOMPARE(widget.findChild<QRadioButton *>(QStringLiteral("enableStatisticRadioButton"))->text(),
                 QStringLiteral("Help us to improve and enable sending usage statistics"));
        QCOMPARE(widget.findChild<QRadioButton *>(QStringLiteral("disableStatisticRadioButton"))->text(),
                 QStringLiteral("Disable sending usage statistics"));
    }

    void clickCompletes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enable") << "enableStatisticRadioButton" << true;
        QTest::newRow("disable") << "disableStatisticRadioButton" << false;
    }

    void clickCompletes()
    {
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        TelemetryWidget widget;
        // An empty value leaves the widget undecided, so the click below is what completes it.
        widget.setInitialStatisticValue(QString());
        widget.resize(520, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(!widget.isComplete());
        // Created after the initial value is set, which sends the same signal. The count below is
        // then that of the click alone.
        QSignalSpy completeChanged(&widget, &TelemetryWidget::completeChanged);
        auto *radio = widget.findChild<QRadioButton *>(button);
        // A radio button reacts only on its indicator and text. The widget is 520 pixels wide, so
        // the centre of a stretched button can lie beyond its text; a point 8 pixels from the left
        // edge hits the indicator.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QCOMPARE(completeChanged.size(), 1);
        QVERIFY(widget.isComplete());
        QCOMPARE(widget.statisticsEnabled(), enabled);
        // The pictures go next to the test program and carry the button's name, for example
        // telemetrywidget-enableStatisticRadioButton.png. A picture that cannot be saved fails the
        // test.
        const QString shots = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(shots);
        QVERIFY(widget.grab().save(QStringLiteral("%1/telemetrywidget-%2.png").arg(shots, button)));
    }

    void checkboxLabel()
    {
        // The parent is on the stack and owns both children, which is why neither is deleted here.
        QWidget parent;
        auto *box = new QCheckBox(&parent);
        auto *label = new ClickableCheckboxLabel(box, QStringLiteral("licenseLabel"),
                                                 QStringLiteral("I accept the <b>licence</b>."), &parent);
        QCOMPARE(label->objectName(), QStringLiteral("licenseLabel"));
        QCOMPARE(label->textFormat(), Qt::RichText);
        QSignalSpy toggled(box, &QCheckBox::toggled);
        // A press without a release must already toggle the box, and a second press must toggle it
        // back.
        QTest::mousePress(label, Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QVERIFY(box->isChecked());
        QTest::mousePress(label, Qt::LeftButton);
        QCOMPARE(toggled.size(), 2);
        QVERIFY(!box->isChecked());
    }

    // The configurator column is true in one row only: it takes both a consent and a run that is
    // not a command line instance. The stored value depends on the consent alone.
    void decision_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("configurator");
        QTest::newRow("consent") << true << false << "DetailedUsageStatistics" << true;
        QTest::newRow("refusal") << false << false << "UsageStatisticsDisabled" << false;
        QTest::newRow("headless consent") << true << true << "DetailedUsageStatistics" << false;
        QTest::newRow("headless refusal") << false << true << "UsageStatisticsDisabled" << false;
    }

    void decision()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, commandLine);
        QFETCH(QString, value);
        QFETCH(bool, configurator);
        PackageManagerCore core(Tavlo::BinaryMarker::Installer, {});
        core.setCommandLineInstance(commandLine);
        TelemetryConsent consent(&core);
        // Creating the consent object must not record anything; both places stay empty until a
        // decision is passed in.
        QCOMPARE(core.value(QLatin1String(TelemetryStrings::APPROVED_VALUE)), QString());
        QCOMPARE(TelemetryConsent::statisticsCollectionKey(), QString());
        consent.statisticsCollectionChanged(enabled);
        QCOMPARE(stored(TelemetryStrings::TOOLS_APPLICATION), value);
        QCOMPARE(stored(TelemetryStrings::CREATOR_APPLICATION), value);
        QCOMPARE(TelemetryConsent::statisticsCollectionKey(), value);
        // The core keeps the decision as the text "true" or "false", so a refusal can be told from
        // the empty value before any decision.
        QCOMPARE(core.value(QLatin1String(TelemetryStrings::APPROVED_VALUE)),
                 enabled ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(bool(consent.trackerConfigurator()), configurator);
        // No collector in this installer's configuration: tracking stays off.
        QVERIFY(!QOvaloTracker().isEnabled());
    }

    // A later decision overwrites; the configurator is kept and switched off.
    void withdrawal()
    {
        PackageManagerCore core(Tavlo::BinaryMarker::Installer, {});
        TelemetryConsent consent(&core);
        consent.statisticsCollectionChanged(true);
        OvaloTrackerConfigurator *configurator = consent.trackerConfigurator();
        QVERIFY(configurator);
        // An announced message that never arrives fails the test, so this also checks that the
        // configurator is switched off. It has to be set up before the call that prints the
        // message.
        QTest::ignoreMessage(QtDebugMsg, "Enable tracking: false");
        consent.statisticsCollectionChanged(false);
        // The same pointer means that the withdrawal neither deleted nor replaced the object.
        QCOMPARE(consent.trackerConfigurator(), configurator);
        QCOMPARE(stored(TelemetryStrings::TOOLS_APPLICATION), QStringLiteral("UsageStatisticsDisabled"));
        QCOMPARE(core.value(QLatin1String(TelemetryStrings::APPROVED_VALUE)), QStringLiteral("false"));
        QTest::ignoreMessage(QtDebugMsg, "Enable tracking: true");
        consent.statisticsCollectionChanged(true);
        QCOMPARE(consent.trackerConfigurator(), configurator);
    }

    // With the elevated-rights server running as another user, the decision
    // is still read and written in the user's own settings: the server's
    // would be that user's.
    void decisionStaysLocal()
    {
        // Declared before the reset guard below, so it is destroyed after it: the client is torn
        // down while the server's folder still exists.
        QTemporaryDir serverHome;
        QVERIFY(serverHome.isValid());
        // This process's settings paths are fixed by now; the server takes
        // the folder it is started with.
        const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before setActive() and put back right after it, so that only the server gets this
        // folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(serverHome.path()));
        Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
        client.init(serverHome.filePath(QStringLiteral("srv")), QStringLiteral("consent-test-key"),
                    Tavlo::Protocol::Mode::Production, Tavlo::Protocol::StartAs::User);
        client.setServerCommand(QStringLiteral(TAVLO_INSTALLER));
        client.setActive(true);
        qputenv("XDG_CONFIG_HOME", ownConfig);
        // A failed QVERIFY returns from the function at once. The destructor makes sure the client
        // singleton is gone on that path too and does not reach into later tests.
        struct ClientReset {
            ~ClientReset() { Tavlo::RemoteClient::destroy(); }
        } reset;
        QVERIFY(client.isActive());

        // The server's user has decided otherwise.
        const QString serverFile = serverHome.filePath(QStringLiteral("BrenvoProject/UserFeedback.BrenvoTools.conf"));
        {
            // The wrapper goes through the server while the client is active, so this refusal
            // lands in the server's folder. The check of the connection rules out that it was
            // written locally, and the block ends the wrapper before the file is looked for.
            Tavlo::QSettingsWrapper remote{ QLatin1String(TelemetryStrings::ORGANIZATION),
                                            QLatin1String(TelemetryStrings::TOOLS_APPLICATION) };
            remote.setValue(QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY),
                            QStringLiteral("UsageStatisticsDisabled"));
            QVERIFY(remote.isConnectedToServer());
        }
        // Another process writes the file, so its appearance is polled for and not expected at
        // once.
        QTRY_VERIFY(QFile::exists(serverFile));
        // A refusal stored for the server's user must not show up as this user's decision.
        QCOMPARE(TelemetryConsent::statisticsCollectionKey(), QString());

        PackageManagerCore core(Tavlo::BinaryMarker::Installer, {});
        // As a command line instance the consent creates no configurator; only the storing matters
        // here.
        core.setCommandLineInstance(true);
        TelemetryConsent consent(&core);
        consent.statisticsCollectionChanged(true);
        QCOMPARE(stored(TelemetryStrings::TOOLS_APPLICATION), QStringLiteral("DetailedUsageStatistics"));
        QCOMPARE(stored(TelemetryStrings::CREATOR_APPLICATION), QStringLiteral("DetailedUsageStatistics"));
        QCOMPARE(TelemetryConsent::statisticsCollectionKey(), QStringLiteral("DetailedUsageStatistics"));
        // Opened by path, since QSettings by name would look in this process's own folder. The
        // refusal must still stand after the local consent.
        QCOMPARE(QSettings(serverFile, QSettings::IniFormat)
                     .value(QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY)).toString(),
                 QStringLiteral("UsageStatisticsDisabled"));
        // A decision is stored for both applications. Had it gone through the server, this second
        // file would exist.
        QVERIFY(!QFile::exists(serverHome.filePath(QStringLiteral("BrenvoProject/UserFeedback.BrenvoCreator.conf"))));
    }
};

// The home folder is set up before QApplication, because the settings paths are fixed once they
// have been used. The folder object comes first and so outlives the application and the test.
// Without a usable home no test runs and the exit code is 1.
int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    QApplication app(argc, argv);
    tst_Telemetry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_telemetry.moc"
