/*
 * Prepares one installed sample product and three kinds of unreadable repository, then runs the
 * real console programs against them and judges the exit status and printed text. initTestCase()
 * sets up the shared site, the HTTP server and the refused URL once, and the rows of
 * commands_data() depend on all three. A row names its repositories by short words; commands()
 * turns each word into a URL through urlOf() and into the expected error text through reasonOf().
 * Both functions branch on the same words, so a new kind needs a branch in each.
 */
#include "consolerun.h"
#include "samplesite.h"
#include "testhttpserver.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

// Every command that reads the repositories ends with the fetch's failure
// when none of them can be read (a refused connection, a 404, a description
// that is no XML), with one status, naming each repository with its error.
class tst_UnreachableRepositories : public QObject
{
    Q_OBJECT

private:
    SampleSite m_site;
    TestHttpServer m_server;
    QString m_refused; // a URL nobody listens at

    // Any word other than "refused" and "404" gets the URL of the broken XML, which is how the
    // rows' "not-xml" arrives at the last return.
    QString urlOf(const QString &kind) const
    {
        if (kind == QLatin1String("refused"))
            return m_refused;
        if (kind == QLatin1String("404"))
            return m_server.url(QStringLiteral("/missing")).toString();
        return m_server.url(QStringLiteral("/notxml")).toString();
    }

    static QString reasonOf(const QString &kind)
    {
        if (kind == QLatin1String("refused"))
            return QStringLiteral("Connection refused");
        if (kind == QLatin1String("404"))
            return QStringLiteral("server replied: Not Found");
        // Just the start of the message: the text that follows the colon is not compared.
        return QStringLiteral("Updates.xml is not valid XML: ");
    }

private Q_SLOTS:
    // Qt Test runs this once before the first row; if a check fails here, no row is run.
    void initTestCase()
    {
        QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
        // The path served includes Updates.xml while urlOf() hands out the directory alone, so the
        // program has to ask for that file below the repository URL. The closing html tag lacks
        // its bracket, which makes the answer malformed XML although the request itself succeeds.
        m_server.serveFile("/notxml/Updates.xml", "<html>this is no repository</html\n");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QTcpServer closed;
        // Listening without a port number lets the system pick a free one. The port has to be read
        // before close(), because serverPort() is 0 afterwards; once closed, connections to it are
        // refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_refused = QStringLiteral("http://127.0.0.1:%1/repository").arg(closed.serverPort());
        closed.close();

        // An installation whose maintenance tool the maintenance rows ask.
        QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
        // run() and exitCode are checked separately: run() also returns true for a program that
        // ends with a failure status, as the rows of commands() expect.
        ConsoleRun install;
        install.program = m_site.installer();
        install.arguments = QStringList { QStringLiteral("install") } + m_site.installArguments();
        install.environment = m_site.environment();
        QVERIFY2(install.run(), qPrintable(install.report()));
        QVERIFY2(install.exitCode == 0, qPrintable(install.report()));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("tool"); // "installer" or "maintenance"
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("kinds"); // the repositories of the run

        const QStringList install { "install", "sample.base" };
        QTest::newRow("install, refused") << "installer" << install << QStringList { "refused" };
        QTest::newRow("install, 404") << "installer" << install << QStringList { "404" };
        QTest::newRow("install, not XML") << "installer" << install << QStringList { "not-xml" };
        // Several kinds in one row require that every repository is reported, not just the first
        // that fails.
        QTest::newRow("install, all three") << "installer" << install
                                            << QStringList { "refused", "404", "not-xml" };
        QTest::newRow("search") << "installer" << QStringList { "search", "sample.base" }
                                << QStringList { "404" };
        QTest::newRow("search packages") << "installer"
            << QStringList { "search", "--type", "package" } << QStringList { "not-xml" };
        QTest::newRow("update, refused") << "maintenance" << QStringList { "update" } << QStringList { "refused" };
        QTest::newRow("update, not XML") << "maintenance" << QStringList { "update" } << QStringList { "not-xml" };
        QTest::newRow("update by name") << "maintenance" << QStringList { "update", "sample.tools" }
                                        << QStringList { "404" };
        QTest::newRow("check-updates") << "maintenance" << QStringList { "check-updates" }
                                       << QStringList { "refused", "not-xml" };
    }

    void commands()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, command);
        QFETCH(QStringList, kinds);

        QStringList urls;
        for (const QString &kind : kinds)
            urls.append(urlOf(kind));
        ConsoleRun run;
        run.environment = m_site.environment();
        // A new directory for each row keeps the cache empty, so no row can be answered from what
        // an earlier one left behind.
        const QTemporaryDir scratch;
        // All URLs travel in a single argument, separated by commas: the row with three kinds
        // passes three URLs behind one --set-temp-repository.
        const QStringList common { QStringLiteral("--set-temp-repository"), urls.join(QLatin1Char(',')),
                                   QStringLiteral("--cache-path"), scratch.filePath(QStringLiteral("cache")),
                                   QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") };
        if (tool == QLatin1String("installer")) {
            run.program = m_site.installer();
            run.arguments = command + common
                + QStringList { QStringLiteral("--root"), scratch.filePath(QStringLiteral("SampleSDK")) };
        } else {
            run.program = m_site.maintenanceTool();
            // No --root here: the maintenance tool works on the installation made in
            // initTestCase(), which the maintenance rows share.
            run.arguments = command + common;
        }
        QVERIFY2(run.run(), qPrintable(run.report()));

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QLatin1String("Failure to fetch repositories.")), qPrintable(run.report()));
        for (const QString &kind : kinds) {
            const QString line = urlOf(kind) + QStringLiteral(": ");
            const qsizetype at = run.output.indexOf(line);
            QVERIFY2(at >= 0, qPrintable(line + run.report()));
            // The search starts at the URL, so a reason printed before it does not count. A
            // missing reason gives -1, which is never greater than the position found above.
            QVERIFY2(run.output.indexOf(reasonOf(kind), at) > at, qPrintable(reasonOf(kind) + run.report()));
        }
        // None of the answers that hid the failure, nor an internal path.
        for (const char *wrong : { "No updates available", "No package sources set", "://metadata",
                                   "No components available", "There are currently no updates" }) {
            QVERIFY2(!run.output.contains(QLatin1String(wrong)), qPrintable(QLatin1String(wrong) + run.report()));
        }
        // The installer rows pass SampleSDK as their root, so this file would exist if a failed
        // fetch had still installed something.
        QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("SampleSDK/bin/hello"))));
    }
};

QTEST_GUILESS_MAIN(tst_UnreachableRepositories)

#include "tst_unreachablerepositories.moc"
