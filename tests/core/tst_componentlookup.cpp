/*
 * Checks how PackageManagerCore reads component requests and finds components by them. The first
 * tables cover the text side: splitting a request into name and version, protecting names with a
 * dash, and matching a version against a requirement. The later tests build a core from short text
 * lines through addComponents and query it by name, by kind and pattern, by dependency and by
 * selection. Lookups go through an index that is built on demand and dropped when a root is
 * appended, which two tests exercise, one of them from several threads.
 */
#include "calculatorfixture.h"

#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

using namespace Tavlo;
using namespace CalculatorFixture;
using ComponentFixture::makeCore;
using ComponentFixture::writeRegistry;

class tst_ComponentLookup : public QObject
{
    Q_OBJECT

private slots:
    void parseNameAndVersion_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");

        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("plain") << "A" << "A" << "";
        QTest::newRow("colon") << "A:1.0" << "A" << "1.0";
        QTest::newRow("empty requirement") << "A:" << "A" << "";
        QTest::newRow("dash") << "A-1.0" << "A" << "1.0";
        // A colon wins over a dash even when the dash comes first, so the name keeps its own dash
        // and the requirement keeps the one in "1-2".
        QTest::newRow("colon before dash") << "a-b:>=1-2" << "a-b" << ">=1-2";
        // Without a colon the first dash splits, and all that follows it is the version.
        QTest::newRow("first dash") << "a-b-c" << "a" << "b-c";
    }

    void parseNameAndVersion()
    {
        QFETCH(QString, requested);
        QFETCH(QString, name);
        QFETCH(QString, version);

        // Starting from a filled string shows that both outputs are overwritten, also when the
        // request is empty or has no version.
        QString actualName = QStringLiteral("stale");
        QString actualVersion = QStringLiteral("stale");
        PackageManagerCore::parseNameAndVersion(requested, &actualName, &actualVersion);
        QCOMPARE(actualName, name);
        QCOMPARE(actualVersion, version);
        // Either result may be unwanted, so null pointers have to be accepted.
        PackageManagerCore::parseNameAndVersion(requested, nullptr, nullptr);
        // parseNames drops the version but keeps the entry: an empty request gives a list with one
        // empty name, not an empty list.
        QCOMPARE(PackageManagerCore::parseNames({ requested }), QStringList { name });
    }

    void checkableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("checkable");

        // The added colon keeps a later parse from splitting at the dash: "a-b" would read as a in
        // version b, while "a-b:" reads as a-b with no requirement.
        QTest::newRow("dash") << "a-b" << "a-b:";
        QTest::newRow("with requirement") << "a-b:1" << "a-b:1";
        QTest::newRow("plain") << "ab" << "ab";
    }

    void checkableName()
    {
        QFETCH(QString, name);
        QFETCH(QString, checkable);
        QCOMPARE(PackageManagerCore::checkableName(name), checkable);
    }

    void versionMatches_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("requirement");
        QTest::addColumn<bool>("matches");

        QTest::newRow("plain equal") << "1.0" << "1.0" << true;
        QTest::newRow("explicit equal") << "1.0" << "=1.0" << true;
        // Equality compares the text, so a trailing ".0" makes a difference although the numbers
        // mean the same.
        QTest::newRow("text equality only") << "1.0.0" << "1.0" << false;
        QTest::newRow("different, same") << "2.0" << "<>2.0" << false;
        QTest::newRow("different") << "2.1" << "<>2.0" << true;
        QTest::newRow("lower, same") << "2.0" << "<2.0" << false;
        QTest::newRow("lower") << "1.9" << "<2.0" << true;
        QTest::newRow("at least, higher") << "2.0.1" << ">=2.0" << true;
        QTest::newRow("at least, lower") << "1.0" << ">=2.0" << false;
        QTest::newRow("at most, equal text") << "2.0" << "<=2.0" << true;
        QTest::newRow("repeated operator") << "3.0" << ">>2.0" << true;
        // If x were read as zero, 2.5 would be higher than 2.x and the row would match; it must
        // not.
        QTest::newRow("wildcard part") << "2.5" << ">2.x" << false;
    }

    void versionMatches()
    {
        QFETCH(QString, version);
        QFETCH(QString, requirement);
        QFETCH(bool, matches);
        QCOMPARE(PackageManagerCore::versionMatches(version, requirement), matches);
    }

    void componentByName_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("found");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("any version") << "A:" << "A";
        QTest::newRow("exact version") << "A:1.0" << "A";
        QTest::newRow("dash version") << "A-1.0" << "A";
        QTest::newRow("other version") << "A:2.0" << "";
        QTest::newRow("requirement met") << "A:<2.0" << "A";
        // The component a-b exists, but the bare request is parsed as a in version b and finds
        // nothing. The next row reaches it with the colon that checkableName adds.
        QTest::newRow("dash name as request") << "a-b" << "";
        QTest::newRow("dash name checkable") << "a-b:" << "a-b";
        QTest::newRow("descendant") << "A.child" << "A.child";
        QTest::newRow("unknown") << "Z" << "";
    }

    void componentByName()
    {
        QFETCH(QString, requested);
        QFETCH(QString, found);

        auto core = makeCore();
        const auto byName = addComponents(core.get(), { "A", "a-b" });
        Component *child = ComponentFixture::makeComponent(core.get(), "A.child");
        byName.value("A")->appendComponent(child);

        Component *component = core->componentByName(requested);
        // A null result is turned into an empty string, so rows that expect no component leave
        // "found" empty.
        QCOMPARE(component ? component->name() : QString(), found);
        // The static overload searches the list it is given instead of the core's index; both must
        // return the same object, not just the same name.
        Component *inList = PackageManagerCore::componentByName(requested,
                                                                core->components(PackageManagerCore::All));
        QCOMPARE(inList, component);
    }

    // Operations run on worker threads and may be the first to look a
    // component up: the index they build at once must come out whole.
    void firstLookUpFromManyThreads()
    {
        auto core = makeCore();
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines.append(QStringLiteral("c%1").arg(i));
        const auto byName = addComponents(core.get(), lines);
        for (int round = 0; round < 10; ++round) {
            // Appending a root drops the index, so each round builds it anew.
            core->appendRootComponent(ComponentFixture::makeComponent(
                core.get(), QStringLiteral("extra%1").arg(round)));
            QAtomicInt wrong;
            // The semaphore starts at zero, so the threads block in acquire() until release(8)
            // lets them go together. Started one by one without it, the first could finish the
            // index before the others ask.
            QSemaphore start;
            QList<QThread *> threads;
            for (int t = 0; t < 8; ++t) {
                // The counter, the semaphore and byName are captured by reference and have to
                // outlive the thread, which is why each round waits for its threads before it
                // ends. t is copied because the loop goes on changing it.
                threads.append(QThread::create([&, t] {
                    start.acquire();
                    // Each thread takes every eighth name: thread 3 asks for c3, c11, c19 and so
                    // on, 250 names in all, so together they cover the 2000 once.
                    for (int i = t; i < 2000; i += 8) {
                        const QString name = QStringLiteral("c%1").arg(i);
                        if (core->componentByName(name) != byName.value(name))
                            wrong.ref();
                    }
                }));
                threads.last()->start();
            }
            start.release(8);
            for (QThread *thread : std::as_const(threads)) {
                // wait() has to succeed before the delete, since a QThread must not be destroyed
                // while it runs. It also makes the thread's counts visible here, so a relaxed load
                // is enough below.
                QVERIFY(thread->wait(20000));
                delete thread;
            }
            QCOMPARE(wrong.loadRelaxed(), 0);
        }
    }

    void componentsByKindAndPattern_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<int>("types");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        const qint64 installer = BinaryMarker::Installer;
        const int all = PackageManagerCore::All;
        QTest::newRow("roots") << installer << int(PackageManagerCore::Root) << ""
                               << QStringList { "sdk", "tools" };
        QTest::newRow("descendants") << installer << int(PackageManagerCore::Descendants) << ""
                                     << QStringList { "sdk.tools", "sdk.docs" };
        QTest::newRow("dependencies outside updater")
            << installer << int(PackageManagerCore::Dependencies) << "" << QStringList();
        QTest::newRow("anchored") << installer << all << "^sdk"
                                  << QStringList { "sdk", "sdk.tools", "sdk.docs" };
        // Roots come before descendants: tools is listed ahead of sdk.tools, although a walk down
        // the tree from sdk would meet sdk.tools first.
        QTest::newRow("contains") << installer << all << "tools"
                                  << QStringList { "tools", "sdk.tools" };
        // A pattern that is no valid regular expression selects nothing, unlike the empty pattern,
        // which does not filter.
        QTest::newRow("invalid pattern") << installer << all << "(" << QStringList();
        QTest::newRow("descendants in updater")
            << qint64(BinaryMarker::Updater) << int(PackageManagerCore::Descendants) << ""
            << QStringList();
    }

    void componentsByKindAndPattern()
    {
        QFETCH(qint64, marker);
        QFETCH(int, types);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);

        auto core = makeCore(marker);
        const auto byName = addComponents(core.get(), { "sdk", "tools" });
        // For the updater marker the tree stays flat, and the "descendants in updater" row expects
        // an empty list.
        if (!core->isUpdater()) {
            byName.value("sdk")->appendComponent(
                ComponentFixture::makeComponent(core.get(), "sdk.tools", { { "SortingPriority", "2" } }));
            byName.value("sdk")->appendComponent(
                ComponentFixture::makeComponent(core.get(), "sdk.docs", { { "SortingPriority", "1" } }));
        }
        const QList<Component *> found =
            core->components(PackageManagerCore::ComponentTypes(types), pattern);
        QCOMPARE(names(found), expected);
    }

    void dependees()
    {
        QTemporaryDir target;
        QVERIFY(writeRegistry(target.path(), { "A", "X|A, A:1.0", "Y|A:2.0", "Z|B" }));
        auto core = makeCore(BinaryMarker::PackageManager,
                             { { QStringLiteral("TargetDir"), target.path() } });
        // B names A twice, the second time in the dash form; C asks for a version that A does not
        // have; E depends on D and so reaches A only indirectly.
        const auto byName = addComponents(core.get(),
            { "A", "B|A, A-1.0", "C|A:2.0", "D|A:<2.0||||c", "E|D" });
        Component *a = byName.value("A");
        // One entry comes back for each matching dependency, so B appears twice. C drops out on
        // its version, and E is absent because only direct dependencies count.
        QCOMPARE(names(core->dependees(a)), (QStringList { "B", "B", "D" }));
        QVERIFY(core->dependees(nullptr).isEmpty());
        // The installed packages follow the same rule: X matches twice, Y wants 2.0 and Z depends
        // on B.
        QCOMPARE(core->localDependenciesToComponent(a), (QStringList { "X", "X" }));
        // D is selected and not installed: a requested component depends on A.
        QVERIFY(core->isDependencyForRequestedComponent(a));
        // E does depend on D, but E is not selected, so nothing requested needs D.
        QVERIFY(!core->isDependencyForRequestedComponent(byName.value("D")));
    }

    void markedForInstallation()
    {
        auto core = makeCore(BinaryMarker::PackageManager);
        addComponents(core.get(), { "new||||1.0|c", "kept|||1.0||c", "dropped|||1.0", "idle" });
        QCOMPARE(names(core->componentsMarkedForInstallation()), (QStringList { "new", "kept" }));

        auto updater = makeCore(BinaryMarker::Updater);
        // In an updater, being selected is not enough: both lines carry c, but only a, which also
        // has the u flag, is marked.
        addComponents(updater.get(), { "a|||1.0|1.0|uc", "b|||1.0|1.0|c" });
        QCOMPARE(names(updater->componentsMarkedForInstallation()), QStringList { "a" });
    }

    void selectUnknownComponent()
    {
        auto core = makeCore();
        const auto byName = addComponents(core.get(), { "A" });
        // The expected message has to be registered before the call that logs it; the test also
        // fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, "Unable to set selection for: \"missing\". Component not found.");
        core->selectComponent(QStringLiteral("missing"));
        QCOMPARE(byName.value("A")->checkState(), Qt::Unchecked);
    }

    void nameCacheIsDroppedOnAppend()
    {
        auto core = makeCore();
        addComponents(core.get(), { "A" });
        QVERIFY(core->componentByName(QStringLiteral("A")));
        // Asking for B before it exists makes sure the index has been built without it. If
        // appending kept that index, the last lookup would still miss B.
        QVERIFY(!core->componentByName(QStringLiteral("B")));
        addComponents(core.get(), { "B" });
        QVERIFY(core->componentByName(QStringLiteral("B")));
    }
};

QTEST_MAIN(tst_ComponentLookup)

#include "tst_componentlookup.moc"
