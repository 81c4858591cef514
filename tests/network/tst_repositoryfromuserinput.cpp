#include "repositoryfromuserinput.h"

#include "repository.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

class tst_RepositoryFromUserInput : public QObject
{
    Q_OBJECT

private slots:
    void credentialsLeaveTheUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");

        QTest::newRow("user and password") << "http://jo:secret@127.0.0.1:8080/repo"
                                           << "http://127.0.0.1:8080/repo" << "jo" << "secret";
        QTest::newRow("escapes resolved") << "https://j%40o:p%3Aw%20d%25@127.0.0.1/r?x=1"
                                          << "https://127.0.0.1/r?x=1" << "j@o" << "p:w d%";
        QTest::newRow("user only") << "ftp://anonymous@127.0.0.1/pub" << "ftp://127.0.0.1/pub"
                                   << "anonymous" << QString();
        QTest::newRow("no credentials") << "http://127.0.0.1/repo" << "http://127.0.0.1/repo"
                                        << QString() << QString();
        QTest::newRow("host without scheme") << "127.0.0.1/repo" << "http://127.0.0.1/repo"
                                             << QString() << QString();
    }

    void credentialsLeaveTheUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, username);
        QFETCH(QString, password);

        const UserInputRepositoryUrl input = repositoryUrlFromUserInput(text);
        QCOMPARE(input.url.toString(), url);
        QVERIFY(input.url.userInfo().isEmpty());
        QVERIFY(!input.url.toEncoded().contains('@'));
        QCOMPARE(input.username, username);
        QCOMPARE(input.password, password);

        const Repository repository = Repository::fromUserInput(text, false);
        QCOMPARE(repository.url(), input.url);
        QCOMPARE(repository.username(), username);
        QCOMPARE(repository.password(), password);
    }

    void localDirectoryBecomesFileUrl_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("absolute") << false << false;
        QTest::newRow("relative, compressed") << true << true;
    }

    void localDirectoryBecomesFileUrl()
    {
        QFETCH(bool, relative);
        QFETCH(bool, compressed);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String("repo")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString text = relative ? QString::fromLatin1("repo") : dir.filePath(QLatin1String("repo"));
        const UserInputRepositoryUrl input = repositoryUrlFromUserInput(text);
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(input.url.scheme(), QLatin1String("file"));
        QCOMPARE(input.url.toLocalFile(), dir.filePath(QLatin1String("repo")));

        QVERIFY(QDir::setCurrent(dir.path()));
        const Repository repository = Repository::fromUserInput(text, compressed);
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(repository.url(), input.url);
        QVERIFY(repository.isEnabled());
        QVERIFY(!repository.isDefault());
        QCOMPARE(repository.isCompressed(), compressed);
    }
};

QTEST_GUILESS_MAIN(tst_RepositoryFromUserInput)

#include "tst_repositoryfromuserinput.moc"
