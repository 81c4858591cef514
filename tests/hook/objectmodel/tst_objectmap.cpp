#include "objectmap.h"
#include "stdoutcapture.h"

#include <QtTest>

#include <memory>

using namespace Wexel;

namespace {
QString entries(const QList<QPair<QString, ObjectName>> &pairs)
{
    QStringList parts;
    for (const auto &pair : pairs)
        parts << pair.first + QStringLiteral(" => ") + pair.second.qualifiedName();
    return parts.join(QLatin1Char('|'));
}

const QString DialogMap = QStringLiteral(":Dialog_QDialog\t{type='QDialog' windowTitle='Dialog'}\n");
}

class tst_ObjectMap : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_map.reset(); }
    void parseText_data();
    void parseText();
    void loadKeepsTheLastLine();
    void escaping_data();
    void escaping();
    void namesSurviveTheText();
    void resolving();
    void files();
    void newSymbols_data();
    void newSymbols();
    void createdNames();
    void olderScheme();
    void printableNames_data();
    void printableNames();
    void symbolicNamesReplaceTheMap();

private:
    ObjectMap &freshMap(const QString &text = QString())
    {
        m_map.reset();
        m_map.reset(new ObjectMap(false));
        m_map->loadFromString(text);
        return *m_map;
    }
    std::unique_ptr<ObjectMap> m_map;
};

void tst_ObjectMap::parseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entries");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("two lines, both kept") << ":a\t{type='X'}\n:a\t{type='Y'}\n"
                                          << ":a => {type='X'}|:a => {type='Y'}";
    QTest::newRow("comment, empty line, no tab") << "#comment\tx\n\n:no tab\n:b\tB" << ":b => B";
    QTest::newRow("comment only at the start") << " #c\tx\n" << " #c => x";
    QTest::newRow("later tabs are the real name's") << ":a\tb\tc\n" << ":a => b\tc";
    QTest::newRow("carriage return stays") << ":a\tb\r\n" << ":a => b\r";
    QTest::newRow("escaped fields") << ":a\\tb\t{text='x\\ny'}\n" << ":a\tb => {text='x\ny'}";
    QTest::newRow("lone backslash doubled") << ":a\tx\\\\y\n" << ":a => x\\\\y";
    QTest::newRow("escaped dot kept") << ":a\tx\\\\.y\\\\[z\n" << ":a => x\\.y\\[z";
    QTest::newRow("even run kept") << ":a\tx\\\\\\\\y\n" << ":a => x\\\\y";
    QTest::newRow("odd run of three") << ":a\tx\\\\\\\\\\\\y\n" << ":a => x\\\\\\\\y";
    QTest::newRow("backslash at end") << ":a\tx\\\\\n" << ":a => x\\";
    QTest::newRow("multi-property kept") << ":a\t{text='\\\\q'}\n" << ":a => {text='\\q'}";
}

void tst_ObjectMap::parseText()
{
    QFETCH(QString, text);
    QFETCH(QString, entries);
    QCOMPARE(::entries(ObjectMap::parseSerializedMap(text)), entries);
}

void tst_ObjectMap::loadKeepsTheLastLine()
{
    ObjectMap &map = freshMap(QStringLiteral(":a\t{type='X'}\n:a\t{type='Y'}\n"));
    QCOMPARE(map.symbolicNames().size(), 1);
    QCOMPARE(map.realName(QStringLiteral(":a")), QStringLiteral("{type='Y'}"));
    QVERIFY(!map.isModified());
    // Loading adds to what is there.
    map.loadFromString(QStringLiteral(":b\tB\n"));
    QCOMPARE(map.toString(), QStringLiteral(":a\t{type='Y'}\n:b\tB\n"));
}

void tst_ObjectMap::escaping_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("controls") << "a\tb\nc\rd" << "a\\tb\\nc\\rd";
    QTest::newRow("backslash first") << "\\n" << "\\\\n";
    QTest::newRow("plain") << "{a='x'}" << "{a='x'}";
}

void tst_ObjectMap::escaping()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(ObjectMap::escapeForSerialize(plain), escaped);
    QCOMPARE(ObjectMap::unescapeFromSerialize(escaped), plain);
    QCOMPARE(ObjectMap::unescapeFromSerialize(QStringLiteral("a\\qb")), QStringLiteral("a\\qb"));
    QCOMPARE(ObjectMap::unescapeFromSerialize(QStringLiteral("ab\\")), QStringLiteral("ab"));
}

void tst_ObjectMap::namesSurviveTheText()
{
    ObjectMap &map = freshMap();
    map.add(ObjectName(QStringLiteral("{text='a\tb\nc\\\\d\r'}")), QStringLiteral(":x\ty"));
    map.add(ObjectName(QStringLiteral("Dialog.File\\.Open")), QStringLiteral(":f"));
    const QList<QPair<QString, ObjectName>> back = ObjectMap::parseSerializedMap(map.toString());
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).first, QStringLiteral(":f"));
    QCOMPARE(back.at(0).second.qualifiedName(), QStringLiteral("Dialog.File\\.Open"));
    QCOMPARE(back.at(1).first, QStringLiteral(":x\ty"));
    QCOMPARE(back.at(1).second.qualifiedName(), QStringLiteral("{text='a\tb\nc\\\\d\r'}"));
    QCOMPARE(back.at(1).second.property(QStringLiteral("text")).stringValue(), QStringLiteral("a\tb\nc\\d\r"));
}

void tst_ObjectMap::resolving()
{
    ObjectMap &map = freshMap(DialogMap);
    QCOMPARE(ObjectMap::self(), &map);
    QCOMPARE(map.realName(QStringLiteral(":Dialog_QDialog")), QStringLiteral("{type='QDialog' windowTitle='Dialog'}"));
    const ObjectName nosuch = map.objectName(QStringLiteral(":nosuch"));
    QVERIFY(nosuch.isValid());
    QVERIFY(!nosuch.isMultiProperty());
    QCOMPARE(nosuch.qualifiedName(), QStringLiteral("nosuch"));
    QCOMPARE(map.objectName(QString()).errorMessage(), QStringLiteral("Empty string is not a valid object name."));
    QCOMPARE(map.realName(QStringLiteral("{ a='1'}")), QStringLiteral("{ a='1'}"));
    m_map.reset();
    QCOMPARE(ObjectMap::self(), nullptr);
}

void tst_ObjectMap::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("names.map"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(":b\tB\n:\u00e4\t{text='\u00fc'}\n").toUtf8());
    }
    ObjectMap &map = freshMap(QStringLiteral(":old\tO\n"));
    QVERIFY(!map.loadFromFile(dir.filePath(QStringLiteral("missing"))));
    QCOMPARE(map.toString(), QStringLiteral(":old\tO\n"));

    QVERIFY(map.loadFromFile(source));
    QCOMPARE(map.toString(), QStringLiteral(":b\tB\n:\u00e4\t{text='\u00fc'}\n"));
    const QString target = dir.filePath(QStringLiteral("saved.map"));
    QVERIFY(map.saveToFile(target));
    QVERIFY(!QFile::exists(target));

    map.add(ObjectName(QStringLiteral("C")), QStringLiteral(":c"));
    const QString unwritable = dir.filePath(QStringLiteral("no/such/dir/saved.map"));
    bool saved = true;
    const QByteArray message = TestSupport::captureStderr([&] { saved = map.saveToFile(unwritable); });
    QVERIFY(!saved);
    QCOMPARE(message, "ObjectMap::save() failed when opening '" + unwritable.toLocal8Bit() + "'\n");
    QVERIFY(map.isModified());

    QVERIFY(map.saveToFile(target));
    QVERIFY(!map.isModified());
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), map.toString());
}

void tst_ObjectMap::newSymbols_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("type only") << "" << "{type='QLabel'}" << "_QLabel";
    QTest::newRow("unnamed skipped, type cut")
        << "" << "{name='unnamed' type='a.b.QFrame' text='x'}" << "x_QFrame";
    QTest::newRow("helper name skipped") << "" << "{name='qt_viewport' type='V'}" << "_V";
    QTest::newRow("priority") << "" << "{name='n' text='t' type='T'}" << "t_T";
    QTest::newRow("row and column") << "" << "{row='5' column='2'}" << "5_2_";
    QTest::newRow("row without column") << "" << "{row='5' type='T'}" << "_T";
    QTest::newRow("window through the map")
        << DialogMap << "{type='QPushButton' text='OK' window=':Dialog_QDialog'}" << "Dialog.OK_QPushButton";
    QTest::newRow("nested window")
        << "" << "{type='QPushButton' text='OK' window={windowTitle='Dialog'}}" << "Dialog.OK_QPushButton";
    QTest::newRow("container and window")
        << DialogMap << "{container={name='box'} window=':Dialog_QDialog' text='OK'}" << "Dialog.box.OK_";
    QTest::newRow("empty reference ends the search")
        << "" << "{window=':nowhere' type='T'}" << "_T";
    QTest::newRow("buddy leads on")
        << ":l\t{text='Name:' type='QLabel'}\n" << "{buddy=':l' type='QLineEdit'}" << "Name:_QLineEdit";
    QTest::newRow("cyclic references")
        << ":a\t{buddy=':b'}\n:b\t{buddy=':a'}\n" << "{window=':a' text='t' type='X'}" << "t_X";
    QTest::newRow("self reference") << ":a\t{buddy=':a' type='A'}\n" << "{buddy=':a' type='B'}" << "_B";
}

void tst_ObjectMap::newSymbols()
{
    QFETCH(QString, map);
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    freshMap(map);
    QCOMPARE(ObjectMap::symbolFromMultiPropName(name), symbol);
}

void tst_ObjectMap::createdNames()
{
    ObjectMap &map = freshMap(DialogMap);
    const QString button = QStringLiteral("{type='QPushButton' text='OK' window=':Dialog_QDialog'}");
    QCOMPARE(map.symbolicName(button, false), QStringLiteral("{text='OK' type='QPushButton' window=':Dialog_QDialog'}"));
    QVERIFY(!map.isModified());

    QCOMPARE(map.symbolicName(button, true), QStringLiteral(":Dialog.OK_QPushButton"));
    QVERIFY(map.isModified());
    QCOMPARE(map.realName(QStringLiteral(":Dialog.OK_QPushButton")),
             QStringLiteral("{text='OK' type='QPushButton' window=':Dialog_QDialog'}"));
    // Found again, also through the nested form of its window.
    QCOMPARE(map.symbolicName(button, true), QStringLiteral(":Dialog.OK_QPushButton"));
    QCOMPARE(map.symbolicName(QStringLiteral("{text='OK' type='QPushButton' window={type='QDialog' "
                                             "windowTitle='Dialog'}}"),
                              false),
             QStringLiteral(":Dialog.OK_QPushButton"));
    QCOMPARE(map.symbolicName(QStringLiteral("{type='QPushButton' text='OK' occurrence='2' "
                                             "window=':Dialog_QDialog'}"),
                              true),
             QStringLiteral(":Dialog.OK_QPushButton_2"));
    // Format characters do not reach a symbolic name.
    QCOMPARE(map.symbolicName(QStringLiteral("{text='O\u200bK' type='T'}"), true), QStringLiteral(":OK_T"));
    QCOMPARE(map.symbolicName(QStringLiteral("Main.File"), true), QStringLiteral(":Main.File"));
    QCOMPARE(map.symbolicName(QStringLiteral(":given"), true), QStringLiteral(":given"));
    QCOMPARE(map.symbolicName(QString(), true), QString());
}

void tst_ObjectMap::olderScheme()
{
    ObjectMap &map = freshMap(
        QStringLiteral(":W\t{name='dlg' type='QDialog' occurrence='2'}\n"
                       ":okOld\t{name='ok' type='QPushButton' windowName='dlg' windowOccurrence='2' "
                       "windowType='QDialog'}\n"));
    const QString current = QStringLiteral("{name='ok' type='QPushButton' window=':W'}");
    QCOMPARE(map.convertToOldName(current),
             QStringLiteral("{name='ok' type='QPushButton' windowName='dlg' windowOccurrence='2' windowType='QDialog'}"));
    QCOMPARE(map.symbolicName(current, false), QStringLiteral(":okOld"));
    QCOMPARE(map.printableName(current), QStringLiteral(":okOld"));
    QCOMPARE(map.convertToOldName(QStringLiteral("{name='unnamed' text='a\\'b\\\\c' buddy=':none'}")),
             QStringLiteral("{text='a\\'b\\c'}"));
    QCOMPARE(map.convertToOldName(QStringLiteral("{name='unnamed'}")), QStringLiteral("{}"));
    QCOMPARE(map.convertToOldName(QStringLiteral("a.b")), QStringLiteral("a.b"));
}

void tst_ObjectMap::printableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printable");
    QTest::newRow("held") << "{ windowTitle='Dialog' type='QDialog'}" << ":Dialog_QDialog";
    QTest::newRow("not held, rewritten") << "{b='2'  a~='1'}" << "{a~='1' b='2'}";
    QTest::newRow("nested held") << "{w={type='QDialog' windowTitle='Dialog'} t='x\\\\'}"
                                 << "{t='x\\\\' w=:Dialog_QDialog}";
    QTest::newRow("symbolic") << ":any" << ":any";
    QTest::newRow("dotted") << "a.b" << "a.b";
    QTest::newRow("empty") << "" << "";
}

void tst_ObjectMap::printableNames()
{
    QFETCH(QString, name);
    QFETCH(QString, printable);
    QCOMPARE(freshMap(DialogMap).printableName(name), printable);
}

void tst_ObjectMap::symbolicNamesReplaceTheMap()
{
    ObjectMap &map = freshMap(QStringLiteral(":gone\tG\n"));
    QMap<QString, ObjectName> names;
    names.insert(QStringLiteral(":a"), ObjectName(QStringLiteral("{x='1'}")));
    names.insert(QStringLiteral(":b"), ObjectName(QStringLiteral("{x='1'}")));
    map.setSymbolicNames(names);
    QVERIFY(map.isModified());
    QCOMPARE(map.toString(), QStringLiteral(":a\t{x='1'}\n:b\t{x='1'}\n"));
    QCOMPARE(map.printableName(QStringLiteral("{x='1'}")), QStringLiteral(":b"));
    QCOMPARE(map.printableName(QStringLiteral("G")), QStringLiteral("G"));
}

QTEST_GUILESS_MAIN(tst_ObjectMap)
#include "tst_objectmap.moc"
