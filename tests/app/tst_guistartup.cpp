#include "entrytestutils.h"
#include "tavlobase.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

using namespace EntryTest;

namespace {

const char scFrontEnd[] = "TAVLO_TEST_FRONT_END";

// The front end itself, in a copy of this program with the installer's
// content beside it: a failed start-up shows its box, which is pressed here
// like a user would, and run() decides the exit code.
int frontEnd(int argc, char *argv[])
{
    Tavlo::LoggingHandler::instance().setVerbose(true); // as the entry does for --verbose
    TavloBase base(argc, argv);
    auto *press = new QTimer(&base);
    QObject::connect(press, &QTimer::timeout, &base, [press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        press->stop();
        std::printf("BOX %s|%s|%d\n", qPrintable(box->windowTitle()), qPrintable(box->text()),
                    int(box->standardButtons()));
        std::fflush(stdout);
        box->button(QMessageBox::Ok)->click();
    });
    press->start(50);
    return base.run();
}

} // namespace

class tst_GuiStartUp : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void unableToStart_data();
    void unableToStart();
};

void tst_GuiStartUp::unableToStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pressed"); // else answered without a window

    QTest::newRow("empty cache path") << QStringList{ "--cache-path", "" }
                                      << "Empty value for option 'cache-path'." << true;
    // The message-box options apply to headless runs only.
    QTest::newRow("message-box options do not answer it")
        << QStringList{ "--cache-path", "", "--accept-messages" } << "Empty value for option 'cache-path'."
        << true;
    QTest::newRow("updater from an installer") << QStringList{ "--start-updater" }
                                               << "Cannot start installer binary as updater." << true;
    QTest::newRow("second instance") << QStringList{ "--second" }
        << "Another setup instance is already running. Wait until it finishes, close it, or restart "
           "your system." << true;
}

void tst_GuiStartUp::unableToStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QFETCH(bool, pressed);

    QVERIFY(resetDirectory());
    const QString program = m_dir->filePath(QStringLiteral("setup"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    makeInstaller(QString(), QStringLiteral("installer.dat"), QStringLiteral("plain"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(scFrontEnd), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A first instance that starts well and keeps its wizard open.
    QProcess first;
    first.setProcessEnvironment(environment);
    if (arguments.removeAll(QStringLiteral("--second"))) {
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(program, { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
        QByteArray log;
        QVERIFY2(waitForText(&first, &log, "Language:"), log.constData());
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    if (first.state() != QProcess::NotRunning) {
        first.kill();
        first.waitForFinished();
    }
    QCOMPARE(child.exitCode(), 1);
    const QString box = QStringLiteral("BOX Unable to start installer|%1|%2").arg(text).arg(int(QMessageBox::Ok));
    QVERIFY2(output.contains(box) == pressed, qPrintable(output.left(3000)));
    QVERIFY2(output.contains(QStringLiteral("UnableToStart : Unable to start installer : ") + text),
             qPrintable(output.left(3000)));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(scFrontEnd))
        return frontEnd(argc, argv);
    QCoreApplication app(argc, argv);
    tst_GuiStartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guistartup.moc"
