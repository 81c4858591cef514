/*
 * Checks how the factory chooses a handler from the end of a file name, and that the wrapper it
 * returns can open, extract and create archives. The factory is one object for the whole process,
 * so the tests share its registration. All but the last expect the default one, and a test that
 * changes it has to put it back.
 */
#include "archivefactory.h"
#include "archivefixture.h"
#include "libarchivearchive.h"
#include "libarchivewrapper.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using ArchiveFixture::Entry;

namespace {

// A handler that only shows which class the factory built.
class OtherArchive : public LibArchiveArchive
{
    Q_OBJECT
public:
    // Has the same parameters as the base class, file name and parent, so that the factory can
    // build it in place of the wrapper. Q_OBJECT is needed for qobject_cast to tell it from its
    // base class.
    OtherArchive(const QString &filename, QObject *parent)
        : LibArchiveArchive(filename, parent)
    {}
};

// The order counts, since the list is compared as a whole with what the factory reports; the last
// test also registers it again.
const QStringList DefaultTypes = { "tar", "tar.gz", "tar.bz2", "tar.xz", "zip", "7z", "vmpk" };

} // namespace

class tst_ArchiveFactory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
    }

    void handlerBySuffix_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("handled");

        QTest::newRow("qt.tar.xz") << "/tmp/x/qt.tar.xz" << true;
        QTest::newRow("upper case") << "Package.TAR.GZ" << true;
        // Only the end of the name is compared, with no dot required before the suffix: "notzip"
        // ends in "zip" and is accepted.
        QTest::newRow("suffix ends in zip") << "backup.notzip" << true;
        QTest::newRow("a.b.7Z") << "a.b.7Z" << true;
        QTest::newRow("meta.7z") << "meta.7z" << true;
        QTest::newRow("version in name") << "lib.1.0.tar.gz" << true;
        QTest::newRow("tar.zst") << "/tmp/x/qt.tar.zst" << false;
        QTest::newRow("no dot") << "/tmp/x/README" << false;
        // Dots in the directory part must not count; only "file" is looked at here.
        QTest::newRow("dots in directory only") << "/tmp/dir.with.dots/file" << false;
        QTest::newRow("tgz") << "pkg.tgz" << false;
        QTest::newRow("txt") << "notes.txt" << false;
    }

    void handlerBySuffix()
    {
        QFETCH(QString, filename);
        QFETCH(bool, handled);

        QObject parent;
        std::unique_ptr<AbstractArchive> archive(ArchiveFactory::instance().create(filename, &parent));
        QCOMPARE(archive != nullptr, handled);
        // The static query must agree with create(), which returns null for a name that it does
        // not handle.
        QCOMPARE(ArchiveFactory::isSupportedType(filename), handled);
        if (archive) {
            QVERIFY(qobject_cast<LibArchiveWrapper *>(archive.get()));
            QCOMPARE(archive->parent(), &parent);
            // Takes the archive from its QObject parent, which would also delete its children, and
            // leaves the smart pointer as the only owner.
            archive->setParent(nullptr);
        }
    }

    void supportedTypesInRegistrationOrder()
    {
        QCOMPARE(ArchiveFactory::supportedTypes(), DefaultTypes);
    }

    // The handle works in-process: it counts, extracts, relays progress and
    // writes archives through its embedded handler.
    void handleWorksLocally()
    {
        const QString archivePath = m_temp.filePath("local.tar.gz");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip",
            { Entry::directory("a"), Entry::file("a/b.txt", "bee"), Entry::file("c.txt", "sea") }));

        std::unique_ptr<AbstractArchive> archive(ArchiveFactory::instance().create(archivePath));
        QVERIFY(archive);
        QVERIFY(archive->open(QIODevice::ReadOnly));
        QVERIFY(archive->isSupported());
        // Directories count as entries: a, a/b.txt and c.txt make three.
        QCOMPARE(archive->list().size(), 3);

        // The spies must be in place before extract(), as they record only signals sent after they
        // are connected.
        QSignalSpy entries(archive.get(), &AbstractArchive::currentEntryChanged);
        QSignalSpy completed(archive.get(), &AbstractArchive::completedChanged);
        const QString target = m_temp.filePath("local-out");
        // A total of 0 is replaced by the handler's own count.
        QVERIFY2(archive->extract(target), qPrintable(archive->errorString()));
        QCOMPARE(ArchiveFixture::readFile(target + "/a/b.txt"), QByteArray("bee"));
        // The signal carries the full path of the extracted file, not the name stored in the
        // archive.
        QVERIFY(entries.contains({ target + "/a/b.txt" }));
        QVERIFY(!completed.isEmpty());
        // The last report must be 3 of 3: entries done, then the total.
        QCOMPARE(completed.last().at(0).toULongLong(), 3ull);
        QCOMPARE(completed.last().at(1).toULongLong(), 3ull);
        archive->close();

        const QString created = m_temp.filePath("created.zip");
        std::unique_ptr<AbstractArchive> writer(ArchiveFactory::instance().create(created));
        writer->setCompressionLevel(AbstractArchive::Ultra);
        QCOMPARE(writer->compressionLevel(), AbstractArchive::Ultra);
        QVERIFY2(writer->create({ target + "/a" }), qPrintable(writer->errorString()));
        LibArchiveArchive reader(created);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // The directory a and its file b.txt, so two entries.
        QCOMPARE(reader.totalFiles(), 2ull);
    }

    void emptyArchiveAndErrorsComeFromTheHandler()
    {
        const QString empty = m_temp.filePath("empty.tar");
        QVERIFY(ArchiveFixture::write(empty, "pax", "", {}));
        std::unique_ptr<AbstractArchive> archive(ArchiveFactory::instance().create(empty));
        QVERIFY(archive->open(QIODevice::ReadOnly));
        // An archive without entries opens normally and fails only on extraction, as a count of
        // zero is treated as an error.
        QVERIFY(!archive->extract(m_temp.filePath("empty-out")));
        QCOMPARE(archive->errorString(), QString("The file count for current archive is null!"));

        // The factory goes by the name alone and builds a handler for a file that does not exist;
        // the error appears on opening.
        std::unique_ptr<AbstractArchive> missing(ArchiveFactory::instance().create(m_temp.filePath("none.7z")));
        QVERIFY(!missing->open(QIODevice::ReadOnly));
        QVERIFY(!missing->errorString().isEmpty());
    }

    // Runs last: it changes the process-wide registration, then restores it.
    void registeringAgainReplacesSuffixesAndClass()
    {
        ArchiveFactory &factory = ArchiveFactory::instance();
        // Registering under the same name replaces the earlier entry instead of adding to it, so
        // zip is the only suffix left and tar.xz is no longer supported.
        factory.registerArchive<OtherArchive>("LibArchive", { "zip" });
        QCOMPARE(ArchiveFactory::supportedTypes(), QStringList("zip"));
        QVERIFY(!ArchiveFactory::isSupportedType("qt.tar.xz"));
        std::unique_ptr<AbstractArchive> archive(factory.create("x.zip"));
        QVERIFY(qobject_cast<OtherArchive *>(archive.get()));

        factory.registerArchive<LibArchiveWrapper>("LibArchive", DefaultTypes);
        QCOMPARE(ArchiveFactory::supportedTypes(), DefaultTypes);
    }
};

QTEST_GUILESS_MAIN(tst_ArchiveFactory)
#include "tst_archivefactory.moc"
