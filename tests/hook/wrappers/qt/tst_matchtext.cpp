#include "matchtext.h"
#include "qtevents.h"

#include <QtCore/QProcess>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

using namespace Wexel::QtWrapper;

class tst_MatchText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Read once per process, at the first translation-aware match.
        if (qEnvironmentVariableIsEmpty("MATCHTEXT_CHILD"))
            qputenv("WEXEL_TRANSLATION_AWARE_LOOKUP", "1");
        QVERIFY(m_translator.load(QStringLiteral(MATCHTEXT_QM)));
        QCoreApplication::installTranslator(&m_translator);
    }

    void removeMnemonic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marker") << "&File" << "File";
        QTest::newRow("doubled and trailing") << "a&&b&" << "a&b";
        QTest::newRow("three") << "&&&x" << "&x";
        QTest::newRow("none") << "Plain" << "Plain";
    }
    void removeMnemonic()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Wexel::QtWrapper::removeMnemonic(text), expected);
    }

    void findPostfix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("suffix") << "Open_2" << 4;
        QTest::newRow("last of two") << "a_b_3" << 3;
        QTest::newRow("escaped") << "Open\\_2" << -1;
        QTest::newRow("first character") << "_2" << 0;
        QTest::newRow("none") << "Open" << -1;
    }
    void findPostfix()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        QCOMPARE(find_postfix(name), expected);
    }

    // One walk over the entries of a widget per row: which entries the name
    // selects.
    void itemTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("matching");
        const QStringList openOpenClose = { "Open", "Open", "Close" };
        QTest::newRow("mnemonic and shortcut") << "Open" << QStringList{ "&Open\tCtrl+O" } << QList<int>{ 0 };
        QTest::newRow("second of equal") << "Open_2" << openOpenClose << QList<int>{ 1 };
        QTest::newRow("third of two") << "Open_3" << openOpenClose << QList<int>();
        QTest::newRow("no number") << "Open_x" << openOpenClose << QList<int>();
        QTest::newRow("escaped underscore") << "Open\\_2" << QStringList{ "Open", "Open", "Open_2" }
                                            << QList<int>{ 2 };
        QTest::newRow("star") << "File*" << QStringList{ "File", "File Manager", "Fil" } << QList<int>{ 0, 1 };
        QTest::newRow("question mark") << "Fil?" << QStringList{ "File", "Files" } << QList<int>{ 0 };
        QTest::newRow("dot is literal") << "a.b" << QStringList{ "a.b", "axb" } << QList<int>{ 0 };
        QTest::newRow("class") << "[ab]x" << QStringList{ "ax", "bx", "cx" } << QList<int>{ 0, 1 };
        QTest::newRow("counted per text") << "Op*_2" << QStringList{ "Open", "Options" } << QList<int>();
        QTest::newRow("wildcard base, second equal") << "Op*_2" << QStringList{ "Open", "Options", "Open" }
                                                     << QList<int>{ 2 };
        QTest::newRow("unclosed bracket") << "[abc" << QStringList{ "[abc", "a" } << QList<int>{ 0 };
        QTest::newRow("bang is no negation") << "[!a]" << QStringList{ "!", "a", "b" } << QList<int>{ 0, 1 };
        QTest::newRow("caret negates") << "[^a]" << QStringList{ "!", "a", "b" } << QList<int>{ 0, 2 };
        QTest::newRow("empty base") << "_2" << QStringList{ "", "x", "" } << QList<int>{ 2 };
        QTest::newRow("escaped star after backslash") << "a\\\\*" << QStringList{ "a\\*", "a\\b", "a\\" }
                                                      << QList<int>{ 0 };
        QTest::newRow("backslash letter") << "a\\b" << QStringList{ "a\\b", "ab" } << QList<int>{ 0 };
    }
    void itemTexts()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, matching);
        QMap<QString, int> occurrences;
        QList<int> matched;
        for (int i = 0; i < entries.size(); ++i) {
            if (nameMatchesItemText(name, entries.at(i), occurrences, nullptr))
                matched.append(i);
        }
        QCOMPARE(matched, matching);
    }

    // Translated entries match their source text in the context of the
    // widget's classes or names, or of an ancestor's.
    void translated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("menu's class") << "Open" << "Öffnen" << true << true;
        QTest::newRow("marked source after a language change") << "Save" << "&Speichern" << false << true;
        QTest::newRow("base class only after a language change") << "Close" << "Schließen" << false << true;
        QTest::newRow("ancestor's name") << "Quit" << "Beenden" << true << true;
        QTest::newRow("untranslated") << "Open" << "Offen" << false << false;
    }
    void translated()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFrame window;
        window.setObjectName(QStringLiteral("fileMenu"));
        QMenu menu(&window);
        setLanguageChangeEventSeen(false);
        QMap<QString, int> occurrences;
        QCOMPARE(nameMatchesItemText(name, shown, occurrences, &menu), before);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&menu, &change);
        setLanguageChangeEventSeen(true);
        occurrences.clear();
        QCOMPARE(nameMatchesItemText(name, shown, occurrences, &menu), after);
        setLanguageChangeEventSeen(false);
    }

    // Without the variable no entry matches by translation.
    void translationNeedsTheVariable()
    {
        if (!qEnvironmentVariableIsEmpty("MATCHTEXT_CHILD")) {
            QMenu menu;
            QMap<QString, int> occurrences;
            QVERIFY(!nameMatchesItemText(QStringLiteral("Open"), QStringLiteral("Öffnen"), occurrences, &menu));
            QVERIFY(!textMatchesWithTranslation(QStringLiteral("Open"), QStringLiteral("Öffnen"), &menu));
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WEXEL_TRANSLATION_AWARE_LOOKUP"));
        environment.insert(QStringLiteral("MATCHTEXT_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("translationNeedsTheVariable") });
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

private:
    QTranslator m_translator;
};

QTEST_MAIN(tst_MatchText)
#include "tst_matchtext.moc"
