#include "applicationwrappers.h"
#include "library.h"
#include "loginterface.h"
#include "temporaryfiles.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <dlfcn.h>

#include <cstdio>

using namespace Wexel;

namespace {

const char *const InitFunction = "wexel_test_marker_init";

// Every line with its level, as "level: text".
class CollectingLog : public LogInterface
{
public:
    void vlog(int level, const char *format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines.append(QStringLiteral("%1: %2").arg(level).arg(QString::fromUtf8(text)));
    }
    QStringList lines;
};

void setWrapperVariables(const QStringList &assignments)
{
    for (const char *name : {"WEXEL_NUM_WRAPPERS", "WEXEL_WRAPPER_0", "WEXEL_WRAPPER_1", "WEXEL_WRAPPER_2",
                             "WEXEL_WRAPPER_INITFUNC_0", "WEXEL_WRAPPER_INITFUNC_1", "WEXEL_WRAPPER_INITFUNC_2"})
        qunsetenv(name);
    for (const QString &assignment : assignments) {
        const int equals = assignment.indexOf(QLatin1Char('='));
        qputenv(assignment.left(equals).toLatin1().constData(), assignment.mid(equals + 1).toUtf8());
    }
}

bool isLoaded(const char *path)
{
    void *handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

class tst_ApplicationWrappers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_marker = m_files.newPath(QStringLiteral(".txt"));
        qputenv("WEXEL_TEST_MARKER_FILE", m_marker.toLocal8Bit());
    }

    void nothingToLoad_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::newRow("unset") << QStringList{};
        QTest::newRow("empty") << QStringList{"WEXEL_NUM_WRAPPERS="};
        QTest::newRow("zero") << QStringList{"WEXEL_NUM_WRAPPERS=0", "WEXEL_WRAPPER_0=" MARKER_LIBRARY_A,
                                             QStringLiteral("WEXEL_WRAPPER_INITFUNC_0=") + InitFunction};
        QTest::newRow("not a number") << QStringList{"WEXEL_NUM_WRAPPERS=x", "WEXEL_WRAPPER_0=" MARKER_LIBRARY_A,
                                                     QStringLiteral("WEXEL_WRAPPER_INITFUNC_0=") + InitFunction};
        QTest::newRow("negative") << QStringList{"WEXEL_NUM_WRAPPERS=-2"};
    }

    void nothingToLoad()
    {
        QFETCH(QStringList, variables);
        setWrapperVariables(variables);
        CollectingLog log;
        ApplicationWrappers wrappers;
        wrappers.loadWrappers(&log);
        QVERIFY(wrappers.libraries().empty());
        QCOMPARE(log.lines, QStringList());
        QVERIFY(!isLoaded(MARKER_LIBRARY_A));
    }

    void loadsTheNamedIndexes_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QStringList>("libraries");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("marks");

        const QString function = QString::fromLatin1(InitFunction);
        const QString a = QStringLiteral(MARKER_LIBRARY_A);
        const QString b = QStringLiteral(MARKER_LIBRARY_B);
        const QString loading = QStringLiteral("0: Loading Application Wrapper '%1' with init function '%2'\n");
        QTest::newRow("only index 1 of 2")
            << QStringList{"WEXEL_NUM_WRAPPERS=2", "WEXEL_WRAPPER_1=" + a, "WEXEL_WRAPPER_INITFUNC_1=" + function,
                           "WEXEL_WRAPPER_0=" + b}
            << QStringList{a}
            << QStringList{"0: Going to load 2 Application Wrappers\n", loading.arg(a, function)} << "a\n";
        QTest::newRow("a duplicate is skipped")
            << QStringList{"WEXEL_NUM_WRAPPERS=2", "WEXEL_WRAPPER_0=" + a, "WEXEL_WRAPPER_INITFUNC_0=" + function,
                           "WEXEL_WRAPPER_1=" + a, "WEXEL_WRAPPER_INITFUNC_1=" + function}
            << QStringList{a}
            << QStringList{"0: Going to load 2 Application Wrappers\n", loading.arg(a, function),
                           QStringLiteral("1: Application Wrapper '%1' already loaded -- skipping\n").arg(a)}
            << "a\n";
        QTest::newRow("initialised by name")
            << QStringList{"WEXEL_NUM_WRAPPERS=2", "WEXEL_WRAPPER_0=" + b, "WEXEL_WRAPPER_INITFUNC_0=" + function,
                           "WEXEL_WRAPPER_1=" + a, "WEXEL_WRAPPER_INITFUNC_1=" + function}
            << QStringList{a, b}
            << QStringList{"0: Going to load 2 Application Wrappers\n", loading.arg(b, function),
                           loading.arg(a, function)}
            << "a\nb\n";
        QTest::newRow("a missing function")
            << QStringList{"WEXEL_NUM_WRAPPERS=1", "WEXEL_WRAPPER_0=" + a, "WEXEL_WRAPPER_INITFUNC_0=nowhere"}
            << QStringList{a}
            << QStringList{"0: Going to load 1 Application Wrappers\n", loading.arg(a, QStringLiteral("nowhere")),
                           QStringLiteral("0: Lookup of Application Wrapper function 'nowhere' for wrapper '%1' "
                                          "failed: ").arg(a)}
            << "";
    }

    void loadsTheNamedIndexes()
    {
        QFETCH(QStringList, variables);
        QFETCH(QStringList, libraries);
        QFETCH(QStringList, lines);
        QFETCH(QString, marks);
        setWrapperVariables(variables);
        CollectingLog log;
        {
            ApplicationWrappers wrappers;
            wrappers.loadWrappers(&log);
            QStringList loaded;
            for (const auto &entry : wrappers.libraries())
                loaded.append(QString::fromStdString(entry.first));
            QCOMPARE(loaded, libraries);
            wrappers.initWrappers();
            wrappers.initWrappers();
            QVERIFY(isLoaded(MARKER_LIBRARY_A));
        }
        // The failure's own text follows the fixed part.
        QCOMPARE(log.lines.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(log.lines[i].startsWith(lines[i]), qPrintable(log.lines[i]));
        QFile file(m_marker);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString(), marks);
        // Deleting the set closed the libraries.
        QVERIFY(!isLoaded(MARKER_LIBRARY_A));
        QVERIFY(!isLoaded(MARKER_LIBRARY_B));
    }

    void aLibraryThatFailsStaysInTheSet()
    {
        setWrapperVariables({"WEXEL_NUM_WRAPPERS=1", "WEXEL_WRAPPER_0=/nonexistent/libnothing.so",
                             QStringLiteral("WEXEL_WRAPPER_INITFUNC_0=") + InitFunction});
        CollectingLog log;
        ApplicationWrappers wrappers;
        wrappers.loadWrappers(&log);
        QCOMPARE(wrappers.libraries().size(), std::size_t(1));
        const WrapperLib &failed = *wrappers.libraries().begin()->second;
        QVERIFY(!failed.isLoaded());
        QCOMPARE(log.lines.size(), 3);
        QVERIFY2(log.lines[2].startsWith(
                     QStringLiteral("0: Loading Application Wrapper '/nonexistent/libnothing.so' failed: ")),
                 qPrintable(log.lines[2]));
        QVERIFY(log.lines[2].contains(QLatin1String("libnothing.so")));
        wrappers.initWrappers();
        QVERIFY(!QFile::exists(m_marker));
    }

    void library()
    {
        QCOMPARE(Library::open(std::string(), 0), nullptr);
        QCOMPARE(Library::resolve(nullptr, InitFunction), nullptr);
        void *handle = Library::open(MARKER_LIBRARY_A, 0);
        QVERIFY(handle);
        QCOMPARE(Library::resolve(handle, std::string()), nullptr);
        QVERIFY(Library::resolve(handle, InitFunction));
        QCOMPARE(Library::lastErrorMessage(), std::string());
        QCOMPARE(Library::resolve(handle, "nowhere"), nullptr);
        QVERIFY(!Library::lastErrorMessage().empty());
        QCOMPARE(Library::lastErrorMessage(), std::string());
        Library::close(handle);
        Library::close(nullptr);
        QVERIFY(!isLoaded(MARKER_LIBRARY_A));
    }

    void numbersAndNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("leading digits") << "3x" << 3;
        QTest::newRow("letters") << "x" << 0;
    }

    void numbersAndNames()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(strToInt(text.toStdString()), number);
        QCOMPARE(wrapperEnvNameForIndex("WEXEL_WRAPPER_", number), "WEXEL_WRAPPER_" + std::to_string(number));
    }

private:
    TemporaryFiles m_files;
    QString m_marker;
};

QTEST_GUILESS_MAIN(tst_ApplicationWrappers)
#include "tst_applicationwrappers.moc"
