#include "binarycreator.h"

#include "binarycontent.h"
#include "errors.h"
#include "fileio.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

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
        file.write(code);
        TavloTools::createMTDatFile(file);
        QCOMPARE(file.size(), code.size() + 48);

        QByteArray expected;
        for (qint64 value : { qint64(0), qint64(0), qint64(0), qint64(32), qint64(0x12023234),
                              qint64(0xc2630a1c99d668f8ull) }) {
            expected.append(reinterpret_cast<const char *>(&value), sizeof(value));
        }
        file.seek(0);
        const QByteArray written = file.readAll();
        QCOMPARE(written.left(code.size()), code);
        QCOMPARE(written.right(48), expected);

        // Start-up finds it by the cookie and reads the marker before it.
        const qint64 cookie = BinaryContent::findMagicCookie(&file, BinaryContent::BinaryCookie);
        QCOMPARE(cookie, qint64(code.size() + 40));
        file.seek(cookie - 8);
        QCOMPARE(retrieveInt64(&file), qint64(BinaryContent::UninstallerMarker));
    }

    void writeFailureThrows()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full is not available");
        QVERIFY_THROWS_EXCEPTION(Error, TavloTools::createMTDatFile(full));
    }
};

QTEST_GUILESS_MAIN(tst_BinaryCreator)

#include "tst_binarycreator.moc"
