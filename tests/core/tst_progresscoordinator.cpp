// The progress coordinator's arithmetic, driven by small scripts of steps.
#include "progresscoordinator.h"

#include "globals.h"
#include "loggingutils.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>
#include <vector>

using Tavlo::ProgressCoordinator;

namespace {

// A part of a run that reports its progress as a fraction.
class Part : public QObject
{
    Q_OBJECT
public:
    explicit Part(const QString &name) { setObjectName(name); }
Q_SIGNALS:
    void progressChanged(double fraction);
};

QStringList s_indicatorLines;
QStringList s_debugLines; // of the installation log
QtMessageHandler s_previousHandler = nullptr;

void captureIndicator(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category
        && std::strcmp(context.category, Tavlo::lcProgressIndicator().categoryName()) == 0) {
        s_indicatorLines << message;
        return;
    }
    if (type == QtDebugMsg && context.category
        && std::strcmp(context.category, Tavlo::lcInstallerInstallLog().categoryName()) == 0) {
        s_debugLines << message;
        return;
    }
    s_previousHandler(type, context, message);
}

} // namespace

class tst_ProgressCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { s_previousHandler = qInstallMessageHandler(captureIndicator); }
    void cleanupTestCase() { qInstallMessageHandler(s_previousHandler); }
    void init() { ProgressCoordinator::instance()->reset(); }

    // Steps: "part <name> <weight>" registers a part, "<name> <fraction>"
    // reports, "connect <name>" connects a part without registering it,
    // "manual <n>", "reserve <n>", "undo", "=<percentage>".
    void arithmetic_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("two halves") << QStringList { "part a 0.5", "part b 0.5", "a 0.5", "=25",
                                                     "a 1", "=50", "b 1", "=100" }
                                    << QStringList();
        QTest::newRow("pending shares of others count")
            << QStringList { "part a 0.5", "part b 0.5", "a 0.5", "b 0.5", "=50", "a 1", "=75" }
            << QStringList();
        QTest::newRow("reserve added by hand") << QStringList { "reserve 10", "part a 1", "a 1",
                                                                "=90", "manual 10", "=100" }
                                               << QStringList();
        QTest::newRow("manual points first, halves round away")
            << QStringList { "manual 5", "part a 1", "a 0.5", "=53" } << QStringList();
        QTest::newRow("second completion ignored") << QStringList { "part a 0.5", "part b 0.5",
                                                                    "a 1", "a 1", "=50" }
                                                   << QStringList();
        QTest::newRow("unregistered sender")
            << QStringList { "part a 1", "a 0.5", "connect stranger", "stranger 0.5", "=50" }
            << QStringList { "It seems that this sender was not registered in the right way:" };
        QTest::newRow("fractions out of range") << QStringList { "part a 1", "a 1.5", "a -0.1",
                                                                 "a 0", "=0" }
            << QStringList { "The fraction is outside from possible value: 1.5",
                             "The fraction is outside from possible value: -0.1" };
        QTest::newRow("undo runs back") << QStringList { "part a 1", "a 0.8", "=80", "undo",
                                                         "=80", "part r 1", "r 0.5", "=40",
                                                         "r 1", "=0" }
                                        << QStringList();
        QTest::newRow("undo drops registrations") << QStringList { "part a 1", "a 0.5", "undo",
                                                                   "a 1", "=50" }
            << QStringList { "It seems that this sender was not registered in the right way:" };
        QTest::newRow("manual points in undo only counted")
            << QStringList { "part a 1", "a 1", "undo", "manual 10", "=100" } << QStringList();
        QTest::newRow("manual points capped") << QStringList { "manual 70", "manual 70", "=100" }
                                              << QStringList();
        QTest::newRow("a report lower than before is taken")
            << QStringList { "part a 1", "a 0.6", "a 0.2", "=20" }
            << QStringList { "Something is wrong with the calculation of the progress." };
    }
    void arithmetic()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, warnings);

        ProgressCoordinator *coordinator = ProgressCoordinator::instance();
        std::vector<std::unique_ptr<Part>> parts;
        const auto partNamed = [&parts](const QString &name) {
            for (const auto &part : parts) {
                if (part->objectName() == name)
                    return part.get();
            }
            parts.push_back(std::make_unique<Part>(name));
            return parts.back().get();
        };
        for (const QString &warning : warnings) {
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
        }

        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &verb = words.first();
            if (verb.startsWith(QLatin1Char('='))) {
                QCOMPARE(coordinator->progressInPercentage(), verb.mid(1).toInt());
            } else if (verb == QLatin1String("part")) {
                coordinator->registerPartProgress(partNamed(words.at(1)),
                                                  SIGNAL(progressChanged(double)),
                                                  words.at(2).toDouble());
            } else if (verb == QLatin1String("connect")) {
                connect(partNamed(words.at(1)), &Part::progressChanged, coordinator,
                        &ProgressCoordinator::partProgressChanged);
            } else if (verb == QLatin1String("manual")) {
                coordinator->addManualPercentagePoints(words.at(1).toInt());
            } else if (verb == QLatin1String("reserve")) {
                coordinator->addReservePercentagePoints(words.at(1).toInt());
            } else if (verb == QLatin1String("undo")) {
                coordinator->setUndoMode();
            } else {
                emit partNamed(verb)->progressChanged(words.at(1).toDouble());
            }
        }
    }

    void resetClearsTheRun()
    {
        ProgressCoordinator *coordinator = ProgressCoordinator::instance();
        Part part(QStringLiteral("a"));
        coordinator->registerPartProgress(&part, SIGNAL(progressChanged(double)), 1);
        emit part.progressChanged(0.5);
        coordinator->setLabelText(QStringLiteral("Installing"));
        QSignalSpy resetNeeded(coordinator, &ProgressCoordinator::detailTextResetNeeded);

        coordinator->reset();
        QCOMPARE(resetNeeded.count(), 1);
        QCOMPARE(coordinator->progressInPercentage(), 0);
        QVERIFY(coordinator->labelText().isEmpty());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^It seems that this sender was not registered"));
        emit part.progressChanged(0.7);
        QCOMPARE(coordinator->progressInPercentage(), 0);
    }

    void texts()
    {
        ProgressCoordinator *coordinator = ProgressCoordinator::instance();
        QSignalSpy details(coordinator, &ProgressCoordinator::detailTextChanged);
        QSignalSpy additional(coordinator, &ProgressCoordinator::additionalProgressStatusChanged);

        s_debugLines.clear();
        coordinator->setLabelText(QStringLiteral("Extracting"));
        coordinator->setLabelText(QStringLiteral("Extracting"));
        QCOMPARE(s_debugLines, QStringList { "Extracting" });

        coordinator->emitLabelAndDetailTextChanged(QStringLiteral("first line\nsecond line"));
        QCOMPARE(details.count(), 1);
        QCOMPARE(details.at(0).at(0).toString(), QStringLiteral("first line\nsecond line"));
        QCOMPARE(coordinator->labelText(), QStringLiteral("first linesecond line"));

        coordinator->emitDetailTextChanged(QStringLiteral("a detail"));
        QCOMPARE(details.count(), 2);
        QCOMPARE(coordinator->labelText(), QStringLiteral("first linesecond line"));
        QCOMPARE(s_debugLines, (QStringList { "Extracting", "first linesecond line", "a detail" }));

        coordinator->emitAdditionalProgressStatus(QStringLiteral("1 MB of 2 MB"));
        QCOMPARE(additional.count(), 1);
        QCOMPARE(additional.at(0).at(0).toString(), QStringLiteral("1 MB of 2 MB"));
    }

    void spinner()
    {
        Tavlo::LoggingHandler &logging = Tavlo::LoggingHandler::instance();
        ProgressCoordinator *coordinator = ProgressCoordinator::instance();
        s_indicatorLines.clear();
        QVERIFY(!logging.isVerbose());
        coordinator->printProgressPercentage(41);
        QVERIFY(s_indicatorLines.isEmpty());

        logging.setVerbose(true);
        for (int progress = 42; progress <= 46; ++progress)
            coordinator->printProgressPercentage(progress);
        logging.setVerbose(false);
        // The quiet call above did not turn the spinner.
        QCOMPARE(s_indicatorLines, (QStringList { "[/ 42%]", "[- 43%]", "[\\ 44%]", "[| 45%]",
                                                  "[/ 46%]" }));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tst_ProgressCoordinator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progresscoordinator.moc"
