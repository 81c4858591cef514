#include "objectmap.h"
#include "objectname.h"
#include "propertyvalue.h"

#include <QtTest>

#include <memory>

using namespace Wexel;

namespace {
// key|mode|type|value per property, in key order.
QString describe(const PropertyMap &properties)
{
    QStringList parts;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        parts << QStringLiteral("%1|%2|%3|%4")
                     .arg(it.key())
                     .arg(int(it.value().matchingMode()))
                     .arg(it.value().isObject() ? 1 : 0)
                     .arg(it.value().stringValue());
    }
    return parts.join(QLatin1Char(';'));
}

QString nested(int depth)
{
    QString text = QStringLiteral("{a='x'}");
    for (int i = 1; i < depth; ++i)
        text = QStringLiteral("{a=") + text + QLatin1Char('}');
    return text;
}
}

class tst_ObjectName : public QObject
{
    Q_OBJECT

private slots:
    void grammar_data();
    void grammar();
    void trimmedOnlyByTheWholeNameParse();
    void canonicalText();
    void formsFollowChanges();
    void occurrence_data();
    void occurrence();
    void wildcards_data();
    void wildcards();
    void matching_data();
    void matching();
    void equality_data();
    void equality();
};

void tst_ObjectName::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<bool>("multiProperty");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty braces") << "{}" << "" << true << "";
    QTest::newRow("blank braces") << "{ \t}" << "" << true << "";
    QTest::newRow("blanks around") << "{a = 'x' }" << "a|0|0|x" << true << "";
    QTest::newRow("later key wins") << "{a='1' a='2'}" << "a|0|0|2" << true << "";
    QTest::newRow("escaped quote") << "{a='it\\'s'}" << "a|0|0|it's" << true << "";
    QTest::newRow("escaped letter") << "{a='\\n\\\\'}" << "a|0|0|n\\" << true << "";
    QTest::newRow("no separator") << "{a='1'b='2'}" << "a|0|0|1;b|0|0|2" << true << "";
    QTest::newRow("blank in key") << "{a b='x'}" << "ab|0|0|x" << true << "";
    QTest::newRow("bang in key") << "{a!='x'}" << "a!|0|0|x" << true << "";
    QTest::newRow("modes") << "{r~='^a' w?='O*'}" << "r|1|0|^a;w|2|0|O*" << true << "";
    QTest::newRow("nested") << "{w={type='T' name='n'}}" << "w|0|1|{type='T' name='n'}" << true << "";
    QTest::newRow("nested pattern") << "{w?={a='}'}}" << "w|2|1|{a='}'}" << true << "";
    QTest::newRow("quote open at end")
        << "{a='x}" << "" << false << "Object name '{a='x}' ended unexpectedly at column 6";
    QTest::newRow("nested open at end")
        << "{a={b='x'}" << "" << false << "Object name '{a={b='x'}' ended unexpectedly at column 10";
    QTest::newRow("trailing brace")
        << "{a='x'}}" << "" << false
        << "Error parsing object name {a='x'}} (trimmed: {a='x'}}). Parsed 6 characters, but name still has 1 "
           "more to parse";
    QTest::newRow("unquoted value")
        << "{a=x}" << "" << false
        << "Parse error while parsing '{a=x}': at column 4: expected either ' or { or whitespace, got x\n";
    QTest::newRow("tilde without equals")
        << "{a~'x'}" << "" << false << "Parse error while parsing '{a~'x'}': at column 3: expected =, got ~\n";
    QTest::newRow("question mark last")
        << "{a?}" << "" << false << "Parse error while parsing '{a?}': at column 3: expected =, got ?\n";
    QTest::newRow("wide character got")
        << QString::fromUtf8("{a=\u20ac}") << "" << false
        << QString::fromUtf8("Parse error while parsing '{a=\u20ac}': at column 4: expected either ' or { or "
                             "whitespace, got ")
            + QChar(0) + QStringLiteral("\n");
    QTest::newRow("ends in brace")
        << "abc}" << "" << false << "Hierarchical names must not start with '{' or end in '}': abc}";
    QTest::newRow("starts with brace")
        << "{abc" << "" << false << "Hierarchical names must not start with '{' or end in '}': {abc";
    QTest::newRow("symbolic") << ":abc" << "" << false << "";
    QTest::newRow("dotted") << "a.b" << "" << false << "";
    QTest::newRow("blank around braces") << " {a='x'} " << "" << false << "";
    QTest::newRow("empty") << "" << "" << false << "Empty string is not a valid object name.";
    QTest::newRow("deep nesting") << nested(100) << "" << true << "";
    QTest::newRow("too deep")
        << nested(101) << "" << false
        << QStringLiteral("Object name '%1' is nested too deeply at column 301").arg(nested(101));
}

void tst_ObjectName::grammar()
{
    QFETCH(QString, text);
    QFETCH(QString, properties);
    QFETCH(bool, multiProperty);
    QFETCH(QString, error);

    const ObjectName name(text);
    QCOMPARE(name.errorMessage(), error);
    QCOMPARE(name.isValid(), error.isEmpty());
    QCOMPARE(name.isMultiProperty(), multiProperty);
    if (!QTest::currentDataTag() || qstrcmp(QTest::currentDataTag(), "deep nesting") != 0)
        QCOMPARE(describe(name.properties()), properties);
    QCOMPARE(name.qualifiedName(), text);
}

void tst_ObjectName::trimmedOnlyByTheWholeNameParse()
{
    QString error;
    QCOMPARE(describe(parseNameByProperties(QStringLiteral(" {a='x'}\t"), &error)), QStringLiteral("a|0|0|x"));
    QVERIFY(error.isEmpty());
    parseNameByProperties(QStringLiteral("a.b"), &error);
    QCOMPARE(error, QStringLiteral("Not a multi-property string: a.b"));
}

void tst_ObjectName::canonicalText()
{
    PropertyMap properties;
    properties.insert(QStringLiteral("window"),
                      PropertyValue(QStringLiteral("{name='w'}"), PropertyValue::Exact, PropertyValue::ObjectValue));
    properties.insert(QStringLiteral("type"),
                      PropertyValue(QStringLiteral("QPushButton"), PropertyValue::Exact, PropertyValue::TextValue));
    properties.insert(QStringLiteral("text"),
                      PropertyValue(QStringLiteral("O*"), PropertyValue::Wildcard, PropertyValue::TextValue));
    properties.insert(QStringLiteral("tip"),
                      PropertyValue(QStringLiteral("a'b\\c"), PropertyValue::RegularExpression,
                                    PropertyValue::TextValue));
    const QString text = qualifiedNameFromProperties(properties);
    QCOMPARE(text, QStringLiteral("{text?='O*' tip~='a\\'b\\\\c' type='QPushButton' window={name='w'}}"));
    QCOMPARE(describe(ObjectName(text).properties()), describe(properties));
    QCOMPARE(ObjectName(properties).qualifiedName(), text);
    QCOMPARE(qualifiedNameFromProperties(PropertyMap()), QStringLiteral("{}"));
    QCOMPARE(modifierToString(PropertyValue::Modifiers(3)), QString());
}

void tst_ObjectName::formsFollowChanges()
{
    ObjectName name(QStringLiteral("{b='2' a='1'}"));
    QVERIFY(!name.isEmpty());
    name.setProperty(QStringLiteral("c"), PropertyValue(QStringLiteral("3"), PropertyValue::Exact,
                                                        PropertyValue::TextValue));
    name.removeProperty(QStringLiteral("b"));
    QCOMPARE(name.qualifiedName(), QStringLiteral("{a='1' c='3'}"));
    QCOMPARE(name.property(QStringLiteral("c")).stringValue(), QStringLiteral("3"));
    QCOMPARE(name.property(QStringLiteral("b")), PropertyValue());

    QVERIFY(ObjectName(PropertyMap()).isEmpty());
    QVERIFY(ObjectName().isEmpty());
    QVERIFY(!ObjectName(QStringLiteral("x")).isEmpty());
    // A copy carries the parsed form along.
    const ObjectName parsed(QStringLiteral("{a='1'}"));
    parsed.properties();
    const ObjectName copy = parsed;
    QCOMPARE(describe(copy.properties()), QStringLiteral("a|0|0|1"));
}

void tst_ObjectName::occurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("occurrence");
    QTest::newRow("absent") << "{type='T'}" << 1;
    QTest::newRow("empty") << "{occurrence=''}" << 1;
    QTest::newRow("three") << "{occurrence='3'}" << 3;
    QTest::newRow("pattern mode ignored") << "{occurrence~='3'}" << 3;
    QTest::newRow("zero") << "{occurrence='0'}" << -1;
    QTest::newRow("negative") << "{occurrence='-2'}" << -1;
    QTest::newRow("not a number") << "{occurrence='x'}" << -1;
    QTest::newRow("out of range") << "{occurrence='4294967297'}" << -1;
    QTest::newRow("dotted name") << "a.b" << 1;
}

void tst_ObjectName::occurrence()
{
    QFETCH(QString, text);
    QFETCH(int, occurrence);
    QCOMPARE(ObjectName(text).occurrenceValue(), occurrence);
}

void tst_ObjectName::wildcards_data()
{
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("matches");

    QTest::newRow("star") << "a*b" << "a.*b" << "xaZZb" << true;
    QTest::newRow("question mark") << "a?c" << "a.c" << "abc" << true;
    QTest::newRow("dot is literal") << "a.b" << "a\\.b" << "axb" << false;
    QTest::newRow("specials") << "(a|b)+" << "\\(a\\|b\\)\\+" << "(a|b)+" << true;
    QTest::newRow("escaped star") << "a\\*" << "a\\*" << "a*" << true;
    QTest::newRow("escaped star is no wildcard") << "a\\*" << "a\\*" << "ab" << false;
    QTest::newRow("backslash before letter") << "a\\b" << "a\\\\b" << "a\\b" << true;
    QTest::newRow("backslash at end") << "a\\" << "a\\\\" << "a\\" << true;
    QTest::newRow("two backslashes") << "a\\\\*" << "a\\\\\\*" << "a\\*" << true;
    QTest::newRow("backslash before dot") << "a\\.b" << "a\\\\\\.b" << "a\\.b" << true;
    QTest::newRow("class holds bang") << "[!x]" << "[!x]" << "!" << true;
    QTest::newRow("class holds x") << "[!x]" << "[!x]" << "x" << true;
    QTest::newRow("class does not negate") << "[!x]" << "[!x]" << "y" << false;
    QTest::newRow("caret and bracket") << "[^]x]" << "[^]x]" << "]" << false;
    QTest::newRow("escaped bracket in class") << "[a\\]]b" << "[a\\]]b" << "]b" << true;
    QTest::newRow("open class") << "[abc" << "[abc" << "abc" << false;
    QTest::newRow("search, not full match") << "O*" << "O.*" << "Hello OK" << true;
    QTest::newRow("case-sensitive") << "ok" << "ok" << "OK" << false;
}

void tst_ObjectName::wildcards()
{
    QFETCH(QString, wildcard);
    QFETCH(QString, pattern);
    QFETCH(QString, candidate);
    QFETCH(bool, matches);
    QCOMPARE(wildcard2regex(wildcard), pattern);
    QCOMPARE(PropertyValue(wildcard, PropertyValue::Wildcard, PropertyValue::TextValue).matches(candidate), matches);
}

void tst_ObjectName::matching_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<bool>("matches");

    // Each name is a one-property name whose value is tested.
    QTest::newRow("exact") << "{v='x'}" << "x" << false << true;
    QTest::newRow("exact differs") << "{v='x'}" << "X" << false << false;
    QTest::newRow("regular expression") << "{v~='^a.c'}" << "xabc" << false << false;
    QTest::newRow("regular expression search") << "{v~='b.'}" << "abc" << false << true;
    QTest::newRow("invalid expression") << "{v~='('}" << "(" << false << false;
    QTest::newRow("nested, other order") << "{v={a='1' b='2'}}" << "{b='2' a='1'}" << false << true;
    QTest::newRow("nested, other mode") << "{v={a='1'}}" << "{a~='1'}" << false << false;
    QTest::newRow("nested through map") << "{v={a='1'}}" << ":one" << true << true;
    QTest::newRow("nested, symbol without map") << "{v={a='1'}}" << ":one" << false << false;
    QTest::newRow("symbolic, same text") << "{v=':one'}" << ":one" << false << true;
    QTest::newRow("symbolic without map") << "{v=':one'}" << "{a='1'}" << false << false;
    QTest::newRow("symbolic through map") << "{v=':one'}" << "{ a='1'}" << true << true;
    QTest::newRow("two symbols, one name") << "{v=':one'}" << ":uno" << true << true;
    QTest::newRow("symbolic, other name") << "{v=':one'}" << "{a='2'}" << true << false;
    QTest::newRow("symbol not in map") << "{v=':none'}" << ":none2" << true << false;
    QTest::newRow("symbolic against text") << "{v=':one'}" << "one" << true << false;
}

void tst_ObjectName::matching()
{
    QFETCH(QString, name);
    QFETCH(QString, candidate);
    QFETCH(bool, withMap);
    QFETCH(bool, matches);

    std::unique_ptr<ObjectMap> map;
    if (withMap) {
        map.reset(new ObjectMap(false));
        map->loadFromString(QStringLiteral(":one\t{a='1'}\n:uno\t{a='1'}\n"));
    }
    QCOMPARE(ObjectName(name).property(QStringLiteral("v")).matches(candidate), matches);
}

void tst_ObjectName::equality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("order") << "{a='1' b='2'}" << "{b='2'  a='1'}" << true;
    QTest::newRow("mode") << "{a='1'}" << "{a~='1'}" << false;
    QTest::newRow("value") << "{a='1'}" << "{a='2'}" << false;
    QTest::newRow("extra key") << "{a='1'}" << "{a='1' b='2'}" << false;
    QTest::newRow("type does not count") << "{a='{b=\\'1\\'}'}" << "{a={b='1'}}" << true;
    QTest::newRow("blank braces") << "{}" << "{ }" << true;
    QTest::newRow("dotted") << "a.b" << "a.b" << true;
    QTest::newRow("dotted differs") << "a.b" << "a.c" << false;
    QTest::newRow("dotted against braces") << "a" << "{}" << false;
}

void tst_ObjectName::equality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(ObjectName(a) == ObjectName(b), equal);
    QCOMPARE(qualifiedNamesEqual(a, b), equal);
}

QTEST_GUILESS_MAIN(tst_ObjectName)
#include "tst_objectname.moc"
