#include "archivefixture.h"
#include "libarchivearchive.h"
#include "placementclaims.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

using namespace Tavlo;
using ArchiveFixture::Entry;
using ArchiveFixture::readFile;
using ArchiveFixture::treeOf;
using ArchiveFixture::writeFile;

Q_DECLARE_METATYPE(QList<ArchiveFixture::Entry>)

// Two components' archives extracted into one target, one after the other
// in both orders: what the first placed is never moved aside or replaced by
// the second while a run is open, so the outcome does not depend on which
// extraction a parallel run happens to start first.
class tst_PlacementClaims : public QObject
{
    Q_OBJECT

    ArchiveFixture::CaseFolders m_cases;

    // Extracts the archive of entries into target for owner; the error text,
    // empty on success.
    static QString extract(const QString &folder, const QString &name, const QList<Entry> &entries,
                           const QString &target, const QString &owner)
    {
        const QString path = folder + QLatin1Char('/') + name + QLatin1String(".tar.gz");
        if (!ArchiveFixture::write(path, "pax", "gzip", entries))
            return QStringLiteral("cannot write %1").arg(path);
        LibArchiveArchive archive(path);
        archive.setMoveAsideSuffix(QStringLiteral(".tmpUpdate"));
        archive.setPlacementOwner(owner);
        if (!archive.open(QIODevice::ReadOnly))
            return archive.errorString();
        return archive.extract(target) ? QString() : archive.errorString();
    }

private slots:
    void initTestCase() { QVERIFY(m_cases.isValid()); }

    void secondComponentIsRefused_data()
    {
        QTest::addColumn<QList<Entry>>("first");
        QTest::addColumn<QList<Entry>>("second");
        // Part of the second's error text.
        QTest::addColumn<QString>("refusal");

        const QList<Entry> writing { Entry::file("data/lnk/R2ESC-cross", "b") };
        // The link's target is filled in by the case.
        const QList<Entry> linking { Entry::file("a.txt", "a"), Entry::link("data/lnk", "@outside@") };
        QTest::newRow("folder first") << writing << linking << "has placed in this run";
        QTest::newRow("link first") << linking << writing << "resolves to a path outside";
        QTest::newRow("same file") << QList<Entry> { Entry::file("share/x", "first") }
                                   << QList<Entry> { Entry::file("share/x", "second") }
                                   << "has placed in this run";
        QTest::newRow("file where a folder was")
            << QList<Entry> { Entry::directory("share"), Entry::directory("share/doc") }
            << QList<Entry> { Entry::file("share/doc", "a file") } << "has placed in this run";
    }

    void secondComponentIsRefused()
    {
        QFETCH(QList<Entry>, first);
        QFETCH(QList<Entry>, second);
        QFETCH(QString, refusal);

        const QString folder = m_cases.fresh();
        const QString outside = folder + QLatin1String("/outside");
        const QString target = folder + QLatin1String("/target");
        QVERIFY(QDir().mkpath(outside) && QDir().mkpath(target));
        for (QList<Entry> *entries : { &first, &second }) {
            for (Entry &entry : *entries)
                entry.symlink.replace("@outside@", outside.toUtf8());
        }

        const PlacementClaims::Run run;
        QCOMPARE(extract(folder, QStringLiteral("first"), first, target, QStringLiteral("x.b")), QString());
        const QStringList placed = treeOf(target);
        QStringList links;
        for (const QString &path : placed) {
            if (QFileInfo(target + QLatin1Char('/') + path).isSymLink())
                links.append(path);
        }
        const QString error = extract(folder, QStringLiteral("second"), second, target, QStringLiteral("x.a"));
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // Nothing moved aside, nothing of the first's replaced, nothing
        // outside; what the second wrote before is the roll-back's.
        const QStringList after = treeOf(target);
        for (const QString &path : placed) {
            QVERIFY2(after.contains(path), qPrintable(path));
            QCOMPARE(QFileInfo(target + QLatin1Char('/') + path).isSymLink(), links.contains(path));
        }
        QVERIFY2(!after.join(QLatin1Char(' ')).contains(QLatin1String(".tmpUpdate")),
                 qPrintable(after.join(QLatin1Char(' '))));
        QCOMPARE(treeOf(outside), QStringList());
        if (placed.contains(QLatin1String("share/x")))
            QCOMPARE(readFile(target + QLatin1String("/share/x")), QByteArray("first"));
    }

    // x.b places data/q -> qq and data/qq/x.txt; x.a writes through that
    // link. In either order one of them is refused, so that nothing of one
    // component lands in another's folder by way of its link.
    void throughAnotherComponentsLink_data()
    {
        QTest::addColumn<bool>("linkFirst");
        QTest::addColumn<QList<Entry>>("writing");
        // The refused entry's link, relative to the target.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<Entry>>("linking");

        const QList<Entry> file { Entry::file("data/q/y.txt", "y") };
        const QList<Entry> linking { Entry::link("data/q", "qq"), Entry::file("data/qq/x.txt", "x") };
        QTest::newRow("link first") << true << file << "data/q" << linking;
        QTest::newRow("file first") << false << file << "data/q" << linking;
        QTest::newRow("folder entry at the link") << true << QList<Entry> { Entry::directory("data/q") }
                                                  << "data/q" << linking;
        QTest::newRow("link of its own to the link")
            << true << QList<Entry> { Entry::link("data/r", "q"), Entry::file("data/r/y.txt", "y") }
            << "data/q" << linking;
        QTest::newRow("link in place of its own folder")
            << true << file << "data/q" << (QList<Entry> { Entry::directory("data/q") } + linking);
    }

    void throughAnotherComponentsLink()
    {
        QFETCH(bool, linkFirst);
        QFETCH(QList<Entry>, writing);
        QFETCH(QString, link);
        QFETCH(QList<Entry>, linking);

        const QString folder = m_cases.fresh();
        const QString target = folder + QLatin1String("/target");
        const PlacementClaims::Run run;
        const QString first = linkFirst ? extract(folder, QStringLiteral("link"), linking, target, QStringLiteral("x.b"))
                                        : extract(folder, QStringLiteral("writing"), writing, target, QStringLiteral("x.a"));
        QCOMPARE(first, QString());
        const QString second = linkFirst ? extract(folder, QStringLiteral("writing"), writing, target, QStringLiteral("x.a"))
                                         : extract(folder, QStringLiteral("link"), linking, target, QStringLiteral("x.b"));
        const QString canonical = QFileInfo(target).canonicalFilePath();
        const QString refusal = QStringLiteral("The entry would replace \"%1/%2\", which the component \"%3\" "
                                               "has placed in this run.")
                                    .arg(canonical, link, linkFirst ? QStringLiteral("x.b") : QStringLiteral("x.a"));
        QVERIFY2(second.contains(refusal), qPrintable(second));
        QVERIFY(!QFileInfo::exists(target + QLatin1String("/data/qq/y.txt")));
        QCOMPARE(QFileInfo(target + QLatin1String("/data/q")).isSymLink(), linkFirst);
    }

    // A link of the same component, or one that stood there before the run,
    // is written through; the entry is announced where it was written.
    void throughLinkWhereAllowed_data()
    {
        QTest::addColumn<bool>("linkBeforeRun");
        QTest::addColumn<QString>("secondOwner");
        QTest::newRow("same component") << false << "x.b";
        QTest::newRow("link from before the run") << true << "x.a";
    }

    void throughLinkWhereAllowed()
    {
        QFETCH(bool, linkBeforeRun);
        QFETCH(QString, secondOwner);

        const QString folder = m_cases.fresh();
        const QString target = folder + QLatin1String("/target");
        const QList<Entry> linking { Entry::link("data/q", "qq"), Entry::file("data/qq/x.txt", "x") };
        std::unique_ptr<PlacementClaims::Run> run(linkBeforeRun ? nullptr : new PlacementClaims::Run);
        QCOMPARE(extract(folder, QStringLiteral("link"), linking, target, QStringLiteral("x.b")), QString());
        if (!run)
            run.reset(new PlacementClaims::Run);

        const QString path = folder + QLatin1String("/writing.tar.gz");
        QVERIFY(ArchiveFixture::write(path, "pax", "gzip", { Entry::file("data/q/y.txt", "y") }));
        LibArchiveArchive archive(path);
        archive.setPlacementOwner(secondOwner);
        QSignalSpy announced(&archive, &LibArchiveArchive::currentEntryChanged);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QVERIFY2(archive.extract(target), qPrintable(archive.errorString()));
        QCOMPARE(readFile(target + QLatin1String("/data/qq/y.txt")), QByteArray("y"));
        QCOMPARE(announced.constLast().constFirst().toString(), target + QLatin1String("/data/qq/y.txt"));
    }

    // Within one component, and outside a run (a later run that updates a
    // component), what stands in the way is moved aside as always.
    void replacedWhereAllowed_data()
    {
        QTest::addColumn<bool>("inRun");
        QTest::addColumn<QString>("secondOwner");
        QTest::newRow("same component") << true << "x.b";
        QTest::newRow("no run open") << false << "x.a";
        QTest::newRow("run without owners") << true << QString();
    }

    void replacedWhereAllowed()
    {
        QFETCH(bool, inRun);
        QFETCH(QString, secondOwner);

        const QString folder = m_cases.fresh();
        const QString target = folder + QLatin1String("/target");
        std::unique_ptr<PlacementClaims::Run> run(inRun ? new PlacementClaims::Run : nullptr);
        QCOMPARE(extract(folder, QStringLiteral("first"), { Entry::file("share/x", "first") }, target,
                         QStringLiteral("x.b")), QString());
        QCOMPARE(extract(folder, QStringLiteral("second"), { Entry::file("share/x", "second") }, target,
                         secondOwner), QString());
        QCOMPARE(readFile(target + QLatin1String("/share/x")), QByteArray("second"));
        QVERIFY(QFileInfo::exists(target + QLatin1String("/share/x.tmpUpdate")));
    }

    // The claims of many paths: who placed a path or one below it, told
    // apart from names that only begin alike, however long.
    void ownersOfManyPaths_data()
    {
        QTest::addColumn<QString>("path");
        // The owner clearing it is refused for, empty when none.
        QTest::addColumn<QString>("clearedBy");
        QTest::addColumn<QString>("refusedFor");
        const QString longName(300, QLatin1Char('n'));
        QTest::newRow("file of another") << "/t/c7/f/file3" << "x.0" << "x.7";
        QTest::newRow("own file") << "/t/c7/f/file3" << "x.7" << "";
        QTest::newRow("folder with another's files") << "/t/c7" << "x.0" << "x.7";
        QTest::newRow("name that begins alike") << "/t/c7/f/file3x" << "x.0" << "";
        QTest::newRow("folder that begins alike") << "/t/c7/f/file" << "x.0" << "";
        QTest::newRow("folder of two owners") << "/t/shared" << "x.3" << "x.";
        QTest::newRow("long name") << QStringLiteral("/t/c9/") + longName << "x.0" << "x.9";
        QTest::newRow("long name, one more letter") << QStringLiteral("/t/c9/") + longName + QLatin1Char('n')
                                                    << "x.0" << "";
        QTest::newRow("not claimed") << "/t/c7/g" << "x.0" << "";
        QTest::newRow("above the claims") << "/t" << "x.0" << "x.";
    }

    void ownersOfManyPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, clearedBy);
        QFETCH(QString, refusedFor);

        PlacementClaims claims;
        const PlacementClaims::Run run(&claims);
        const QString longName(300, QLatin1Char('n'));
        for (int owner = 0; owner < 10; ++owner) {
            const QString name = QStringLiteral("x.%1").arg(owner);
            // Enough for the lookup table to grow a few times.
            for (int file = 0; file < 2000; ++file)
                claims.claim(QStringLiteral("/t/c%1/f/file%2").arg(owner).arg(file), name);
            claims.claim(QStringLiteral("/t/c%1/").arg(owner) + longName, name);
            claims.claim(QStringLiteral("/t/shared/file%1").arg(owner), name);
        }
        bool cleared = false;
        const QString other = claims.clearUnlessClaimed(path, clearedBy, [&] { cleared = true; });
        if (refusedFor.isEmpty())
            QCOMPARE(other, QString());
        else
            QVERIFY2(other.startsWith(refusedFor) && other != clearedBy, qPrintable(other));
        QCOMPARE(cleared, refusedFor.isEmpty());
    }

    // The claims end with the run: the next run may replace those files.
    void claimsEndWithTheRun()
    {
        const QString folder = m_cases.fresh();
        const QString target = folder + QLatin1String("/target");
        {
            const PlacementClaims::Run run;
            QCOMPARE(extract(folder, QStringLiteral("first"), { Entry::file("x", "first") }, target,
                             QStringLiteral("x.b")), QString());
        }
        const PlacementClaims::Run next;
        QCOMPARE(extract(folder, QStringLiteral("second"), { Entry::file("x", "second") }, target,
                         QStringLiteral("x.a")), QString());
        QCOMPARE(readFile(target + QLatin1String("/x")), QByteArray("second"));
    }
};

QTEST_GUILESS_MAIN(tst_PlacementClaims)
#include "tst_placementclaims.moc"
