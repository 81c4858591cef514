/*
 * Drives AliasFinder and ComponentAlias through tables of small definitions and compares the
 * outcome as text. The finder tests write XML or JSON files, pass their AliasSource values to the
 * finder, call run() and check the resulting aliases and the log lines captured meanwhile. The
 * tests after those set values on aliases by hand, against a core from makeCore(), and look at
 * substitution, selection, resolution of referenced names, printing and filtering. Cores and
 * definition files are local to a test function, so rows do not affect each other; the verbosity
 * of LoggingHandler is shared by the process, and printer() sets it back to Silent.
 */
#include "aliasfixture.h"
#include "componentfixture.h"

#include "aliasfinder.h"
#include "aliassource.h"
#include "component.h"
#include "componentalias.h"
#include "loggingutils.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Tavlo;
using AliasFixture::DefinitionFiles;
using AliasFixture::LogCapture;
using AliasFixture::xmlAliases;
using ComponentFixture::makeComponent;
using ComponentFixture::makeCore;

namespace {

// One definition file of a table row.
struct FileSpec
{
    // An empty name makes finderReadsDefinitions() build a source for a path it does not write,
    // which is how a row asks for a missing file.
    QString fileName;
    QByteArray content;
    // Handed on beside the file name, so rows with JSON content have to set it themselves; an
    // extension of .json alone does not change this default.
    AliasSource::SourceFileFormat format = AliasSource::Xml;
    // The same -1 that a default-constructed AliasSource has. Rows that leave it out therefore tie
    // on priority.
    int priority = -1;
};
using FileSpecs = QList<FileSpec>;
using Values = QHash<QString, QString>;

// Each alias as "name{key=value;...}" with its keys sorted, aliases by name.
QString render(const QList<ComponentAlias *> &aliases)
{
    QStringList rendered;
    for (const ComponentAlias *alias : aliases) {
        QStringList keys = alias->keys();
        // Makes the text independent of the order in which keys() returns them, so a row can spell
        // out one fixed string.
        keys.sort();
        QStringList pairs;
        for (const QString &key : std::as_const(keys))
            pairs.append(key + u'=' + alias->value(key));
        rendered.append(alias->name() + u'{' + pairs.join(u';') + u'}');
    }
    // The finder gets its sources as a QSet, which has no fixed order, so the order of the aliases
    // must not decide a comparison either.
    rendered.sort();
    // An empty list gives an empty string, which is why the rows write "" when they expect no
    // alias.
    return rendered.join(QLatin1String(", "));
}

// Stable aliases in the core, as the core's own copies are kept.
void addCoreAlias(PackageManagerCore *core, const QHash<QString, QString> &values)
{
    auto *alias = new ComponentAlias(core);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        alias->setValue(it.key(), it.value());
    // Comes after the values are set because name() supplies the key. A hash without "Name" would
    // file the alias under the wrong key and aliasByName() would not find it.
    PackageManagerCorePrivate::get(core)->m_componentAliases.insert(alias->name(), alias);
}

} // namespace

// Lets a QVariant hold FileSpec, and with it the QList<FileSpec> that the tables use as a column
// type. The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(FileSpec)

class tst_ComponentAlias : public QObject
{
    Q_OBJECT

private slots:
    void sourceValue_data()
    {
        QTest::addColumn<AliasSource>("lhs");
        QTest::addColumn<AliasSource>("rhs");
        QTest::addColumn<bool>("equal");

        // The unequal rows differ from this value in one field at a time, so a field forgotten in
        // the comparison fails the row named after it.
        const AliasSource xml(AliasSource::Xml, QStringLiteral("/a.xml"), 1);
        QTest::newRow("same") << xml << AliasSource(AliasSource::Xml, "/a.xml", 1) << true;
        QTest::newRow("other file") << xml << AliasSource(AliasSource::Xml, "/b.xml", 1) << false;
        QTest::newRow("other priority") << xml << AliasSource(AliasSource::Xml, "/a.xml", 2) << false;
        QTest::newRow("other format") << xml << AliasSource(AliasSource::Json, "/a.xml", 1) << false;
    }

    void sourceValue()
    {
        QFETCH(AliasSource, lhs);
        QFETCH(AliasSource, rhs);
        QFETCH(bool, equal);

        QCOMPARE(lhs == rhs, equal);
        // Finder sources live in a QSet, so the hash has to agree with operator==. If equal values
        // hashed differently, the "same" row could end up with two entries instead of one and a
        // file would be read twice.
        QSet<AliasSource> set { lhs, rhs };
        QCOMPARE(set.size(), equal ? 1 : 2);
        // Stored in a variant it compares as it does outside one.
        QCOMPARE(QVariant::fromValue(lhs) == QVariant::fromValue(rhs), equal);

        // A source that nobody filled in has to be recognisable: unknown format, no file, and the
        // priority that FileSpec also uses as its default.
        const AliasSource empty;
        QCOMPARE(empty.format, AliasSource::Unknown);
        QCOMPARE(empty.priority, -1);
        QVERIFY(empty.fileName.isEmpty());
    }

    void finderReadsDefinitions_data()
    {
        QTest::addColumn<FileSpecs>("files");
        // Expected render() text. It also decides the expected result of run(): empty means run()
        // has to return false.
        QTest::addColumn<QString>("aliases");
        // Texts that have to turn up in the install log. An empty list is a check too: that log
        // category must then stay silent.
        QTest::addColumn<QStringList>("warnings");

        // XML list elements keep their raw text, blank included: "x, y" is stored as written and
        // split only when the alias is resolved.
        QTest::newRow("xml")
            << FileSpecs { { "a.xml", xmlAliases({ "<Name>a</Name><Version>1.0</Version>"
                                                   "<RequiredComponents>x, y</RequiredComponents>"
                                                   "<Virtual>true</Virtual>" }) } }
            << "a{Name=a;RequiredComponents=x, y;Version=1.0;Virtual=true}" << QStringList();
        // Unknown elements are skipped with a warning on both levels, inside an Alias and directly
        // below Aliases. DisplayName follows Colour to show that reading goes on after the skipped
        // element.
        QTest::newRow("xml unknown elements")
            << FileSpecs { { "a.xml", "<Aliases><Alias><Name>a</Name><Colour>red</Colour>"
                                      "<DisplayName>A</DisplayName></Alias>"
                                      "<Package><Name>p</Name></Package></Aliases>" } }
            << "a{DisplayName=A;Name=a}"
            << QStringList { "Unexpected element name: \"Colour\"",
                             "Unexpected element name: \"Package\"" };
        // The root element is never closed. Alias a is complete by then, yet it must not survive,
        // because a document with a parse error contributes nothing.
        QTest::newRow("xml broken")
            << FileSpecs { { "a.xml", "<Aliases><Alias><Name>a</Name></Alias>" } } << ""
            << QStringList { "Cannot read alias definition document:" };
        // JSON arrays are joined with a bare comma, without removing repeats, so x, y, x becomes
        // "x,y,x". The number 7 is no string and turns into an empty entry, which leaves "b," with
        // its trailing comma.
        QTest::newRow("json lists keep order and repeats")
            << FileSpecs { { "a.json", R"({"alias-packages": [{"Name": "a",
                                 "RequiredComponents": ["x", "y", "x"],
                                 "OptionalAliases": ["b", 7]}]})", AliasSource::Json } }
            << "a{Name=a;OptionalAliases=b,;RequiredComponents=x,y,x}" << QStringList();
        // A boolean is stored as the text "true", but the numeric Version 2 is dropped, and
        // dropped without a warning, as the empty warning list demands.
        QTest::newRow("json types")
            << FileSpecs { { "a.json", R"({"alias-packages": [{"Name": "a", "Version": 2,
                                 "Virtual": true, "Description": "d"}]})", AliasSource::Json } }
            << "a{Description=d;Name=a;Virtual=true}" << QStringList();
        QTest::newRow("json unknown key")
            << FileSpecs { { "a.json", R"({"alias-packages": [{"Name": "a", "Colour": "red"}]})",
                             AliasSource::Json } }
            << "a{Name=a}" << QStringList { "Unexpected element name: \"Colour\"" };
        // The array and the outer object are left open. Besides the general message, the log has
        // to give the position of the error, hence the second text.
        QTest::newRow("json broken")
            << FileSpecs { { "a.json", R"({"alias-packages": [{"Name": "a"})", AliasSource::Json } }
            << "" << QStringList { "Cannot read alias definition document:", "offset:" };
        QTest::newRow("missing file") << FileSpecs { { "", "", AliasSource::Xml } } << ""
                                      << QStringList { "Cannot open alias definition for reading:" };
        // The content is valid XML, so the format alone can be what makes the finder refuse the
        // file.
        QTest::newRow("unknown format")
            << FileSpecs { { "a.txt", xmlAliases({ "<Name>a</Name>" }), AliasSource::Unknown } } << ""
            << QStringList { "Unknown alias source format for file:" };
        // Reading a.xml fails and is logged, but run() still returns true because b.json supplied
        // an alias.
        QTest::newRow("a broken file leaves the others")
            << FileSpecs { { "a.xml", "<Aliases>" },
                           { "b.json", R"({"alias-packages": [{"Name": "b"}]})", AliasSource::Json } }
            << "b{Name=b}" << QStringList { "Cannot read alias definition document:" };
    }

    void finderReadsDefinitions()
    {
        QFETCH(FileSpecs, files);
        QFETCH(QString, aliases);
        QFETCH(QStringList, warnings);

        auto core = makeCore();
        DefinitionFiles definitions;
        QSet<AliasSource> sources;
        for (const FileSpec &file : std::as_const(files)) {
            // The source with the empty name is built directly rather than through add(), so no
            // file exists at its path when the finder tries to open it.
            sources.insert(file.fileName.isEmpty()
                ? AliasSource(file.format, definitions.path("missing.xml"), file.priority)
                : definitions.add(file.fileName, file.content, file.format, file.priority));
        }

        AliasFinder finder(core.get());
        finder.setAliasSources(sources);
        // Capturing begins after the setup and before run(), so that messages of the run itself
        // are what gets checked.
        LogCapture log;
        // run() reports whether an alias came out, not whether reading went without errors; a row
        // can expect both true and a warning.
        QCOMPARE(finder.run(), !aliases.isEmpty());
        QCOMPARE(render(finder.aliases()), aliases);
        for (const QString &warning : std::as_const(warnings)) {
            QVERIFY2(log.contains("tavlo.installer.installlog", warning),
                     qPrintable(log.captured().join(u'\n')));
        }
        // Only the install log must be quiet here. Lines of other categories, such as the build
        // log, may still have been captured.
        if (warnings.isEmpty())
            QVERIFY2(log.captured().filter("installlog").isEmpty(), qPrintable(log.captured().join(u'\n')));
    }

    void finderPicksOneDefinition_data()
    {
        QTest::addColumn<FileSpecs>("files");
        QTest::addColumn<QString>("displayName"); // the winner's, empty for no alias
        // Text expected in the developer build log; empty leaves the log unchecked for that row.
        QTest::addColumn<QString>("debugLine");

        // The name is fixed to "a", so the definitions of a row compete for one place and at most
        // one can win.
        const auto def = [](const QString &version, const QString &displayName) {
            return QStringLiteral("<Name>a</Name><Version>%1</Version><DisplayName>%2</DisplayName>")
                .arg(version, displayName);
        };
        const auto file = [](const QString &name, const QString &body, int priority = -1) {
            return FileSpec { name, xmlAliases({ body }), AliasSource::Xml, priority };
        };

        // This row and the next swap which file holds version 2.0, so the winner cannot depend on
        // the file order. The first looks for the log text about the dropped 1.0, the second for
        // the text about the 2.0 that beat it.
        QTest::newRow("higher version, read first")
            << FileSpecs { file("a.xml", def("2.0", "two")), file("b.xml", def("1.0", "one")) }
            << "two" << "Remove Alias 'Name: \"a\", Version: \"1.0\"";
        QTest::newRow("higher version, read last")
            << FileSpecs { file("a.xml", def("1.0", "one")), file("b.xml", def("2.0", "two")) }
            << "two" << "found an alias with higher version 'Name: \"a\", Version: \"2.0\"";
        // With both versions at 1.0 the priority decides, and the larger number wins: 5 over 3.
        // The following row swaps the files, as above.
        QTest::newRow("equal versions, higher priority")
            << FileSpecs { file("a.xml", def("1.0", "five"), 5), file("b.xml", def("1.0", "three"), 3) }
            << "five" << "Remove Alias 'Name: \"a\", Priority: 3";
        QTest::newRow("equal versions, higher priority other way")
            << FileSpecs { file("a.xml", def("1.0", "three"), 3), file("b.xml", def("1.0", "five"), 5) }
            << "five" << "found an alias with higher priority 'Name: \"a\", Priority: 5";
        // Same version, same priority of -1, but different display names. There is no ground to
        // prefer either, so neither is kept and run() returns false.
        QTest::newRow("tie on version and priority")
            << FileSpecs { file("a.xml", def("1.0", "one")), file("b.xml", def("1.0", "other")) }
            << "" << "";
        // The two definitions agree in every value, so this is a repeat and not a conflict like
        // the row before.
        QTest::newRow("identical definitions count once")
            << FileSpecs { { "a.xml", xmlAliases({ def("1.0", "one"), def("1.0", "one") }) } }
            << "one" << "";
        // Every definition is weighed against every other one.
        QTest::newRow("three versions in one file")
            << FileSpecs { { "a.xml", xmlAliases({ def("1.0", "one"), def("3.0", "three"),
                                                   def("2.0", "two") }) } }
            << "three" << "";
        QTest::newRow("three versions in three files")
            << FileSpecs { file("a.xml", def("1.0", "one")), file("b.xml", def("3.0", "three")),
                           file("c.xml", def("2.0", "two")) }
            << "three" << "";
        // The two 1.0 definitions tie with each other, but 2.0 beats both, so their conflict must
        // not remove the name altogether.
        QTest::newRow("tie below a higher version")
            << FileSpecs { { "a.xml", xmlAliases({ def("1.0", "one"), def("1.0", "other"),
                                                   def("2.0", "two") }) } }
            << "two" << "";
        // Here the conflict is between the two highest versions. Version 1.0 must not move up in
        // their place: the result is no alias at all.
        QTest::newRow("tie at the top")
            << FileSpecs { { "a.xml", xmlAliases({ def("2.0", "two"), def("1.0", "one"),
                                                   def("2.0", "other") }) } }
            << "" << "";
    }

    void finderPicksOneDefinition()
    {
        QFETCH(FileSpecs, files);
        QFETCH(QString, displayName);
        QFETCH(QString, debugLine);

        auto core = makeCore();
        DefinitionFiles definitions;
        QSet<AliasSource> sources;
        for (const FileSpec &file : std::as_const(files))
            sources.insert(definitions.add(file.fileName, file.content, file.format, file.priority));

        AliasFinder finder(core.get());
        finder.setAliasSources(sources);
        LogCapture log;
        QCOMPARE(finder.run(), !displayName.isEmpty());
        const QList<ComponentAlias *> aliases = finder.aliases();
        // A count above 1 would mean that a losing definition stayed in the result next to the
        // winner.
        QCOMPARE(aliases.size(), displayName.isEmpty() ? 0 : 1);
        if (!displayName.isEmpty())
            QCOMPARE(aliases.first()->displayName(), displayName);
        if (!debugLine.isEmpty()) {
            // Rows that check the log need a removal message for "a" as well, even where debugLine
            // itself is about the winner.
            QVERIFY(log.contains("tavlo.developer.build", "Remove Alias 'Name: \"a\", "));
            QVERIFY2(log.contains("tavlo.developer.build", debugLine),
                     qPrintable(log.captured().join(u'\n')));
        }
    }

    void finderRunsAgainFromScratch()
    {
        auto core = makeCore();
        DefinitionFiles definitions;
        AliasFinder finder(core.get());
        // Without sources there is nothing to find, and an empty result counts as failure.
        QVERIFY(!finder.run()); // no sources

        finder.setAliasSources({ definitions.add("a.xml", xmlAliases({ "<Name>a</Name>" }),
                                                 AliasSource::Xml) });
        QVERIFY(finder.run());
        // The second run reads the same file again. Were the first result kept, the alias would be
        // listed twice or be weighed against its own earlier copy; the render() text below allows
        // exactly one.
        QVERIFY(finder.run());
        QCOMPARE(render(finder.aliases()), "a{Name=a}");
        finder.clear();
        QVERIFY(finder.aliases().isEmpty());
    }

    void valuesAreSubstituted()
    {
        auto core = makeCore();
        core->setValue(QStringLiteral("Flavour"), QStringLiteral("mint"));
        ComponentAlias alias(core.get());
        alias.setValue(QStringLiteral("DisplayName"), QStringLiteral("All @Flavour@"));
        // The alias looks up @Flavour@ among the values of the core it was constructed with, so
        // "All @Flavour@" reads as "All mint".
        QCOMPARE(alias.displayName(), QStringLiteral("All mint"));
        // Setting an empty value leaves no key behind, so value() falls back to the default given
        // by the caller instead of returning an empty string.
        alias.setValue(QStringLiteral("Description"), QString());
        QVERIFY(!alias.keys().contains(QStringLiteral("Description")));
        QCOMPARE(alias.value(QStringLiteral("Description"), QStringLiteral("none")), "none");
    }

    void selection_data()
    {
        QTest::addColumn<QString>("virtualValue");
        QTest::addColumn<bool>("unstable");
        QTest::addColumn<bool>("selectable");

        // The null string leaves the alias without a Virtual key, so this row stands for a
        // definition that does not mention it.
        QTest::newRow("plain") << QString() << false << true;
        QTest::newRow("virtual false") << "false" << false << true;
        // The comparison with "true" ignores case, which this row and the next pin down with two
        // spellings.
        QTest::newRow("virtual True") << "True" << false << false;
        QTest::newRow("virtual TRUE") << "TRUE" << false << false;
        QTest::newRow("unstable") << QString() << true << false;
    }

    void selection()
    {
        QFETCH(QString, virtualValue);
        QFETCH(bool, unstable);
        QFETCH(bool, selectable);

        auto core = makeCore();
        ComponentAlias alias(core.get());
        alias.setValue(QStringLiteral("Name"), QStringLiteral("a"));
        alias.setValue(QStringLiteral("Virtual"), virtualValue);
        // Has to happen before the selection below, since the point is that an alias already
        // unstable refuses it.
        if (unstable)
            alias.setUnstable(ComponentAlias::MissingAlias, QStringLiteral("broken"));
        // A refused selection is silent: the call returns nothing, so a caller has to ask
        // isSelected(). Deselecting works in any state.
        alias.setSelected(true);
        QCOMPARE(alias.isSelected(), selectable);
        alias.setSelected(false);
        QVERIFY(!alias.isSelected());
    }

    void resolution_data()
    {
        QTest::addColumn<Values>("values");
        // Compared in order and with repeats: required components come first, then the optional
        // ones. In the first row y is in both lists and is returned twice.
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("unstableType"); // the signal's type, empty when stable
        // Exact text of the component problems, one line for each. Problems with aliases do not
        // show up here.
        QTest::addColumn<QString>("componentError");
        // Set for optional components only; a missing optional alias leaves it false.
        QTest::addColumn<bool>("missingOptional");

        // The core holds components x, y, u (unstable) and n (not
        // checkable) and the aliases b and bad (unstable).
        QTest::newRow("all found")
            << Values { { "RequiredComponents", "x, y" }, { "OptionalComponents", "y" },
                        { "RequiredAliases", "b" } }
            << QStringList { "x", "y", "y" } << QStringList { "b" } << "" << "" << false;
        // The part after the first dash is a version condition. Component x has version 1.0, so
        // ">=1.0" is met right at its boundary.
        QTest::newRow("version requirement")
            << Values { { "RequiredComponents", "x->=1.0" } } << QStringList { "x" }
            << QStringList() << "" << "" << false;
        // The missing z makes the alias unstable, but x is still returned; resolution does not
        // stop at the first problem or empty the list.
        QTest::newRow("missing required component")
            << Values { { "RequiredComponents", "x,z" } } << QStringList { "x" } << QStringList()
            << "MissingComponent" << "a alias requires component z, that is not found" << false;
        // Both problems are collected in list order, while the type checked is that of the last
        // signal. It therefore belongs to u, not to the missing z.
        QTest::newRow("two broken required components")
            << Values { { "RequiredComponents", "z,u" } } << QStringList() << QStringList()
            << "UnselectableComponent"
            << "a alias requires component z, that is not found\n"
               "a alias requires component u, that is uncheckable or unstable"
            << false;
        QTest::newRow("not checkable component")
            << Values { { "RequiredComponents", "n" } } << QStringList() << QStringList()
            << "UnselectableComponent" << "a alias requires component n, that is uncheckable or unstable"
            << false;
        // Neither the missing z nor the unstable u harms the alias when they are optional. They
        // are left out of the result and only raise the flag.
        QTest::newRow("missing optional component")
            << Values { { "RequiredComponents", "x" }, { "OptionalComponents", "z, u" } }
            << QStringList { "x" } << QStringList() << "" << "" << true;
        QTest::newRow("missing required alias")
            << Values { { "RequiredAliases", "c" } } << QStringList() << QStringList()
            << "MissingAlias" << "" << false;
        // An alias that exists but is unstable gets its own type, distinct from MissingAlias in
        // the row before.
        QTest::newRow("unstable required alias")
            << Values { { "RequiredAliases", "bad" } } << QStringList() << QStringList()
            << "ReferenceToUnstable" << "" << false;
        // The unstable "bad" and the unknown "c" are skipped, and the lookup carries on to b
        // behind them.
        QTest::newRow("broken optional aliases")
            << Values { { "OptionalAliases", "bad, c, b" } } << QStringList() << QStringList { "b" }
            << "" << "" << false;
    }

    void resolution()
    {
        QFETCH(Values, values);
        QFETCH(QStringList, components);
        QFETCH(QStringList, aliases);
        QFETCH(QString, unstableType);
        QFETCH(QString, componentError);
        QFETCH(bool, missingOptional);

        auto core = makeCore();
        for (const char *name : { "x", "y", "u", "n" }) {
            Component *component = makeComponent(core.get(), QLatin1String(name),
                                                 { { "Version", "1.0" } });
            core->appendRootComponent(component);
        }
        core->componentByName("u")->setUnstable(Component::MissingDependency, "gone");
        core->componentByName("n")->setCheckable(false);
        addCoreAlias(core.get(), { { "Name", "b" } });
        addCoreAlias(core.get(), { { "Name", "bad" } });
        core->aliasByName("bad")->setUnstable(ComponentAlias::MissingAlias);

        ComponentAlias alias(core.get());
        alias.setValue(QStringLiteral("Name"), QStringLiteral("a"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            alias.setValue(it.key(), it.value());
        // Selected while still stable, so the later isSelected() check shows that becoming
        // unstable takes an existing selection away.
        alias.setSelected(true);

        // Created after the setup, so that making u and "bad" unstable above cannot be counted as
        // a signal of this alias.
        QSignalSpy unstableSpy(core.get(), &PackageManagerCore::unstableComponentFound);
        QStringList resolved;
        // components() and aliases() do the resolving. Both have to run before the state and
        // message checks below, which read what they left in the alias.
        for (const Component *component : alias.components())
            resolved.append(component->name());
        QStringList resolvedAliases;
        for (const ComponentAlias *required : alias.aliases())
            resolvedAliases.append(required->name());

        QCOMPARE(resolved, components);
        QCOMPARE(resolvedAliases, aliases);
        QCOMPARE(alias.isUnstable(), !unstableType.isEmpty());
        QCOMPARE(alias.isSelected(), unstableType.isEmpty());
        QCOMPARE(alias.componentErrorMessage(), componentError);
        QCOMPARE(alias.missingOptionalComponents(), missingOptional);
        if (!unstableType.isEmpty()) {
            QVERIFY(!unstableSpy.isEmpty());
            // Argument 0 carries the type as text, argument 2 the name of the alias that became
            // unstable.
            QCOMPARE(unstableSpy.last().at(0).toString(), unstableType);
            QCOMPARE(unstableSpy.last().at(2).toString(), QStringLiteral("a"));
        }
    }

    void printer_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("verbosity");
        QTest::addColumn<QString>("expected");

        const QString separator = QString(40, u'=') + u'\n';
        // Builds the expected text of one alias. Empty lists and an empty description still print
        // their label, with the blank after the colon.
        const auto block = [](const QString &name, bool detailed) {
            return QStringLiteral("Name: %1\nDisplay name: The %1\nDescription: \nVersion: 1.0\n")
                       .arg(name)
                + (detailed ? QStringLiteral("Virtual: false\n") : QString())
                + QStringLiteral("Components: x, y\nRequired aliases: \nOptional components: "
                                 "\nOptional aliases: o\n");
        };
        // No aliases still print the leading newline, but no separator.
        QTest::newRow("none") << QStringList() << 0 << "\n";
        // Given as b, A, a and printed as A, a, b, so names that differ only in case stay separate
        // entries. The separator stands between blocks and not after the last one.
        QTest::newRow("sorted by name")
            << QStringList { "b", "A", "a" } << 0
            << u'\n' + block("A", false) + separator + block("a", false) + separator + block("b", false);
        // Level 1 prints the same as level 0; the Virtual line first appears at level 2.
        QTest::newRow("verbose") << QStringList { "a" } << 1 << u'\n' + block("a", false);
        QTest::newRow("detailed") << QStringList { "a" } << 2 << u'\n' + block("a", true);
    }

    void printer()
    {
        QFETCH(QStringList, names);
        QFETCH(int, verbosity);
        QFETCH(QString, expected);

        auto core = makeCore();
        // Owns the aliases, while the list below only points to them. Declared after core, so they
        // are destroyed before the core they refer to.
        std::vector<std::unique_ptr<ComponentAlias>> owned;
        QList<ComponentAlias *> aliases;
        for (const QString &name : std::as_const(names)) {
            owned.push_back(std::make_unique<ComponentAlias>(core.get()));
            ComponentAlias *alias = owned.back().get();
            alias->setValue(QStringLiteral("Name"), name);
            alias->setValue(QStringLiteral("DisplayName"), QLatin1String("The ") + name);
            alias->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
            alias->setValue(QStringLiteral("Virtual"), QStringLiteral("false"));
            // The raw list text, not the split names.
            alias->setValue(QStringLiteral("RequiredComponents"), QStringLiteral("x, y"));
            alias->setValue(QStringLiteral("OptionalAliases"), QStringLiteral("o"));
            aliases.append(alias);
        }

        LoggingHandler &handler = LoggingHandler::instance();
        // setVerbose(false) lowers the level by one step, so reaching Silent takes a loop. The
        // start level can come from the command line or another test.
        while (handler.verboseLevel() > LoggingHandler::Silent)
            handler.setVerbose(false);
        // Raising works in steps too: two calls give level 2, the detailed output.
        for (int i = 0; i < verbosity; ++i)
            handler.setVerbose(true);
        const QByteArray printed = AliasFixture::captureStdout([&aliases] {
            LoggingHandler::instance().printAliasInformation(aliases);
        });
        // Done before the comparison, because a failing QCOMPARE returns from the function and
        // would leave the raised level to the tests that follow.
        while (handler.verboseLevel() > LoggingHandler::Silent)
            handler.setVerbose(false);
        QCOMPARE(QString::fromUtf8(printed), expected);
    }

    void filterMissingAliases()
    {
        auto core = makeCore();
        ComponentAlias a(core.get());
        a.setValue(QStringLiteral("Name"), QStringLiteral("a"));
        // Returns true when the name is missing from the list, so a match gives false. The match
        // is case-sensitive, and with an empty list any name is missing.
        QVERIFY(!filterMissingAliasesToInstall(QStringLiteral("a"), { &a }));
        QVERIFY(filterMissingAliasesToInstall(QStringLiteral("A"), { &a }));
        QVERIFY(filterMissingAliasesToInstall(QStringLiteral("a"), {}));
    }
};

// Starts a plain QCoreApplication, enough for code without windows. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ComponentAlias)
#include "tst_componentalias.moc"
