/*
 * Runs the sample installer as a child process and judges aliases by its exit code, its output and
 * the files it leaves. One test installs by alias and inspects the target folder, while the other
 * takes search commands from a table and compares the printed text. Both go through run, and each
 * case has its own temporary folder for the cache, so nothing fetched by one case can influence
 * the next.
 */
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Aliases through the sample installer: its configuration names the alias
// file that sits beside config.xml in the installer's resources.
class tst_Aliases : public QObject
{
    Q_OBJECT

private:
    QString run(const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        // Merging the channels puts error output into the returned text, which the tests also use
        // as their failure message.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), arguments);
        if (!process.waitForFinished(30000)) {
            // After 30 seconds the child is killed. The second wait lets QProcess collect its end,
            // so that exitStatus reports a crash and the caller gets -1 rather than an exit code.
            process.kill();
            process.waitForFinished();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

private Q_SLOTS:
    void installByAlias()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("SampleSDK"));
        int code = -1;
        const QString out = run({ QStringLiteral("install"), QStringLiteral("sample.all"),
                                  QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
                                  dir.filePath(QStringLiteral("cache")),
                                  QStringLiteral("--accept-licenses"),
                                  QStringLiteral("--confirm-command") },
                                &code);
        QVERIFY2(code == 0, qPrintable(out));
        // This line shows that the name was resolved as an alias, which the exit code alone would
        // not tell.
        QVERIFY2(out.contains(QLatin1String("Components selected by alias \"sample.all\"")),
                 qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Components installed successfully")), qPrintable(out));

        // All three packages, the one left out by default among them.
        for (const char *file : { "/bin/hello", "/lib/libsample.so.1.0.0",
                                  "/share/doc/sample/index.txt" }) {
            QVERIFY2(QFileInfo(root + QLatin1String(file)).isFile(), file);
        }
        QFile registry(root + QLatin1String("/components.xml"));
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray packages = registry.readAll();
        for (const char *name : { "sample.base", "sample.tools", "sample.docs" })
            QVERIFY2(packages.contains(name), name);
        // The alias is a selection, not a package.
        QVERIFY(!packages.contains("sample.all"));
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const QString listed = QStringLiteral("Name: sample.all");
        QTest::newRow("aliases")
            << QStringList { "search", "--type", "alias", "sample" }
            << QStringList { listed, "Display name: The whole Sample SDK",
                             "Components: sample.base, sample.tools, sample.docs" }
            << QStringList { "Searching packages with regular expression" };
        // The expression reaches the installer as ^SAMPLE\.ALL$, which fits sample.all as a whole
        // and only when case is ignored.
        QTest::newRow("case-insensitive expression")
            << QStringList { "search", "--type", "alias", "^SAMPLE\\.ALL$" } << QStringList { listed }
            << QStringList();
        // The text "tools" occurs in the alias's component sample.tools but not in its name or
        // display name, so a hit here would mean that components are searched as well.
        QTest::newRow("no alias matches")
            << QStringList { "search", "--type", "alias", "tools" }
            << QStringList { "No matching package aliases found." } << QStringList { "Name: " };
        // Without a type, a matching alias ends the search before packages are looked at.
        QTest::newRow("aliases first without a type")
            << QStringList { "search", "sample" } << QStringList { listed }
            << QStringList { "Searching packages with regular expression" };
        QTest::newRow("packages only")
            << QStringList { "search", "--type", "package", "sample" } << QStringList()
            << QStringList { listed, "Searching aliases" };
        // The type is case-sensitive: "Alias" selects neither search, yet the command still
        // succeeds.
        QTest::newRow("unknown type lists nothing")
            << QStringList { "search", "--type", "Alias", "sample" } << QStringList()
            << QStringList { listed, "Searching aliases", "Searching packages" };
    }

    void search()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        QTemporaryDir dir;
        int code = -1;
        const QString out = run(arguments + QStringList { QStringLiteral("--cache-path"),
                                                          dir.filePath(QStringLiteral("cache")) },
                                &code);
        // Holds for the rows without a match and with an unknown type too: finding nothing is not
        // an error.
        QCOMPARE(code, 0);
        // An empty list checks nothing, so a row such as "packages only" rests on its absent texts
        // and the exit code.
        for (const QString &text : std::as_const(present))
            QVERIFY2(out.contains(text), qPrintable(out));
        for (const QString &text : std::as_const(absent))
            QVERIFY2(!out.contains(text), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(tst_Aliases)
#include "tst_aliases.moc"
