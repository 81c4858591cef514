#include "class.h"
#include "qthookfixture.h"
#include "qobjectwrapper.h"
#include "dumpfilter.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace Wexel;

namespace {

QByteArray filterText(const QByteArray &elements, const QByteArray &wrapper = "Qt")
{
    return "<objectdump wrapper=\"" + wrapper + "\">" + elements + "</objectdump>";
}

std::unique_ptr<DumpFilter> parsed(const QByteArray &text)
{
    auto set = std::make_unique<DumpFilter>();
    QString error;
    if (!parseDumpFilter(text, set.get(), &error))
        qWarning("%s", qPrintable(error));
    return set;
}

// Whether the property is recorded, and then as an identifying one ("id").
QString answer(FilterObject *filter, const QString &property)
{
    FilterObject::PropertyInfo info;
    if (!filter->isMatchedProperty(property, &info))
        return QStringLiteral("-");
    return info.type == FilterObject::PropertyInfo::IdentifyingProperty ? QStringLiteral("id") : QStringLiteral("+");
}

} // namespace

// Snapshot filter texts and the rules they make.
class tst_DumpFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("empty wrapper") << QByteArray("<objectdump wrapper=\"\"/>") << QString();
        QTest::newRow("comments and text") << filterText("<!-- c -->text<element type=\"*\"/>") << QString();
        QTest::newRow("empty exclude") << filterText("<element type=\"*\" exclude=\"\"/>") << QString();
        QTest::newRow("other children of properties")
            << filterText("<element type=\"*\"><properties><other/><property name=\"\"/></properties></element>")
            << QString();
        for (const char *word : {"True", "on", "2", "YES"}) {
            QTest::addRow("exclude %s", word)
                << filterText(QByteArray("\n<element type=\"*\">\n<children exclude=\"") + word + "\"/></element>")
                << QStringLiteral("'%1' is not a valid value for 'exclude' attribute at line 3").arg(word);
        }
        QTest::newRow("element exclude") << filterText("<element type=\"*\" exclude=\"x\"/>")
                                         << "'x' is not a valid value for 'exclude' attribute at line 1";
        QTest::newRow("unused exclude checked")
            << filterText("<element type=\"*\">\n\n<identifyingProperties exclude=\"maybe\"/></element>")
            << "'maybe' is not a valid value for 'exclude' attribute at line 3";
        QTest::newRow("property exclude")
            << filterText("<element type=\"*\"><properties>\n<property name=\"a\" exclude=\"t\"/></properties></element>")
            << "'t' is not a valid value for 'exclude' attribute at line 2";
        QTest::newRow("root case") << QByteArray("<objectDump wrapper=\"Qt\"/>")
                                   << "Received snapshot filter has invalid root node";
        QTest::newRow("no root") << QByteArray("<!-- none -->") << "Unable to read root element from snapshot filter";
        QTest::newRow("no wrapper") << QByteArray("<objectdump/>")
                                    << "Attribute 'wrapper' for root tag <objectdump> is not specified";
        QTest::newRow("element case") << filterText("\n<Element type=\"*\"/>")
                                      << "Element 'Element' is not expected to be found at line 2";
        QTest::newRow("no type") << filterText("<element/>")
                                 << "Cannot declare filter element without a 'type' attribute at line 1";
        QTest::newRow("subelement") << filterText("<element type=\"*\">\n<Children/></element>")
                                    << "Subelement 'Children' is not expected to be found at line 2";
        QTest::newRow("property without name")
            << filterText("<element type=\"*\"><properties>\n\n<property/></properties></element>")
            << "Cannot declare property without a 'name' attribute at line 3";
        QTest::newRow("syntax") << QByteArray("<objectdump wrapper=\"Qt\">\n<element></objectdump>")
                                << "Error reading end tag. Row: 2";
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        DumpFilter set;
        QString message = QStringLiteral("earlier");
        const bool ok = parseDumpFilter(text, &set, &message);
        QCOMPARE(ok, error.isEmpty());
        if (ok) {
            QCOMPARE(message, QStringLiteral("earlier"));
            return;
        }
        QCOMPARE(message, error);
        QCOMPARE(set.size(), 0);
    }

    void failureEmptiesTheSet()
    {
        DumpFilter set;
        QString error;
        QVERIFY(!parseDumpFilter(filterText("<element type=\"A\"/><element type=\"*\"/><bad/>", "Web"), &set, &error));
        QCOMPARE(set.size(), 0);
        QCOMPARE(set.wrapperName(), QByteArray("Web"));
    }

    void initTestCase()
    {
        m_fixture = std::make_unique<QtHookFixture>();
        m_button = std::make_unique<QPushButton>();
        m_pushButton = QtWrapper::wrapQObject(m_button.get())->type();
        QVERIFY(m_pushButton && m_pushButton->super());
        QCOMPARE(m_pushButton->super()->className(), QStringLiteral("QAbstractButton"));
    }
    void cleanupTestCase()
    {
        m_button.reset();
        m_fixture.reset();
    }

    void sameTypeMerges()
    {
        auto set = parsed(filterText("<element type=\"QPushButton\"><children exclude=\"1\"/><screenshot exclude=\"1\"/>"
                                     "<properties><property name=\"a\"/></properties></element>"
                                     "<element type=\"QPushButton\"><children/><properties><property name=\"a\" "
                                     "exclude=\"true\"/><property name=\"b\"/></properties></element>"));
        QCOMPARE(set->size(), 1);
        FilterObject *filter = set->findFilter(m_pushButton);
        QVERIFY(filter);
        QVERIFY(!filter->isChildNodesExcluded());
        QVERIFY(filter->isScreenshotExcluded());
        QCOMPARE(answer(filter, "a"), QStringLiteral("-"));
        QCOMPARE(answer(filter, "b"), QStringLiteral("+"));
    }

    void superclassRules_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("childrenExcluded");
        QTest::newRow("from the superclass")
            << QByteArray("<element type=\"QAbstractButton\"><children exclude=\"1\"/></element>"
                          "<element type=\"QPushButton\"><screenshot/></element>")
            << true << true;
        QTest::newRow("own rule wins")
            << QByteArray("<element type=\"QAbstractButton\"><children exclude=\"1\"/></element>"
                          "<element type=\"QPushButton\"><children exclude=\"no\"/></element>")
            << true << false;
        QTest::newRow("from the default through the chain")
            << QByteArray("<element type=\"*\"><children exclude=\"1\"/></element><element type=\"QWidget\"/>")
            << true << true;
        QTest::newRow("no rule anywhere") << QByteArray("<element type=\"QObject\"/>") << true << false;
        QTest::newRow("superclass hidden")
            << QByteArray("<element type=\"*\"/><element type=\"QAbstractButton\" exclude=\"1\"/>") << false
            << false;
        QTest::newRow("own filter shows it")
            << QByteArray("<element type=\"QAbstractButton\" exclude=\"1\"/><element type=\"QPushButton\"/>")
            << true << false;
        QTest::newRow("nothing applies") << QByteArray("<element type=\"QLabel\"/>") << false << false;
    }
    void superclassRules()
    {
        QFETCH(QByteArray, elements);
        QFETCH(bool, found);
        QFETCH(bool, childrenExcluded);
        auto set = parsed(filterText(elements));
        FilterObject *filter = set->findFilter(m_pushButton);
        QCOMPARE(bool(filter), found);
        if (filter)
            QCOMPARE(filter->isChildNodesExcluded(), childrenExcluded);
        QVERIFY(!set->findFilter(nullptr));
    }

    void defaultSurvivesMerge()
    {
        auto into = parsed(filterText("<element type=\"QPushButton\"><realname exclude=\"1\"/></element>"));
        auto wildcard = parsed(filterText("<element type=\"*\"><children exclude=\"1\"/></element>"
                                          "<element type=\"QPushButton\"><symbolicname exclude=\"1\"/></element>",
                                          "*"));
        into->mergeWith(wildcard.get());
        QCOMPARE(into->wrapperName(), QByteArray("*"));
        QCOMPARE(into->size(), 2);
        QVERIFY(into->defaultFilter() && into->defaultFilter()->isChildNodesExcluded());
        FilterObject *filter = into->findFilter(m_pushButton);
        QVERIFY(filter->isRealNameExcluded());
        QVERIFY(filter->isSymbolicNameExcluded());
        QVERIFY(filter->isChildNodesExcluded());
        DumpFilter empty;
        into->mergeWith(&empty);
        QCOMPARE(into->wrapperName(), QByteArray("*"));
    }

    void rules_data()
    {
        QTest::addColumn<QByteArray>("rules");     // of one element filter
        QTest::addColumn<QByteArray>("baseRules"); // of its base filter
        QTest::addColumn<QStringList>("answers");  // for the properties a, ab, b, c
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QStringList{"-", "-", "-", "-"};
        QTest::newRow("wildcard only") << QByteArray("<properties><property name=\"a*\"/></properties>") << QByteArray()
                                       << QStringList{"+", "+", "-", "-"};
        QTest::newRow("identifying wildcard")
            << QByteArray("<identifyingProperties><property name=\"?b\"/><property name=\"c\"/></identifyingProperties>")
            << QByteArray() << QStringList{"-", "+", "-", "id"};
        QTest::newRow("exact over wildcard over all")
            << QByteArray("<properties><property name=\"*\" exclude=\"yes\"/><property name=\"a*\"/>"
                          "<property name=\"ab\" exclude=\"1\"/></properties>")
            << QByteArray("<properties><property name=\"b\"/></properties>") << QStringList{"+", "-", "-", "-"};
        QTest::newRow("base decides the open ones")
            << QByteArray("<properties><property name=\"a\" exclude=\"1\"/></properties>")
            << QByteArray("<properties><property name=\"*\"/></properties><identifyingProperties><property "
                          "name=\"c\"/></identifyingProperties>")
            << QStringList{"-", "+", "+", "id"};
        QTest::newRow("same wildcard twice")
            << QByteArray("<properties><property name=\"a?\"/><property name=\"b*\" exclude=\"1\"/>"
                          "</properties><identifyingProperties><property name=\"a?\" exclude=\"1\"/>"
                          "</identifyingProperties><properties><property name=\"*\"/></properties>")
            << QByteArray() << QStringList{"+", "-", "-", "+"};
        QTest::newRow("excluded object") << QByteArray("<properties><property name=\"*\"/></properties>")
                                         << QByteArray() << QStringList{"-", "-", "-", "-"};
    }
    void rules()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, baseRules);
        QFETCH(QStringList, answers);
        const bool excluded = QByteArray(QTest::currentDataTag()) == "excluded object";
        auto set = parsed(filterText("<element type=\"QPushButton\"" + QByteArray(excluded ? " exclude=\"1\"" : "")
                                     + ">" + rules + "</element><element type=\"*\">" + baseRules + "</element>"));
        FilterObject *filter = excluded ? set->findAndAssembleFilterHierarchy(m_pushButton) : set->findFilter(m_pushButton);
        QVERIFY(filter);
        QCOMPARE(bool(set->findFilter(m_pushButton)), !excluded);
        // Asked twice: the second answer comes from the rule the first one left.
        for (int round = 0; round < 2; ++round) {
            QStringList got;
            for (const char *name : {"a", "ab", "b", "c"})
                got << answer(filter, QLatin1String(name));
            QCOMPARE(got, answers);
        }
    }

private:
    std::unique_ptr<QtHookFixture> m_fixture;
    std::unique_ptr<QPushButton> m_button;
    const Class *m_pushButton = nullptr;
};

QTEST_MAIN(tst_DumpFilter)

#include "tst_dumpfilter.moc"
