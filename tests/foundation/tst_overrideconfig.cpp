/*
 * Checks that a configuration built into the program as a resource replaces the one given by path,
 * whether or not that file exists. The prefix passed along still applies to relative paths.
 */
#include "settings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::Settings;

class tst_OverrideConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overrideWins_data()
    {
        QTest::addColumn<bool>("givenFileExists");
        QTest::newRow("other file exists") << true;
        QTest::newRow("given path absent") << false;
    }

    void overrideWins()
    {
        QFETCH(bool, givenFileExists);
        // Without the resource the cases below would fail for a misleading reason, so its presence
        // is checked first.
        QVERIFY(QFile::exists(QStringLiteral(":/overrideconfig.xml")));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        if (givenFileExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A complete configuration with different values, so reading it by mistake shows in
            // the name and the version.
            file.write("<Installer><Name>Given</Name><Version>1</Version></Installer>");
        }

        const Settings s = Settings::fromFileAndPrefix(path, dir.path(), Settings::Strict);
        QCOMPARE(s.applicationName(), QStringLiteral("Overridden"));
        QCOMPARE(s.version(), QStringLiteral("2.0"));
        // Relative values still resolve against the prefix given.
        QCOMPARE(s.logo(), dir.path() + QStringLiteral("/logo.png"));
    }
};

QTEST_GUILESS_MAIN(tst_OverrideConfig)
#include "tst_overrideconfig.moc"
