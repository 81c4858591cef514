// The file-engine handler leaves every name to Qt's own engines while the
// elevated-rights client is inactive.
#include "remoteclient.h"
#include "remotefileenginehandler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::RemoteFileEngineHandler;

class tst_RemoteFileEngineHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("forwardable");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("resource") << ":/metadata/installer-config/config.xml" << false;
        QTest::newRow("installer path") << "installer://meta/package.7z" << false;
        QTest::newRow("file url") << "file:///tmp/x" << false;
        QTest::newRow("colon and slashes first") << "://x" << false;
        QTest::newRow("absolute") << "/opt/sdk/components.xml" << true;
        QTest::newRow("relative") << "sdk/components.xml" << true;
        QTest::newRow("slash before the scheme") << "a/b://c" << true;
        QTest::newRow("upper-case scheme") << "File://x" << true;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, forwardable);
        QCOMPARE(RemoteFileEngineHandler::isForwardable(name), forwardable);

        RemoteFileEngineHandler handler;
        QVERIFY(!Tavlo::RemoteClient::instance().isActive());
        QCOMPARE(handler.create(name), nullptr);
    }

    void localFilesStillWork()
    {
        QTemporaryDir dir;
        RemoteFileEngineHandler handler;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("content"), qint64(7));
        file.close();
        QVERIFY(QFile::rename(path, path + QLatin1String(".moved")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "file.txt.moved" });
        QFile moved(path + QLatin1String(".moved"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("content"));
    }
};

QTEST_GUILESS_MAIN(tst_RemoteFileEngineHandler)

#include "tst_remotefileenginehandler.moc"
