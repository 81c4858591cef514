#include "utils.h"

#include "childprocess.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

int credentialsHelper()
{
    QString user;
    QString password;
    askForCredentials(&user, &password, QStringLiteral("Username: "), QStringLiteral("Password: "));
    std::string next;
    std::getline(std::cin, next);
    termios attributes;
    const char *echo = tcgetattr(STDIN_FILENO, &attributes) != 0 ? "-"
                                                                 : (attributes.c_lflag & ECHO) ? "1" : "0";
    std::cout << "USER=[" << user.toStdString() << "] PASS=[" << password.toUtf8().toHex().constData()
              << "] NEXT=[" << next << "] ECHO=" << echo << std::endl;
    return 0;
}

QByteArray hex(const char *text)
{
    return QByteArray(text).toHex();
}

} // namespace

class tst_Utils : public QObject
{
    Q_OBJECT

public:
    enum Button { Ok = 1, Cancel = 4 };
    Q_ENUM(Button)

private Q_SLOTS:
    void credentialsFromPipe_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("two lines") << QByteArray("alice\nsecret\nnext line\n")
                                   << "USER=[alice] PASS=[" + hex("secret") + "] NEXT=[next line] ECHO=-";
        QTest::newRow("password on the user line") << QByteArray("alice secret\nnext\n")
                                                   << "USER=[alice] PASS=[" + hex("secret") + "] NEXT=[next] ECHO=-";
        QTest::newRow("empty lines skipped") << QByteArray("\n\n  bob\n\npw rest of line\nafter\n")
                                             << "USER=[bob] PASS=[" + hex("pw") + "] NEXT=[after] ECHO=-";
        QTest::newRow("utf-8") << QByteArray("j\xc3\xb6rg p\xc3\xa4ss\n")
                               << "USER=[j\xc3\xb6rg] PASS=[" + hex("p\xc3\xa4ss") + "] NEXT=[] ECHO=-";
        QTest::newRow("end of input") << QByteArray() << QByteArray("USER=[] PASS=[] NEXT=[] ECHO=-");
    }
    void credentialsFromPipe()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, report);
        QScopedPointer<QProcess> child(TestChild::start({ QStringLiteral("--credentials-helper") }));
        QVERIFY(child->waitForStarted());
        child->write(input);
        child->closeWriteChannel();
        QVERIFY(child->waitForFinished());
        const QByteArray output = child->readAllStandardOutput();
        QVERIFY2(output.startsWith("Username: Password: \n"), output.constData());
        QVERIFY2(output.contains(report + '\n'), output.constData());
    }

    void credentialsOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("passwordInput");
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("password") << QByteArray("s3cret tail\n")
                                  << "USER=[alice] PASS=[" + hex("s3cret") + "] NEXT=[after]";
        QTest::newRow("end of input") << QByteArray("\x04") << QByteArray("USER=[alice] PASS=[] NEXT=[]");
    }
    void credentialsOnTerminal()
    {
        QFETCH(QByteArray, passwordInput);
        QFETCH(QByteArray, report);
        TestChild::PtyChild child({ QStringLiteral("--credentials-helper") });
        QVERIFY(child.isValid());
        QVERIFY(child.readUntil("Username: "));
        QVERIFY(child.echoIsOn());
        child.write("alice\n");
        QVERIFY(child.readUntil("Password: "));
        QVERIFY(child.waitForEcho(false));
        child.write(passwordInput);
        QVERIFY(child.waitForEcho(true));
        child.write("after\n");
        const QByteArray output = child.readAll();
        QVERIFY(child.process().waitForFinished());
        QVERIFY2(output.contains(report), output.constData());
        QVERIFY2(output.contains("ECHO=1"), output.constData());
        QVERIFY2(output.contains("alice"), output.constData()); // the user name was echoed
        QVERIFY2(!output.contains("s3cret"), output.constData());
    }

    void enumToString_data()
    {
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("Ok") << QByteArray("Button") << 1 << "Ok";
        QTest::newRow("Cancel") << QByteArray("Button") << 4 << "Cancel";
        QTest::newRow("value without key") << QByteArray("Button") << 2 << "";
        QTest::newRow("unknown enumeration") << QByteArray("Missing") << 1 << "";
    }
    void enumToString()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(int, value);
        QFETCH(QString, name);
        QCOMPARE(Tavlo::enumToString(staticMetaObject, enumName.constData(), value), name);
    }

    void commaSplit_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("with and without spaces") << "a, b,c" << QStringList{ "a", "b", "c" };
        QTest::newRow("second space stays") << "a,  b" << QStringList{ "a", " b" };
        QTest::newRow("adjacent commas") << "a,,b" << QStringList{ "a", "", "b" };
        QTest::newRow("single") << "a" << QStringList{ "a" };
    }
    void commaSplit()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, parts);
        QCOMPARE(list.split(commaRegExp()), parts);
        QCOMPARE(commaRegExp().pattern(), QStringLiteral("(, |,)"));
        QCOMPARE(commaRegExp().patternOptions(), QRegularExpression::NoPatternOption);
    }

    void splitCommaList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << "";
        QTest::newRow("single") << "a";
        QTest::newRow("with and without spaces") << "a, b,c";
        QTest::newRow("second space stays") << "a,  b";
        QTest::newRow("space before comma stays") << "a ,b";
        QTest::newRow("adjacent commas") << "a,,b";
        QTest::newRow("blank between commas") << "a, ,b";
        QTest::newRow("leading and trailing separators") << ", a, b, ";
        QTest::newRow("only separators") << ", ,, ";
        QTest::newRow("trailing blank") << "a, b ";
        QTest::newRow("leading blank") << " a";
    }
    void splitCommaList()
    {
        QFETCH(QString, list);
        QCOMPARE(Tavlo::splitCommaList(list), list.split(commaRegExp(), Qt::SkipEmptyParts));
    }

    void htmlToString_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << "<p>Hello &amp; <b>world</b></p><p>next</p>" << "Hello & world\nnext";
        QTest::newRow("plain") << "plain" << "plain";
        QTest::newRow("summary") << "<h3>Removed:</h3><ul><h4>why</h4><ul><li> a </li><li> b&amp;c </li></ul></ul>"
                                    "<h3>Selected:</h3><ul><li> d </li></ul>"
                                 << "Removed:\nwhy\na \nb&c \nSelected:\nd ";
        QTest::newRow("error") << "<h2><font color=\"red\">Failed.</font></h2><ul><li> x &lt;y&gt; </li></ul>"
                               << "Failed.\nx <y> ";
        QTest::newRow("nested") << "<ul><li>a<ul><li>b</li></ul>c</li><li></li><li>d</li></ul>tail<OL type=\"1\"><LI>1</LI></OL>"
                                << "a\nb\nc\nd\ntail\n1";
        QTest::newRow("item left open") << "<p>x</p><ul><li>one</ul>after" << "x\none\nafter";
    }
    void htmlToString()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(Tavlo::htmlToString(html), text);
    }

    void reservedCharacters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("error");
        const QString text = QStringLiteral("Error: The package directory '%1' contains reserved character '%2'. "
                                            "The character is reserved for separating the version number from "
                                            "the identifier. ");
        QTest::newRow("second name with hyphen") << QStringList{ "org.app", "org.app-1.0" } << true
                                                 << text.arg("org.app-1.0", "-");
        QTest::newRow("colon found first") << QStringList{ "a-b:c" } << true << text.arg("a-b:c", ":");
        QTest::newRow("none") << QStringList{ "org.app", "org.tools" } << false << "unchanged";
        QTest::newRow("empty list") << QStringList{} << false << "unchanged";
    }
    void reservedCharacters()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, found);
        QFETCH(QString, error);
        QString errorString = QStringLiteral("unchanged");
        QCOMPARE(containsReservedCharacters(&errorString, names), found);
        QCOMPARE(errorString, error);
    }

    void hashOfFiles()
    {
        QTemporaryDir dir;
        QByteArray data;
        for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
            data.append(char(i * 7 + i / 4096));
        const QString name = dir.filePath(QStringLiteral("data"));
        {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), qint64(data.size()));
        }
        const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        QCOMPARE(calculateHash(name, QCryptographicHash::Sha1), expected);
        QCOMPARE(calculateHash(dir.filePath(QStringLiteral("missing")), QCryptographicHash::Sha1), QByteArray());

        QBuffer empty;
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(calculateHash(&empty, QCryptographicHash::Sha256),
                 QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256));
        QBuffer atEnd;
        atEnd.setData("abc");
        QVERIFY(atEnd.open(QIODevice::ReadOnly));
        QVERIFY(atEnd.seek(3));
        QCOMPARE(calculateHash(&atEnd, QCryptographicHash::Sha256),
                 QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256));

        // Calls on several threads at once each see only their own data.
        QList<QByteArray> inputs;
        for (int i = 0; i < 8; ++i)
            inputs.append(QByteArray(2 * 1024 * 1024 + i, char('a' + i)));
        const QList<QByteArray> digests = QtConcurrent::blockingMapped(inputs, [](const QByteArray &input) {
            QBuffer buffer;
            buffer.setData(input);
            buffer.open(QIODevice::ReadOnly);
            return calculateHash(&buffer, QCryptographicHash::Md5);
        });
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(digests.at(i), QCryptographicHash::hash(inputs.at(i), QCryptographicHash::Md5));
    }

    void replaceVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pairs") << "x@A@y@B@z" << "x1yz";
        QTest::newRow("single marker") << "a@b" << "a@b";
        QTest::newRow("adjacent markers") << "a@@b" << "ab";
        QTest::newRow("unpaired last") << "@A@ and @A" << "1 and @A";
    }
    void replaceVariables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QHash<QString, QString> variables = { { QStringLiteral("A"), QStringLiteral("1") } };
        QCOMPARE(Tavlo::replaceVariables(variables, text), expected);
    }

    void replaceEnvironmentVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString home = QProcessEnvironment::systemEnvironment().value(QStringLiteral("HOME"));
        QTest::newRow("home") << "%HOME%/bin" << home + "/bin";
        QTest::newRow("trailing single") << "50%" << "50%";
        QTest::newRow("pairs left to right") << "50% of %HOME%" << "50" + QString() + "HOME%";
        QTest::newRow("unset") << "a%TAVLO_TEST_UNSET_VARIABLE%b" << "ab";
    }
    void replaceEnvironmentVariables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(replaceWindowsEnvironmentVariables(text), expected);
    }

    void localeCandidates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("de-DE") << "de-DE" << QStringList{ "de-DE", "de" };
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << QStringList{ "zh-Hant-TW", "zh-Hant", "zh" };
        QTest::newRow("en") << "en" << QStringList{ "en" };
        QTest::newRow("underscore") << "de_DE" << QStringList{ "de_DE" };
        QTest::newRow("leading dash") << "-x" << QStringList{ "-x" };
        QTest::newRow("empty") << "" << QStringList{ "" };
    }
    void localeCandidates()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, candidates);
        QCOMPARE(Tavlo::localeCandidates(locale), candidates);
    }

    void commandLineArguments()
    {
        char program[] = "/opt/app/installer";
        char first[] = "--verbose";
        char empty[] = "";
        char *argv[] = { program, first, nullptr, empty };
        QCOMPARE(parseCommandLineArgs(4, argv),
                 (QStringList{ "/opt/app/installer", "--verbose", "", "" }));
        QCOMPARE(parseCommandLineArgs(2, argv).size(), 2);
    }

    void streamStopsAtNul()
    {
        std::ostringstream stream;
        QString text = QStringLiteral("ab");
        text.append(QChar(0));
        text.append(QStringLiteral("cd"));
        stream << text << QStringLiteral("|\xe4");
        QCOMPARE(QByteArray::fromStdString(stream.str()), QByteArray("ab|") + QStringLiteral("\xe4").toLocal8Bit());
    }

    void detachedWaitProcessesEvents()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&fired]() { fired = true; });
        uiDetachedWait(0);
        QVERIFY(fired);
    }

    void detachedStart()
    {
        QTemporaryDir dir;
        qint64 pid = 0;
        QVERIFY(startDetached(QStringLiteral("/bin/sh"),
                              { QStringLiteral("-c"), QStringLiteral("pwd > where.part && mv where.part where") },
                              dir.path(), &pid));
        QVERIFY(pid > 0);
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("where"))));
        QFile file(dir.filePath(QStringLiteral("where")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(file.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
        QVERIFY(!startDetached(dir.filePath(QStringLiteral("missing")), {}, QString()));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--credentials-helper") == 0)
        return credentialsHelper();

    QGuiApplication app(argc, argv);
    tst_Utils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_utils.moc"
