#include "decodermemory.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <archive.h>
#include <archive_entry.h>

using Tavlo::DecoderMemory;

namespace {

const quint64 KiB = 1024;
const quint64 MiB = 1024 * KiB;

// An archive of a block and a small file, written by libarchive with the
// given format, filter and options: a random block of 300 KiB, or a
// repeated one of the given size.
QByteArray writeArchive(const char *format, const char *filter, const char *options,
                        qsizetype repeated = 0)
{
    QByteArray block(300 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    if (repeated > 0)
        block = block.left(4096).repeated(repeated / 4096);
    QByteArray out(4 * 1024 * 1024, '\0');
    size_t used = 0;
    archive *writer = archive_write_new();
    archive_write_set_format_by_name(writer, format);
    if (filter)
        archive_write_add_filter_by_name(writer, filter);
    if (options && archive_write_set_options(writer, options) != ARCHIVE_OK)
        qWarning() << archive_error_string(writer);
    archive_write_open_memory(writer, out.data(), size_t(out.size()), &used);
    const QList<std::pair<const char *, QByteArray>> files
        = { { "data/block.bin", block }, { "data/name.txt", "name\n" } };
    for (const auto &[name, content] : files) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, name);
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, content.size());
        archive_write_header(writer, entry);
        archive_write_data(writer, content.constData(), size_t(content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    out.truncate(qsizetype(used));
    return out;
}

// A 7z archive whose plain header holds one folder of the given coders
// (flags, id, properties, and for a complex coder its streams), bind pairs
// and packed streams, with one size for each coder's output.
QByteArray sevenZipFolder(const QByteArray &coders, const QByteArray &bindings,
                          const QList<quint64> &unpackSizes)
{
    QByteArray header = QByteArray::fromHex("0104" "0600" "01" "0910" "00" "070b" "0100");
    header += coders + bindings;
    header += char(0x0c);
    for (quint64 size : unpackSizes) {
        // 7z's NUMBER in its nine-byte form.
        header += char(0xff);
        char bytes[8];
        qToLittleEndian(size, bytes);
        header.append(bytes, 8);
    }
    header += QByteArray::fromHex("000000");
    QByteArray archive = QByteArray::fromHex("377abcaf271c0004") + QByteArray(24, '\0');
    qToLittleEndian(quint64(16), archive.data() + 12);
    qToLittleEndian(quint64(header.size()), archive.data() + 20);
    return archive + QByteArray(16, '\0') + header;
}

// An LZMA coder of an 8 MiB dictionary.
const QByteArray Lzma = QByteArray::fromHex("2303010105" "5d00008000");

// A zstd frame's header and nothing after it.
QByteArray zstdFrame(const QByteArray &afterMagic)
{
    return QByteArray::fromHex("28b52ffd") + afterMagic;
}

} // namespace

class tst_DecoderMemory : public QObject
{
    Q_OBJECT

private slots:
    void declaredWindow_data();
    void declaredWindow();
    void untold_data();
    void untold();
};

void tst_DecoderMemory::declaredWindow_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<quint64>("window");

    // 7z: the content's coders sit in a header that is itself packed, with
    // LZMA of 8 MiB whatever the content's method.
    // An LZMA window counts as much as the data it holds: 300 KiB and a
    // name here.
    const quint64 data = 300 * KiB + 5;
    QTest::newRow("7z lzma") << writeArchive("7zip", nullptr, "7zip:compression=lzma1") << data;
    QTest::newRow("7z lzma, data larger than the window")
        << writeArchive("7zip", nullptr, "7zip:compression=lzma1", 12 * MiB) << 8 * MiB;
    QTest::newRow("7z lzma2 level 1")
        << writeArchive("7zip", nullptr, "7zip:compression=lzma2,7zip:compression-level=1") << data;
    QTest::newRow("7z lzma2 level 1, data larger than the window")
        << writeArchive("7zip", nullptr, "7zip:compression=lzma2,7zip:compression-level=1", 3 * MiB)
        << 1 * MiB;
    QTest::newRow("7z lzma2 level 9")
        << writeArchive("7zip", nullptr, "7zip:compression=lzma2,7zip:compression-level=9") << data;
    QTest::newRow("7z lzma2 level 9, 16 MiB of data")
        << writeArchive("7zip", nullptr, "7zip:compression=lzma2,7zip:compression-level=9", 16 * MiB)
        << 16 * MiB + 5;
    // The sizes follow the coders' outputs: x86's, then LZMA's own, which
    // its window holds.
    QTest::newRow("7z x86 and lzma")
        << sevenZipFolder(QByteArray::fromHex("02" "0403030103") + Lzma, QByteArray::fromHex("0001"),
                          { 20 * MiB, 1 * MiB })
        << 1 * MiB;
    QTest::newRow("7z x86 and lzma, more data than the window")
        << sevenZipFolder(QByteArray::fromHex("02" "0403030103") + Lzma, QByteArray::fromHex("0001"),
                          { 20 * MiB, 12 * MiB })
        << 8 * MiB;
    // BCJ2's four inputs come from three LZMA coders and one packed stream:
    // the sizes after its output are the coders' in turn.
    QTest::newRow("7z bcj2 and three lzma")
        << sevenZipFolder(QByteArray::fromHex("04" "140303011b0401") + Lzma + Lzma + Lzma,
                          QByteArray::fromHex("0001" "0102" "0203" "03040506"),
                          { 20 * MiB, 3 * MiB, 256 * KiB, 256 * KiB })
        << 3 * MiB + 512 * KiB;
    QTest::newRow("7z bzip2") << writeArchive("7zip", nullptr, "7zip:compression=bzip2") << 4 * MiB;
    QTest::newRow("7z deflate") << writeArchive("7zip", nullptr, "7zip:compression=deflate") << 128 * KiB;
    QTest::newRow("7z ppmd") << writeArchive("7zip", nullptr, "7zip:compression=ppmd") << 16 * MiB;
    QTest::newRow("7z stored") << writeArchive("7zip", nullptr, "7zip:compression=store") << quint64(0);

    // xz: the window holds the stream's largest block, the tar stream of
    // the two files here.
    const quint64 tar = 300 * KiB + 2 * KiB;
    QTest::newRow("tar.xz level 1") << writeArchive("pax", "xz", "xz:compression-level=1") << tar;
    QTest::newRow("tar.xz level 1, data larger than the window")
        << writeArchive("pax", "xz", "xz:compression-level=1", 3 * MiB) << 1 * MiB;
    QTest::newRow("tar.xz level 6") << writeArchive("pax", "xz", nullptr) << tar;
    QTest::newRow("tar.xz level 6, data larger than the window")
        << writeArchive("pax", "xz", nullptr, 12 * MiB) << 8 * MiB;
    QTest::newRow("tar.gz") << writeArchive("pax", "gzip", nullptr) << 64 * KiB;
    QTest::newRow("tar.bz2") << writeArchive("pax", "bzip2", nullptr) << 9 * 400 * KiB + 100 * KiB;
    QTest::newRow("tar") << writeArchive("pax", nullptr, nullptr) << quint64(0);
    QTest::newRow("zip") << writeArchive("zip", nullptr, nullptr) << 128 * KiB;

    // zstd: the window descriptor 0x58 is 2^(10+11); a single segment's
    // window is its content size (two bytes count from 256).
    QTest::newRow("zstd window") << zstdFrame(QByteArray::fromHex("0058")) << 2 * MiB + 256 * KiB;
    QTest::newRow("zstd window and mantissa")
        << zstdFrame(QByteArray::fromHex("0063")) << 4 * MiB + 3 * 512 * KiB + 256 * KiB;
    QTest::newRow("zstd single segment")
        << zstdFrame(QByteArray::fromHex("60f0ff")) << quint64(0xfff0 + 256) + 256 * KiB;
    QTest::newRow("zstd single segment, dictionary id")
        << zstdFrame(QByteArray::fromHex("a1aa00001000")) << quint64(0x100000) + 256 * KiB;
}

void tst_DecoderMemory::declaredWindow()
{
    QFETCH(QByteArray, archive);
    QFETCH(quint64, window);

    QBuffer buffer(&archive);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const quint64 memory = DecoderMemory::of(&buffer);
    // The window, the coder's tables and the reader's buffers.
    QVERIFY2(memory >= window + DecoderMemory::buffers()
                 && memory <= window + DecoderMemory::buffers() + 256 * KiB,
             qPrintable(QStringLiteral("%1 for a window of %2").arg(memory).arg(window)));

    // The same from a file.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("archive")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    QCOMPARE(DecoderMemory::of(file.fileName()), memory);
}

void tst_DecoderMemory::untold_data()
{
    QTest::addColumn<QByteArray>("archive");

    const QByteArray sevenZip = writeArchive("7zip", nullptr, "7zip:compression=lzma2");
    const QByteArray stored = writeArchive("7zip", nullptr, "7zip:compression=store");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray(4096, 'x');
    QTest::newRow("7z signature only") << sevenZip.left(32);
    QTest::newRow("7z header cut") << sevenZip.left(sevenZip.size() - 8);
    // The packed header, just before the plain part that describes it.
    QByteArray corrupt = sevenZip;
    for (qsizetype i = corrupt.size() - 29 - 16; i < corrupt.size() - 29; ++i)
        corrupt[i] = char(corrupt.at(i) ^ 0x5a);
    QTest::newRow("7z packed header corrupt") << corrupt;

    QByteArray beyond = sevenZip;
    beyond[19] = char(0x7f); // the header's offset, far past the end
    QTest::newRow("7z header beyond the end") << beyond;

    // A plain header that claims 2^32 folders.
    QByteArray folders = stored;
    const qsizetype header = 32 + qFromLittleEndian<qint64>(folders.constData() + 12);
    QVERIFY(header < folders.size() && folders.at(header) == 0x01);
    const QByteArray hostile = QByteArray::fromHex("0104070bfe00000000010000");
    folders.replace(header, hostile.size(), hostile);
    QTest::newRow("7z hostile folder count") << folders;

    // The packed header's coder claims a 4 GiB dictionary.
    QByteArray dictionary = sevenZip;
    const qsizetype property = dictionary.lastIndexOf(QByteArray::fromHex("212101")) + 3;
    QVERIFY(property > 3);
    dictionary[property] = char(40);
    QTest::newRow("7z header coder too large") << dictionary;

    const QByteArray xz = writeArchive("pax", "xz", nullptr);
    QTest::newRow("xz cut") << xz.left(14);
    QTest::newRow("zstd cut") << zstdFrame(QByteArray::fromHex("a1aa"));
    // A window no decoder takes: 2^41.
    QTest::newRow("zstd window too large") << zstdFrame(QByteArray::fromHex("00fd"));
}

void tst_DecoderMemory::untold()
{
    QFETCH(QByteArray, archive);
    QBuffer buffer(&archive);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(DecoderMemory::of(&buffer), DecoderMemory::fallback());
}

QTEST_GUILESS_MAIN(tst_DecoderMemory)
#include "tst_decodermemory.moc"
