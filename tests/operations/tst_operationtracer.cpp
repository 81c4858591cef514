#include "concurrentoperationtracer.h"
#include "globals.h"
#include "operationtracer.h"
#include "operationfixture.h"

#include <QtCore/QLoggingCategory>
#include <QtTest/QtTest>

using namespace Tavlo;

namespace {

// Collects what reaches the installation log while it lives.
QStringList *g_lines = nullptr;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_lines && qstrcmp(context.category, "tavlo.installer.installlog") == 0)
        g_lines->append(message);
}

class LogCapture
{
public:
    LogCapture()
    {
        g_lines = &lines;
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        g_lines = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler m_previous;
};

} // namespace

class tst_OperationTracer : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("concurrentLines");

        QTest::newRow("extract") << "Extract" << "A" << QStringList{"a", "b", "c"} << "perform"
            << QStringList{"perform A operation: Extract", "\t- arguments: a, b, c", "Done"}
            << QStringList{"perform A concurrent operation: Extract", "\t- arguments: a, b, c", "Started"};
        QTest::newRow("no component, no arguments") << "Copy" << QString() << QStringList() << "undo"
            << QStringList{"undo  operation: Copy", "\t- arguments: ", "Done"}
            << QStringList{"undo  concurrent operation: Copy", "\t- arguments: ", "Started"};
        QTest::newRow("minimum progress") << "MinimumProgress" << "A" << QStringList{"a"} << "perform"
            << QStringList() << QStringList();
    }

    void lines()
    {
        QFETCH(QString, name);
        QFETCH(QString, component);
        QFETCH(QStringList, arguments);
        QFETCH(QString, state);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, concurrentLines);

        OperationFixture::TestOperation operation(nullptr, name);
        operation.setArguments(arguments);
        if (!component.isNull())
            operation.setValue("component", component);
        {
            LogCapture capture;
            {
                OperationTracer tracer(&operation);
                tracer.trace(state);
            }
            QCOMPARE(capture.lines, lines);
        }
        LogCapture capture;
        {
            ConcurrentOperationTracer tracer(&operation);
            tracer.trace(state);
        }
        QCOMPARE(capture.lines, concurrentLines);
    }

    void categoryOff()
    {
        QLoggingCategory::setFilterRules("tavlo.installer.installlog.debug=false");
        OperationFixture::TestOperation operation(nullptr, "Copy");
        LogCapture capture;
        {
            OperationTracer tracer(&operation);
            tracer.trace("perform");
        }
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(capture.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_OperationTracer)

#include "tst_operationtracer.moc"
