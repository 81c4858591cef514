/*
 * Checks the archive value types in memory, with no archive on disk: the compression level enum by
 * number, name and stream form, then how an ArchiveEntry is streamed and compared.
 * LibArchiveArchive appears only as a concrete class on which to read and set the level. The
 * comparison test is driven by its data rows, each naming the one field in which two otherwise
 * equal entries differ.
 */
#include "abstractarchive.h"
#include "archiveentry.h"
#include "libarchivearchive.h"

#include <QtCore/QDataStream>
#include <QtCore/QMetaEnum>
#include <QtTest/QtTest>

using namespace Tavlo;

class tst_AbstractArchive : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        LibArchiveArchive archive;
        QCOMPARE(archive.compressionLevel(), AbstractArchive::Normal);
        QCOMPARE(int(archive.compressionLevel()), 5);
        QVERIFY(archive.errorString().isEmpty());

        archive.setCompressionLevel(AbstractArchive::Ultra);
        QCOMPARE(int(archive.compressionLevel()), 9);
    }

    void compressionLevelIsKnownByName()
    {
        // The level numbers have gaps: 0, 1, 3, 5, 7 and 9 for six names, so a level cannot be
        // used as an index. keyToValue() gives -1 for an unknown name, which is why the 0 expected
        // for Non also proves that the name exists.
        const QMetaEnum levels = QMetaEnum::fromType<AbstractArchive::CompressionLevel>();
        QCOMPARE(levels.keyCount(), 6);
        QCOMPARE(levels.keyToValue("Non"), 0);
        QCOMPARE(levels.keyToValue("Fastest"), 1);
        QCOMPARE(levels.keyToValue("Fast"), 3);
        QCOMPARE(levels.keyToValue("Maximum"), 7);
        QCOMPARE(QByteArray(levels.valueToKey(AbstractArchive::Ultra)), QByteArray("Ultra"));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << AbstractArchive::Maximum;
        }
        QDataStream in(bytes);
        // Starts at a level other than the one written, so a read that left the variable alone
        // would fail the comparison.
        AbstractArchive::CompressionLevel level = AbstractArchive::Non;
        in >> level;
        QCOMPARE(level, AbstractArchive::Maximum);
    }

    void entryStreamsSixFields()
    {
        ArchiveEntry entry;
        entry.path = QStringLiteral("dir/file.txt");
        entry.modificationTime = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        entry.isDirectory = true;
        // This flag and the compressed size get values other than their defaults, so that false
        // and 0 after reading show that neither is carried by the stream.
        entry.isSymbolicLink = true;
        entry.compressedSize = 7;
        // Larger than 32 bits can hold: cut to 32 bits it would come back as 705032704.
        entry.uncompressedSize = Q_UINT64_C(5000000000);
        entry.permissionsMode = 0755;
        entry.permissions = QFileDevice::ReadOwner | QFileDevice::ExeOther;

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The empty list goes first to cover the list operators too; the reader has to take
            // both values in the same order.
            out << QList<ArchiveEntry>() << entry;
        }
        QDataStream in(bytes);
        QList<ArchiveEntry> empty;
        ArchiveEntry read;
        in >> empty >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Nothing may be left over, or a value streamed after an entry would be read from the
        // wrong place.
        QVERIFY(in.atEnd());

        QCOMPARE(read.path, entry.path);
        QCOMPARE(read.modificationTime, entry.modificationTime);
        QCOMPARE(read.isDirectory, true);
        QCOMPARE(read.uncompressedSize, entry.uncompressedSize);
        QCOMPARE(read.permissionsMode, entry.permissionsMode);
        QCOMPARE(read.permissions, entry.permissions);
        QCOMPARE(read.isSymbolicLink, false);
        QCOMPARE(read.compressedSize, quint64(0));
    }

    void entryEquality_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("equal");

        // "none" matches no branch of the test, so there the second entry stays a plain copy.
        QTest::newRow("same") << "none" << true;
        QTest::newRow("symbolic link flag ignored") << "isSymbolicLink" << true;
        // Permissions with all bits set match whatever the other side holds: 5 equals ~0u, while 5
        // and 6 differ.
        QTest::newRow("permissions 5 and any") << "permissionsAny" << true;
        QTest::newRow("permissions 5 and 6") << "permissions" << false;
        QTest::newRow("path letter case") << "pathCase" << false;
        QTest::newRow("modification time") << "modificationTime" << false;
        QTest::newRow("directory flag") << "isDirectory" << false;
        QTest::newRow("compressed size") << "compressedSize" << false;
        QTest::newRow("uncompressed size") << "uncompressedSize" << false;
        QTest::newRow("mode") << "permissionsMode" << false;
    }

    void entryEquality()
    {
        QFETCH(QString, field);
        QFETCH(bool, equal);

        ArchiveEntry lhs;
        lhs.path = QStringLiteral("Dir/File");
        lhs.modificationTime = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
        lhs.uncompressedSize = 10;
        lhs.permissionsMode = 0644;
        lhs.permissions = QFileDevice::Permissions::fromInt(5);
        ArchiveEntry rhs = lhs;

        if (field == QLatin1String("isSymbolicLink"))
            rhs.isSymbolicLink = true;
        else if (field == QLatin1String("permissionsAny"))
            rhs.permissions = QFileDevice::Permissions::fromInt(~0u);
        else if (field == QLatin1String("permissions"))
            rhs.permissions = QFileDevice::Permissions::fromInt(6);
        else if (field == QLatin1String("pathCase"))
            rhs.path = QStringLiteral("dir/file");
        else if (field == QLatin1String("modificationTime"))
            rhs.modificationTime = QDateTime::fromSecsSinceEpoch(101, Qt::UTC);
        else if (field == QLatin1String("isDirectory"))
            rhs.isDirectory = true;
        else if (field == QLatin1String("compressedSize"))
            rhs.compressedSize = 1;
        else if (field == QLatin1String("uncompressedSize"))
            rhs.uncompressedSize = 11;
        else if (field == QLatin1String("permissionsMode"))
            rhs.permissionsMode = 0600;

        // Compared both ways round, because the all-bits permissions sit on one side only and must
        // match from either.
        QCOMPARE(lhs == rhs, equal);
        QCOMPARE(rhs == lhs, equal);
    }
};

QTEST_GUILESS_MAIN(tst_AbstractArchive)

#include "tst_abstractarchive.moc"
