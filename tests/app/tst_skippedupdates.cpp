/*
 * Installs a package, updates it to 2.0.0 through the maintenance tool, then publishes 3.0.0 with
 * a release date taken from the data row and runs the tool again. The same repository is rewritten
 * before each step, so the tool meets one new version at a time. The update to 2.0.0 has to come
 * first: it makes today the installed version's last update, the date 3.0.0 is measured against.
 */
#include "hostilerepositoryfixture.h"

#include <QtCore/QDate>
#include <QtTest/QtTest>

using namespace EntryTest;
using TestSupport::RepositoryPackage;

// A newer version released before the installation was last updated is not
// offered; check-updates and update say why instead of passing it over
// without a word.
class tst_SkippedUpdates : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = makeInstaller();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void newerVersion_data();
    void newerVersion();
};

void tst_SkippedUpdates::newerVersion_data()
{
    QTest::addColumn<QDate>("released"); // version 3.0.0's release date
    QTest::addColumn<bool>("offered");
    // One day after the release date the test gives 2.0.0, so 3.0.0 is newer by number and by
    // date; only the update made today stands against it.
    QTest::newRow("released before the last update") << QDate(2024, 1, 3) << false;
    // A release dated the day of the update does not count as earlier, so it is still offered.
    QTest::newRow("released the day of the last update") << QDate::currentDate() << true;
}

// Installed 1.0.0, updated to 2.0.0 today, then 3.0.0 is published.
void tst_SkippedUpdates::newerVersion()
{
    QFETCH(QDate, released);
    QFETCH(bool, offered);

    RepositoryPackage core = package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "1" } });
    QVERIFY(writeRepository({ core }));
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    Outcome outcome = install(m_installer, root, { QStringLiteral("ex.core") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all().right(2000)));
    const auto tool = [&](const char *command) {
        return runProgram(root + QLatin1String("/maintenancetool"),
                          { QLatin1String(command), QStringLiteral("--cache-path"),
                            m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--accept-licenses"),
                            QStringLiteral("--confirm-command") }, 50000);
    };
    // Edits the captured core in place, so its name and its archive carry over from one version to
    // the next. The date goes in as ISO text, such as 2024-01-02.
    const auto publish = [&](const char *version, const QDate &date, const QByteArray &content) {
        core.version = QLatin1String(version);
        core.releaseDate = date.toString(Qt::ISODate);
        core.archives.first().files = { { QStringLiteral("core.txt"), content } };
        return writeRepository({ core });
    };
    QVERIFY(publish("2.0.0", QDate(2024, 1, 2), "2"));
    outcome = tool("update");
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all().right(2000)));
    QCOMPARE(fileBytes(root + QLatin1String("/core.txt")), QByteArray("2"));

    QVERIFY(publish("3.0.0", released, "3"));
    const QString reason = QStringLiteral("Version 3.0.0 of ex.core is not offered as an update: its release "
                                          "date (%1) is earlier than the installed version's last update (%2).")
                               .arg(released.toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
    for (const char *command : { "check-updates", "update" }) {
        outcome = tool(command);
        // The inequality works as an exclusive or: the reason must show when offered is false and
        // must be missing when it is true.
        QVERIFY2(outcome.all().contains(reason) != offered, qPrintable(outcome.all().right(600)));
    }
    QCOMPARE(fileBytes(root + QLatin1String("/core.txt")), offered ? QByteArray("3") : QByteArray("2"));
}

QTEST_GUILESS_MAIN(tst_SkippedUpdates)
#include "tst_skippedupdates.moc"
