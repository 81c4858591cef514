/*
 * Builds installers and maintenance tools from small made-up base binaries and reads the results
 * back, byte by byte and through BinaryContent. Two calls are exercised: createMTDatFile, which
 * appends a 48-byte block to an open file, and assemble, which puts a base at the output path and
 * adds to it. The fake base has 32-byte stamp slots, so a test can tell which bytes assemble may
 * change and which it must keep. No test relies on files of another one, so their order does not
 * matter.
 */
#include "binarycreator.h"

#include "binarycontent.h"
#include "creationtime.h"
#include "errors.h"
#include "fileio.h"
#include "fixturefiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

namespace {

// Pads with zero bytes to the 32 bytes of a slot. The text must not be longer than that, as
// nothing is cut: a 21-character stamp gets 11 zeros, the 27 characters of the foreign slot get 5.
QByteArray slotBytes(const QByteArray &text)
{
    return text + QByteArray(32 - text.size(), '\0');
}

// A base binary as the build writes one: code with the running program's
// stamp slot in two places, and the slot of another build.
QByteArray fakeBase()
{
    // The literal is split after \x7f because the E that follows is a hex digit and would be taken
    // into the escape. The repeated text puts the first slot at offset 500, 50 times 10 bytes.
    return QByteArray("\x7f" "ELF code ").repeated(50) + slotBytes(creationTimeStamp())
        + QByteArray("more code ").repeated(20) + slotBytes(creationTimeStamp())
        + slotBytes("OtherBuildsCreationTimeSlot") + QByteArray("tail");
}

// A file that cannot be opened reads as empty, so a lost output shows up as a failed comparison in
// the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_BinaryCreator : public QObject
{
    Q_OBJECT

private slots:
    void maintenanceToolBlock()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray code = QByteArray("base binary code ").repeated(10);
        QFile file(dir.filePath(QStringLiteral("tool")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Leaves the write position at the end of the code, which is where the block has to go.
        file.write(code);
        TavloTools::createMTDatFile(file);
        // The block is six 64-bit values of 8 bytes each.
        QCOMPARE(file.size(), code.size() + 48);

        QByteArray expected;
        // The values are compared in the byte order of the machine that runs the test. The last
        // one does not fit a signed 64-bit literal, hence the unsigned suffix and the cast.
        for (qint64 value : { qint64(0), qint64(0), qint64(0), qint64(32), qint64(0x12023234),
                              qint64(0xc2630a1c99d668f8ull) }) {
            expected.append(reinterpret_cast<const char *>(&value), sizeof(value));
        }
        // Writing left the position at the end, so without the seek readAll would return nothing.
        file.seek(0);
        const QByteArray written = file.readAll();
        QCOMPARE(written.left(code.size()), code);
        QCOMPARE(written.right(48), expected);

        // Start-up finds it by the cookie and reads the marker before it.
        const qint64 cookie = BinaryContent::findMagicCookie(&file, BinaryContent::BinaryCookie);
        // The cookie is the last of the six values, 40 bytes into the block. With 170 bytes of
        // code the file has 218 bytes, the cookie starts at 210 and the marker at 202.
        QCOMPARE(cookie, qint64(code.size() + 40));
        file.seek(cookie - 8);
        QCOMPARE(retrieveInt64(&file), qint64(BinaryContent::UninstallerMarker));
    }

    void writeFailureThrows()
    {
        // Every write to this device fails for lack of space. Unbuffered mode hands each write to
        // the device at once; with a buffer the failure could stay unseen until a later flush.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full is not available");
        QVERIFY_THROWS_EXCEPTION(Error, TavloTools::createMTDatFile(full));
    }

    void installerCarriesStampAndContent()
    {
        QTemporaryDir dir;
        const QByteArray base = fakeBase();
        QVERIFY(writeFile(dir.filePath(QStringLiteral("base")), base));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("meta.rcc")), "meta resource"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("A.7z")), QByteArray(10000, 'a')));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("A.7z.sha1")), "sha"));
        // An earlier output is replaced.
        const QString output = dir.filePath(QStringLiteral("out"));
        QVERIFY(writeFile(output, "old installer"));

        TavloTools::Input input;
        input.outputPath = output;
        input.templatePath = dir.filePath(QStringLiteral("base"));
        TavloTools::PackageInfo a;
        a.name = QStringLiteral("A");
        // The order of this list matters: the archives are expected back in the same order further
        // down.
        a.copiedFiles = QStringList { dir.filePath(QStringLiteral("A.7z")),
                                      dir.filePath(QStringLiteral("A.7z.sha1")) };
        // A package without files must not stop the assembly.
        TavloTools::PackageInfo b;
        b.name = QStringLiteral("B");
        input.packageInfos = { a, b };
        ResourceCollection resources("QResources");
        resources.appendResource(QSharedPointer<Resource>::create(dir.filePath(QStringLiteral("meta.rcc"))));
        input.collections.insertCollection(resources);

        // The stamp is compared as text, so the bounds use the same format. A second of slack on
        // either side absorbs the fraction of a second that the format may drop.
        const QString before = QDateTime::currentDateTime().addSecs(-1).toString(scCreationTimeFormat);
        QCOMPARE(TavloTools::assemble(input, TavloTools::BinaryCreatorArgs()), 0);
        const QString after = QDateTime::currentDateTime().addSecs(1).toString(scCreationTimeFormat);

        const QByteArray written = readFile(output);
        // The base keeps its length and layout in the output, so an offset found in the base, here
        // 500, also holds in the written file.
        const int first = base.indexOf(slotBytes(creationTimeStamp()));
        const QByteArray stamp = written.mid(first, 21);
        QVERIFY2(QString::fromLatin1(stamp) >= before && QString::fromLatin1(stamp) <= after,
                 stamp.constData());
        // Replacing every slot of the running program in a copy of the base gives the full
        // expectation: both slots carry the same new stamp, padded with zeros again, and no other
        // byte differs.
        QByteArray expectedBase = base;
        expectedBase.replace(slotBytes(creationTimeStamp()), slotBytes(stamp));
        QCOMPARE(written.left(base.size()), expectedBase);
        QVERIFY(written.left(base.size()).contains(slotBytes("OtherBuildsCreationTimeSlot")));
        // The mask leaves out the digit for the current user, which depends on who runs the test.
        // The rest reads as 0755: all rights for the owner, read and execute for group and others.
        QCOMPARE(QFileInfo(output).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
        // No work file is left beside the output.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);

        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<OperationBlob> operations;
        ResourceCollectionManager manager;
        qint64 marker = 0;
        BinaryContent::readBinaryContent(&file, &operations, &manager, &marker, BinaryContent::BinaryCookie);
        QCOMPARE(marker, BinaryContent::InstallerMarker);
        QVERIFY(operations.isEmpty());
        const auto meta = manager.collectionByName("QResources").resources();
        QCOMPARE(meta.size(), 1);
        QVERIFY(meta.first()->open());
        QCOMPARE(meta.first()->readAll(), QByteArray("meta resource"));
        const auto archives = manager.collectionByName("A").resources();
        QCOMPARE(archives.size(), 2);
        QCOMPARE(archives.at(0)->name(), QByteArray("A.7z"));
        QVERIFY(archives.at(0)->open());
        QCOMPARE(archives.at(0)->readAll(), QByteArray(10000, 'a'));
        QCOMPARE(archives.at(1)->name(), QByteArray("A.7z.sha1"));
        QCOMPARE(manager.collectionByName("B").resources().size(), 0);
        // QResources and A make two. The lower bound accepts an output with an empty collection
        // for B as well as one without it.
        QVERIFY(manager.collections().size() >= 2);
    }

    void maintenanceToolIsBasePlusBlock()
    {
        QTemporaryDir dir;
        // Unlike fakeBase, this has no slot at all, and assemble has to accept that for a
        // maintenance tool.
        const QByteArray base = QByteArray("plain base without a stamp ").repeated(7);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("base")), base));
        TavloTools::Input input;
        input.outputPath = dir.filePath(QStringLiteral("tool"));
        input.templatePath = dir.filePath(QStringLiteral("base"));
        TavloTools::PackageInfo a;
        a.name = QStringLiteral("A");
        // The package has a file on purpose: the size check below proves that none of it ends up
        // in the tool. The base has 189 bytes, so the tool has 237 and the cookie starts at 229.
        a.copiedFiles = QStringList { dir.filePath(QStringLiteral("base")) };
        input.packageInfos = { a };
        TavloTools::BinaryCreatorArgs args;
        args.createMaintenanceTool = true;
        QCOMPARE(TavloTools::assemble(input, args), 0);
        const QByteArray written = readFile(input.outputPath);
        QCOMPARE(written.size(), base.size() + 48);
        QCOMPARE(written.left(base.size()), base);
        QFile file(input.outputPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(BinaryContent::findMagicCookie(&file, BinaryContent::BinaryCookie), qint64(base.size() + 40));
    }

    // Failures come in two forms, told apart by the last column: an Error thrown out of assemble,
    // or a critical log message together with the return value 1.
    void failures_data()
    {
        QTest::addColumn<QString>("output");   // relative to the test directory
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("resource"); // a package file
        QTest::addColumn<QString>("error");    // thrown or logged
        QTest::addColumn<bool>("throws");
        QTest::newRow("no output directory") << "missing/out" << "base" << "base"
            << "Cannot copy " << true;
        QTest::newRow("no base") << "out" << "nobase" << "base" << "Cannot copy " << true;
        QTest::newRow("package file missing") << "out" << "base" << "gone"
            << "Error occurred while assembling the installer: " << false;
        QTest::newRow("output cannot be removed") << "blocked" << "base" << "base"
            << "Cannot remove target " << false;
    }

    void failures()
    {
        QFETCH(QString, output);
        QFETCH(QString, base);
        QFETCH(QString, resource);
        QFETCH(QString, error);
        QFETCH(bool, throws);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("base")), fakeBase()));
        // A directory with content stands where the output goes.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("blocked/keep")));
        TavloTools::Input input;
        input.outputPath = dir.filePath(output);
        input.templatePath = dir.filePath(base);
        TavloTools::PackageInfo a;
        a.name = QStringLiteral("A");
        a.copiedFiles = QStringList { dir.filePath(resource) };
        input.packageInfos = { a };
        if (throws) {
            try {
                TavloTools::assemble(input, TavloTools::BinaryCreatorArgs());
                // QFAIL records the failure and returns from the test; it throws nothing that the
                // handler below could catch.
                QFAIL("no error");
            } catch (const Error &e) {
                QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            }
        } else {
            // Has to be set up before the call. Only the start of the message is matched, as the
            // rest may name paths or system errors, and the test also fails if no such message is
            // logged.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QLatin1Char('^')
                                                                   + QRegularExpression::escape(error)));
            QCOMPARE(TavloTools::assemble(input, TavloTools::BinaryCreatorArgs()), 1);
        }
        // Nothing is left behind, and what stood at the output stays.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({ QStringLiteral("base"), QStringLiteral("blocked") }));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("blocked/keep"))));
    }
};

QTEST_GUILESS_MAIN(tst_BinaryCreator)

#include "tst_binarycreator.moc"
