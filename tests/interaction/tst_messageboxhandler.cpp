// The message box handler in a console application: automatic answers,
// default actions, and questions asked on a terminal or a pipe.
#include "messageboxhandler.h"

#include "../foundation/childprocess.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstring>

using Tavlo::MessageBoxHandler;

using Buttons = QMessageBox::StandardButtons;
using Button = QMessageBox::StandardButton;

Q_DECLARE_METATYPE(QList<int>)

namespace {

const char ChildOption[] = "--ask-child";

// Helper mode: asks one question per pair of arguments (offered buttons,
// default button) and prints each answer; log lines go to standard output
// too, so that the terminal shows them in order.
void childMessageHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::printf("LOG:%s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);
}

int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(childMessageHandler);
    std::printf("READY\n");
    std::fflush(stdout);
    for (int i = 2; i + 1 < argc; i += 2) {
        const Button answer = MessageBoxHandler::question(nullptr, QStringLiteral("id"),
            QStringLiteral("Title"), QStringLiteral("Text"), Buttons(std::atoi(argv[i])),
            Button(std::atoi(argv[i + 1])));
        std::printf("ANSWER:%d\n", int(answer));
        std::fflush(stdout);
    }
    return 0;
}

QStringList childArguments(const QList<int> &questions)
{
    QStringList args { QLatin1String(ChildOption) };
    for (const int value : questions)
        args << QString::number(value);
    return args;
}

QList<int> answersIn(const QByteArray &output)
{
    QList<int> answers;
    // A prompt may stand before the answer on its line.
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype at = line.indexOf("ANSWER:");
        if (at >= 0)
            answers << line.mid(at + 7).trimmed().toInt();
    }
    return answers;
}

} // namespace

class tst_MessageBoxHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultActions_data()
    {
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Button>("expected");

        const QList<int> accept { MessageBoxHandler::Accept };
        const QList<int> reject { MessageBoxHandler::Reject };
        const QList<int> byDefault { MessageBoxHandler::Default };
        const Buttons yesNo = QMessageBox::Yes | QMessageBox::No;
        const Buttons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        const Buttons retryIgnoreCancel = QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel;

        QTest::newRow("accept yes/no") << accept << yesNo << QMessageBox::No << QMessageBox::Yes;
        QTest::newRow("accept ok/cancel") << accept << okCancel << QMessageBox::Cancel << QMessageBox::Ok;
        QTest::newRow("accept retry/ignore/cancel") << accept << retryIgnoreCancel
                                                    << QMessageBox::NoButton << QMessageBox::Retry;
        QTest::newRow("accept prefers yes to all") << accept << (yesNo | QMessageBox::YesToAll)
                                                   << QMessageBox::NoButton << QMessageBox::YesToAll;
        QTest::newRow("accept nothing offered") << accept << Buttons(QMessageBox::NoButton)
                                                << QMessageBox::Ok << QMessageBox::NoButton;
        QTest::newRow("reject yes/no") << reject << yesNo << QMessageBox::Yes << QMessageBox::No;
        QTest::newRow("reject ok/cancel") << reject << okCancel << QMessageBox::Ok << QMessageBox::Cancel;
        QTest::newRow("reject retry/ignore/cancel") << reject << retryIgnoreCancel
                                                    << QMessageBox::Retry << QMessageBox::Cancel;
        QTest::newRow("reject ok alone") << reject << Buttons(QMessageBox::Ok)
                                         << QMessageBox::NoButton << QMessageBox::Ok;
        QTest::newRow("reject nothing offered") << reject << Buttons(QMessageBox::NoButton)
                                                << QMessageBox::Ok << QMessageBox::NoButton;
        QTest::newRow("default answers the default") << byDefault << yesNo << QMessageBox::No
                                                     << QMessageBox::No;
        QTest::newRow("default answers no button") << byDefault << yesNo << QMessageBox::NoButton
                                                   << QMessageBox::NoButton;
        QTest::newRow("reject then accept runs forward") << (reject + accept) << yesNo
                                                         << QMessageBox::NoButton << QMessageBox::Yes;
        QTest::newRow("reject twice stays reversed") << (reject + reject) << yesNo
                                                     << QMessageBox::NoButton << QMessageBox::No;
        QTest::newRow("accept, ask, reject") << QList<int> { MessageBoxHandler::Accept,
                                                             MessageBoxHandler::AskUser,
                                                             MessageBoxHandler::Reject }
                                             << okCancel << QMessageBox::Ok << QMessageBox::Cancel;
    }
    void defaultActions()
    {
        QFETCH(QList<int>, actions);
        QFETCH(Buttons, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(Button, expected);

        MessageBoxHandler *handler = MessageBoxHandler::instance();
        for (const int action : actions)
            handler->setDefaultAction(MessageBoxHandler::DefaultAction(action));
        QCOMPARE(MessageBoxHandler::warning(nullptr, QStringLiteral("anything"),
                     QStringLiteral("Title"), QStringLiteral("Text"), buttons, defaultButton),
                 expected);
        // The script form answers the same.
        QCOMPARE(handler->question(QStringLiteral("anything"), QStringLiteral("Title"),
                                   QStringLiteral("Text"), int(buttons.toInt()), int(defaultButton)),
                 int(expected));
    }

    void automaticAnswers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Button>("expected");
        QTest::addColumn<QString>("log");

        const Buttons yesNo = QMessageBox::Yes | QMessageBox::No;
        QTest::newRow("answered by identifier") << "OverwriteTargetDirectory" << yesNo
            << QMessageBox::No << QMessageBox::Yes
            << "Automatic answer for \"OverwriteTargetDirectory\": \"Yes\"";
        QTest::newRow("answer not offered") << "cancelInstallation" << yesNo << QMessageBox::No
            << QMessageBox::No
            << "Invalid answer \"Cancel\"for \"cancelInstallation\". Using default value \"No\" instead.";
        QTest::newRow("other identifier untouched") << "Error" << yesNo << QMessageBox::Yes
            << QMessageBox::No << QString();
        QTest::newRow("identifiers are case-sensitive") << "overwritetargetdirectory" << yesNo
            << QMessageBox::Yes << QMessageBox::No << QString();
    }
    void automaticAnswers()
    {
        QFETCH(QString, identifier);
        QFETCH(Buttons, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(Button, expected);
        QFETCH(QString, log);

        MessageBoxHandler *handler = MessageBoxHandler::instance();
        // Boxes without an automatic answer are rejected, so that the row
        // shows which answer won.
        handler->setDefaultAction(MessageBoxHandler::Reject);
        handler->setAutomaticAnswer(QStringLiteral("OverwriteTargetDirectory"), QMessageBox::Yes);
        handler->setAutomaticAnswer(QStringLiteral("cancelInstallation"), QMessageBox::Cancel);
        if (!log.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, log.toUtf8().constData());
        QCOMPARE(MessageBoxHandler::critical(nullptr, identifier, QStringLiteral("Title"),
                                             QStringLiteral("Text"), buttons, defaultButton),
                 expected);
    }

    void consoleQuestion_data()
    {
        QTest::addColumn<QList<int>>("questions"); // pairs of offered and default buttons
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("retries");

        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        const int retryCancel = QMessageBox::Retry | QMessageBox::Cancel;
        const int no = QMessageBox::No;
        const int none = QMessageBox::NoButton;

        QTest::newRow("y") << QList<int> { yesNo, none } << QByteArray("y\n")
                           << QList<int> { QMessageBox::Yes } << 0;
        QTest::newRow("NO in capitals") << QList<int> { yesNo, none } << QByteArray("NO\n")
                                        << QList<int> { QMessageBox::No } << 0;
        QTest::newRow("button by its name") << QList<int> { retryCancel, none }
                                            << QByteArray("Retry\n")
                                            << QList<int> { QMessageBox::Retry } << 0;
        QTest::newRow("name in lower case asked again") << QList<int> { retryCancel, none }
            << QByteArray("retry\nCancel\n") << QList<int> { QMessageBox::Cancel } << 1;
        QTest::newRow("yes not offered asked again") << QList<int> { okCancel, none }
            << QByteArray("Yes\nnonsense\nOk\n") << QList<int> { QMessageBox::Ok } << 2;
        QTest::newRow("ok alone reads nothing") << QList<int> { QMessageBox::Ok, QMessageBox::Ok,
                                                                yesNo, none }
            << QByteArray("n\n") << QList<int> { QMessageBox::Ok, QMessageBox::No } << 0;
        QTest::newRow("end of input gives the default") << QList<int> { yesNo, no }
            << QByteArray("maybe\n\x04") << QList<int> { QMessageBox::No } << 1;
    }
    void consoleQuestion()
    {
        QFETCH(QList<int>, questions);
        QFETCH(QByteArray, input);
        QFETCH(QList<int>, answers);
        QFETCH(int, retries);

        TestChild::PtyChild child(childArguments(questions));
        QVERIFY(child.isValid());
        QVERIFY(child.readUntil("READY"));
        child.write(input);
        const QByteArray output = child.readAll();
        QVERIFY(child.process().waitForFinished());
        QCOMPARE(child.process().exitCode(), 0);

        QCOMPARE(answersIn(output), answers);
        QCOMPARE(output.count("LOG:Invalid answer, please retry"), retries);
        QVERIFY(output.contains("LOG:id : Title : Text"));
        if (input.endsWith('\x04'))
            QVERIFY(output.contains("LOG:No answer can be read, end of input."));
        // Only an answer that nobody gave names the option that gives it.
        QCOMPARE(output.contains("LOG:To answer this question without input, use --auto-answer id=Yes "
                                 "or --accept-messages."),
                 input.endsWith('\x04'));
    }

    // With the log switched off the question still shows what it asks,
    // with its choices as the prompt.
    void consoleQuestionWithLogOff()
    {
        qputenv("QT_LOGGING_RULES", "tavlo.*=false");
        TestChild::PtyChild child(childArguments({ QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton }));
        qunsetenv("QT_LOGGING_RULES");
        QVERIFY(child.isValid());
        QVERIFY(child.readUntil("READY"));
        child.write("maybe\ny\n");
        const QByteArray output = child.readAll();
        QVERIFY(child.process().waitForFinished());
        QCOMPARE(answersIn(output), QList<int>{ QMessageBox::Yes });
        QVERIFY2(!output.contains("LOG:"), output.constData());
        QVERIFY2(output.contains("Title: Text"), output.constData());
        // Asked again after the invalid answer.
        QCOMPARE(output.count("Yes|No: "), 2);
    }

    void redirectedOutputRejects()
    {
        const QList<int> questions { QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok };
        QScopedPointer<QProcess> child(TestChild::start(childArguments(questions)));
        QVERIFY(child->waitForStarted());
        // Nothing of this may be read: the answers come from the reject order.
        child->write("y\nOk\n");
        child->closeWriteChannel();
        QVERIFY(child->waitForFinished());
        const QByteArray output = child->readAllStandardOutput();
        QCOMPARE(answersIn(output), (QList<int> { QMessageBox::No, QMessageBox::Cancel }));
        QVERIFY(output.contains("LOG:Answer: \"No\""));
        QVERIFY(output.contains("LOG:Answer: \"Cancel\""));
        QVERIFY(!output.contains("Invalid answer"));
        QVERIFY(output.contains("LOG:To answer this question without input, use --auto-answer id=Yes "
                                "or --accept-messages."));
        QVERIFY(output.contains("LOG:To answer this question without input, use --auto-answer id=Ok "
                                "or --accept-messages."));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], ChildOption) == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    tst_MessageBoxHandler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messageboxhandler.moc"
