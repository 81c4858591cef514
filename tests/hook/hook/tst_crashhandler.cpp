#include "crashhandler.h"
#include "hookfixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <csignal>
#include <thread>
#include <vector>

using namespace Wexel;

class tst_CrashHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QString>("expected");

        QTest::newRow("demangled") << QStringList{"/m(_ZN3foo3BarEv+0x12) [0x1]"}
                                   << "Backtrace:\n(0) /m (foo::Bar()) [0x1]";
        QTest::newRow("without offset") << QStringList{"/m(_ZN3foo3BarEv) [0x1]"}
                                        << "Backtrace:\n(0) /m (foo::Bar()) [0x1]";
        // A frame of an executable linked without exported symbols.
        QTest::newRow("executable frame") << QStringList{"./bt(+0x120f) [0x55d1c0a4e20f]"}
                                          << "Backtrace:\n(0) ./bt(+0x120f) [0x55d1c0a4e20f]";
        QTest::newRow("C name") << QStringList{"/lib/libc.so.6(abort+0x5) [0x2]"}
                                << "Backtrace:\n(0) /lib/libc.so.6(abort+0x5) [0x2]";
        QTest::newRow("no parentheses") << QStringList{"[0x3]"} << "Backtrace:\n(0) [0x3]";
        QTest::newRow("numbered") << QStringList{"a", "b(_Z1fv+0x1) [0x4]"}
                                  << "Backtrace:\n(0) a\n(1) b (f()) [0x4]";
        QTest::newRow("no frames") << QStringList{} << "Backtrace:";

        // Nearly as long as the demangler's first buffer.
        QString nested = QStringLiteral("_ZN");
        QString plain;
        for (int i = 0; i < 15; ++i) {
            const QString part = QStringLiteral("component_with_a_rather_long_name_and_then_some_more_%1").arg(i);
            nested += QString::number(part.size()) + part;
            plain += i ? QStringLiteral("::") + part : part;
        }
        QTest::newRow("long name") << QStringList{"/m(" + nested + "Ev+0x1) [0x5]", "/m(_Z1gv) [0x6]"}
                                   << "Backtrace:\n(0) /m (" + plain + "()) [0x5]\n(1) /m (g()) [0x6]";

        QStringList many;
        QString fifty = QStringLiteral("Backtrace:");
        for (int i = 0; i < 60; ++i) {
            many.append(QStringLiteral("f%1").arg(i));
            if (i < 50)
                fifty += QStringLiteral("\n(%1) f%1").arg(i);
        }
        QTest::newRow("at most 50") << many << fifty;
    }

    void format()
    {
        QFETCH(QStringList, symbols);
        QFETCH(QString, expected);
        std::vector<QByteArray> bytes;
        std::vector<char *> pointers;
        for (const QString &symbol : symbols)
            bytes.push_back(symbol.toLatin1());
        for (QByteArray &symbol : bytes)
            pointers.push_back(symbol.data());
        QCOMPARE(QString::fromStdString(formatBacktrace(pointers.data(), int(pointers.size()))), expected);
    }

    void readBacktraceNamesItsCaller()
    {
        const QString text = QString::fromStdString(readBacktrace());
        QVERIFY(text.startsWith(QLatin1String("Backtrace:\n(0) ")));
        QVERIFY2(text.contains(QLatin1String("tst_CrashHandler::readBacktraceNamesItsCaller()")), qPrintable(text));
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
    }

    // A child hooks up with the stand-in and faults.
    void crash_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("noCrashHandler");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("reported");
        QTest::newRow("GUI thread") << "gui" << "0" << int(SIGABRT) << true;
        QTest::newRow("worker thread") << "worker" << "" << int(SIGABRT) << true;
        // The GUI thread cannot send: the handler gives up after its limit.
        QTest::newRow("GUI thread busy") << "busy" << "0" << int(SIGABRT) << false;
        QTest::newRow("no crash handler") << "gui" << "1" << int(SIGSEGV) << false;
    }

    void crash()
    {
        QFETCH(QString, where);
        QFETCH(QString, noCrashHandler);
        QFETCH(int, signal);
        QFETCH(bool, reported);
        RunnerStandInThread runner;
        answerHookUp(runner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WEXEL_RUNNERID"), QStringLiteral("1"));
        env.insert(QStringLiteral("WEXEL_PORT"), QString::number(runner.port()));
        env.insert(QStringLiteral("WEXEL_APPID"), QStringLiteral("7"));
        env.insert(QStringLiteral("WEXEL_RECORD"), QStringLiteral("0"));
        env.insert(QStringLiteral("WEXEL_NO_CRASHHANDLER"), noCrashHandler);
        // The faults are the hook's to handle, not the sanitizer's.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:detect_leaks=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), where});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());
        QCOMPARE(child.exitCode(), signal);
        QVERIFY2(clock.elapsed() < 25000, "the report's wait has a limit");
        // What the child sent last may still be on its way to the stand-in.
        if (!reported) {
            QTest::qWait(100);
            QCOMPARE(sendsNamed(runner, QStringLiteral("appCrashed")).size(), 0);
            return;
        }
        QTRY_COMPARE(sendsNamed(runner, QStringLiteral("appCrashed")).size(), 1);
        const QList<RunnerStandIn::Message> crashes = sendsNamed(runner, QStringLiteral("appCrashed"));
        const ArgumentList &arguments = crashes.first().arguments;
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments.at(0).typeId(), int(QMetaType::UInt));
        QCOMPARE(arguments.at(0).toUInt(), 2u);
        const QString text = arguments.at(1).toString();
        QVERIFY2(text.startsWith(QLatin1String("Backtrace:\n(0) ")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Wexel::Hook::crashHandler(int)")), qPrintable(text));
    }
};

namespace {

int runCrashChild(const QString &where, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Hook *hook = connectHook();
    if (!hook->initializationCompleted())
        return 2;
    if (where == QLatin1String("gui"))
        std::raise(SIGSEGV);
    std::thread([] { std::raise(SIGSEGV); }).detach();
    if (where == QLatin1String("busy")) {
        QThread::sleep(60);
        return 3;
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--crash-child")
        return runCrashChild(QString::fromLocal8Bit(argv[2]), argc, argv);
    QCoreApplication app(argc, argv);
    tst_CrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashhandler.moc"
