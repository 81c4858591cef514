/*
 * Drives ClaimedPathTree and PlacementClaims with small text steps, each a verb, its arguments
 * and, for a question, the expected answer as the last word. The data functions pair every list of
 * steps with four hashes, three of which make names collide, so the answers must not depend on the
 * hash. tree() and removals() split each step at its spaces and pass it to treeStep() or
 * claimsStep(), which return an empty string on success. Steps of a row share one tree or one set
 * of claims, so their order matters; each row starts with a new one.
 */
#include "claimedpathtree.h"
#include "placementclaims.h"

#include <QtCore/QHashFunctions>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

using namespace Tavlo;

// Qt Test stores column values in a QVariant, so the function pointer type has to be known to the
// meta-type system before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(ClaimedPathTree::NameHash)

namespace {

// Hashes under which names collide: all of them, those of one length, and
// one name in every folder. A tree that took a matching hash for a matching
// name would find paths that nobody claimed.
size_t oneChain(quint32, const char *, qsizetype, size_t)
{
    // Every name gets the same value, so a lookup finds the right entry only by comparing the
    // folder and the name itself.
    return 0;
}

size_t byLength(quint32, const char *, qsizetype size, size_t)
{
    // Names of equal length collide, such as 255 times "a" and 254 times "a" followed by "b" in
    // longNameSteps().
    return size_t(size);
}

size_t withoutFolder(quint32, const char *name, qsizetype size, size_t seed)
{
    // Leaves out the first argument, so x in /a and x in /b get the same value and only the folder
    // tells them apart.
    return qHashBits(name, size_t(size), seed);
}

QString deepPath(int levels, const QString &last = QString())
{
    // deepPath(2, "f") gives /level/level/f, and deepPath(2) gives /level/level. As every folder
    // has the same name, only its place in the path distinguishes one level from another.
    QString path;
    for (int level = 0; level < levels; ++level)
        path += QStringLiteral("/level");
    return last.isEmpty() ? path : path + QLatin1Char('/') + last;
}

} // namespace

// The tree of the paths an installation run claimed, one owner (a number,
// or a component for the placement claims) to a path: driven by steps of
// claims and questions under the seeded hash and under hashes that make the
// names collide, with names that share a prefix, long names (their length
// kept in one byte or in five, one past the block of names) and deep paths.
class tst_ClaimedPathTree : public QObject
{
    Q_OBJECT

    // Each row of rows once for every hash.
    static void addRowsForEveryHash(const QList<QPair<QString, QStringList>> &rows)
    {
        QTest::addColumn<ClaimedPathTree::NameHash>("hash");
        QTest::addColumn<QStringList>("steps");
        // The ten rows of tree_data() become 40 and the seven of removals_data() become 28. The
        // hash is part of the row's name, so a failure tells under which one it happened.
        const QPair<const char *, ClaimedPathTree::NameHash> hashes[] = {
            { "seeded", ClaimedPathTree::seededNameHash },
            { "one chain", oneChain },
            { "by length", byLength },
            { "without folder", withoutFolder },
        };
        for (const auto &row : rows) {
            for (const auto &hash : hashes) {
                QTest::addRow("%s, %s hash", qPrintable(row.first), hash.first) << hash.second << row.second;
            }
        }
    }

    // The steps of rows that hold long and deep paths.
    static QStringList longNameSteps()
    {
        // Lengths on both sides of 255, the largest value that one byte holds. other255 has the
        // length of n255 and differs in its last letter alone, so comparing lengths or beginnings
        // is not enough.
        const QString n254(254, QLatin1Char('a')), n255(255, QLatin1Char('a')), n256(256, QLatin1Char('a'));
        const QString other255 = QString(254, QLatin1Char('a')) + QLatin1Char('b');
        // Longer than a block of names.
        const QString huge(70000, QLatin1Char('h'));
        // As long as huge and different only in the last of its 70000 letters, so the comparison
        // must reach the end of the name.
        const QString otherHuge = QString(69999, QLatin1Char('h')) + QLatin1Char('i');
        // The walk expects the length of the path up to each node: 2 for /l, 3 + 70000 = 70003
        // after huge, 70003 + 1 + 255 = 70259 after n255, and 70261 after /x. The names of 253 and
        // 257 letters were never claimed and must give none.
        return {
            QStringLiteral("claim /l/%1 1").arg(n254),
            QStringLiteral("claim /l/%1 2").arg(n255),
            QStringLiteral("claim /l/%1 3").arg(n256),
            QStringLiteral("claim /l/%1 4").arg(huge),
            QStringLiteral("claim /l/%1/%2/x 5").arg(huge, n255),
            QStringLiteral("owner /l/%1 1").arg(n254),
            QStringLiteral("owner /l/%1 2").arg(n255),
            QStringLiteral("owner /l/%1 3").arg(n256),
            QStringLiteral("owner /l/%1 4").arg(huge),
            QStringLiteral("owner /l/%1/%2/x 5").arg(huge, n255),
            QStringLiteral("owner /l/%1 none").arg(QString(253, QLatin1Char('a'))),
            QStringLiteral("owner /l/%1 none").arg(QString(257, QLatin1Char('a'))),
            QStringLiteral("owner /l/%1 none").arg(other255),
            QStringLiteral("owner /l/%1 none").arg(otherHuge),
            QStringLiteral("owner /l/%1/%2 none").arg(huge, other255),
            QStringLiteral("walk /l/%1/%2/x 2,%3,%4,%5").arg(huge, n255).arg(3 + huge.size())
                .arg(4 + huge.size() + n255.size()).arg(6 + huge.size() + n255.size()),
            QStringLiteral("below /l 1 2"),
            QStringLiteral("below /l/%1 4 5").arg(huge),
        };
    }

    static QStringList deepSteps()
    {
        // Two files in the same folder 2000 levels down. Folders on the way exist without an owner
        // and answer 0, while a level too many, a level too few or a shortened name answers none.
        // A question from the top level must still find the owner at the bottom.
        const QString deep = deepPath(2000, QStringLiteral("file"));
        return {
            QStringLiteral("claim %1 1").arg(deep),
            QStringLiteral("claim %1 2").arg(deepPath(2000, QStringLiteral("other"))),
            QStringLiteral("owner %1 1").arg(deep),
            QStringLiteral("owner %1 2").arg(deepPath(2000, QStringLiteral("other"))),
            QStringLiteral("owner %1 0").arg(deepPath(1000)),
            QStringLiteral("owner %1 none").arg(deepPath(2001)),
            QStringLiteral("owner %1 none").arg(deepPath(1999, QStringLiteral("file"))),
            QStringLiteral("owner %1 none").arg(deepPath(2000, QStringLiteral("fil"))),
            QStringLiteral("owner %1/level none").arg(deep),
            QStringLiteral("below %1 1 2").arg(deepPath(1)),
            QStringLiteral("below %1 2 1").arg(deepPath(2000)),
            QStringLiteral("below %1 2 0").arg(deep),
            QStringLiteral("walk %1/level/level/x 6,12,18").arg(deepPath(1)),
        };
    }

    // Names in one folder past the first table's size.
    static QStringList manySteps()
    {
        QStringList steps;
        // Owners run from 1 to 7, since 0 is the answer for a path without an owner: n0 gets 1, n6
        // gets 7 and n7 gets 1 again. All claims come before the first question, so early names
        // are looked up after the table has grown.
        for (int i = 0; i < 2000; ++i)
            steps << QStringLiteral("claim /many/n%1 %2").arg(i).arg(i % 7 + 1);
        for (int i = 0; i < 2000; ++i)
            steps << QStringLiteral("owner /many/n%1 %2").arg(i).arg(i % 7 + 1);
        // Names that were never claimed but resemble claimed ones: the next number, the bare
        // prefix and the characters swapped. Of the owners other than 1, the expected answer is 2,
        // who claimed n1 first.
        steps << QStringLiteral("owner /many/n2000 none") << QStringLiteral("owner /many/n none")
              << QStringLiteral("owner /many/0n none") << QStringLiteral("below /many 1 2");
        return steps;
    }

    // Runs one step on tree; a text that says what went wrong, or none.
    static QString treeStep(ClaimedPathTree &tree, const QStringList &words)
    {
        const QString &verb = words.at(0);
        // Handled before the path is read, because "clear" is a single word and words.at(1) would
        // be out of range.
        if (verb == QLatin1String("clear")) {
            tree.clear();
            return QString();
        }
        const QByteArray path = words.at(1).toUtf8();
        // Claims report nothing here, even when the path already has an owner; what they did is
        // seen through the questions that follow.
        if (verb == QLatin1String("claim") || verb == QLatin1String("link")) {
            tree.claim(path, words.at(2).toUInt(), verb == QLatin1String("link"));
            return QString();
        }
        QString actual;
        const quint32 node = tree.find(path);
        // Comes before the test for NoNode, because a walk may be asked for a path that is not in
        // the tree and still visits the part that is.
        if (verb == QLatin1String("walk")) {
            QStringList lengths;
            // The callback gets the length of the path up to each node found, and returning true
            // continues the walk. Repeated slashes count: //w//ab gives 3 and 7. "-" stands for a
            // walk that met no node.
            tree.walk(path, [&lengths](quint32, qsizetype length) {
                lengths << QString::number(length);
                return true;
            });
            actual = lengths.isEmpty() ? QStringLiteral("-") : lengths.join(QLatin1Char(','));
        } else if (node == ClaimedPathTree::NoNode) {
            actual = QStringLiteral("none");
        } else if (verb == QLatin1String("owner")) {
            actual = QString::number(tree.owner(node));
        } else if (verb == QLatin1String("islink")) {
            actual = tree.isLink(node) ? QStringLiteral("yes") : QStringLiteral("no");
        } else if (verb == QLatin1String("below")) {
            // Asks for an owner other than the given one strictly below the node, with 0 for
            // nobody. After claims of /f/a by 1 and /f/b by 2, "below /f 1 2" expects 2, and
            // "below /f/a 1 0" expects 0.
            actual = QString::number(tree.otherOwnerBelow(node, words.at(2).toUInt()));
        } else {
            return QStringLiteral("unknown step");
        }
        return actual == words.last() ? QString() : QStringLiteral("gave ") + actual;
    }

    // Runs one step on claims, opening and closing its runs; a text that
    // says what went wrong, or none.
    static QString claimsStep(PlacementClaims &claims, std::vector<std::unique_ptr<PlacementClaims::Run>> &runs,
                              const QStringList &words)
    {
        const QString &verb = words.at(0);
        // Destroying the newest run closes it. A row must not close more runs than are open, as
        // pop_back() on an empty vector is undefined; removals() opens the first one.
        if (verb == QLatin1String("close")) {
            runs.pop_back();
            return QString();
        }
        if (verb == QLatin1String("open")) {
            runs.push_back(std::make_unique<PlacementClaims::Run>(&claims));
            return QString();
        }
        const QString path = words.at(1);
        const QString owner = words.at(2);
        QString actual;
        if (verb == QLatin1String("claim")) {
            // Words other than "link" and "folder" count as an entry.
            const QString &kind = words.at(3);
            QString link;
            const QString refusal = claims.claim(path, owner,
                kind == QLatin1String("link") ? PlacementClaims::Kind::Link
                    : kind == QLatin1String("folder") ? PlacementClaims::Kind::Folder
                                                       : PlacementClaims::Kind::Entry,
                QStringList(), &link);
            // A refusal gives the other owner and the link in the way, joined by "@": x.a claiming
            // /t/l/in under the link of x.b gives x.b@/t/l. An accepted claim gives "-".
            actual = refusal.isEmpty() ? QStringLiteral("-") : refusal + QLatin1Char('@') + link;
        } else if (verb == QLatin1String("remove")) {
            bool cleared = false;
            const QString other = claims.clearUnlessClaimed(path, owner, [&cleared] { cleared = true; });
            // Exactly one of two things may happen: the callback ran and no owner is returned, or
            // an owner is returned and the callback did not run. Anything else is a failure,
            // whatever the step expected.
            if (cleared != other.isEmpty())
                return QStringLiteral("cleared and refused");
            actual = cleared ? QStringLiteral("cleared") : other;
        } else {
            return QStringLiteral("unknown step");
        }
        return actual == words.last() ? QString() : QStringLiteral("gave ") + actual;
    }

private Q_SLOTS:
    void tree_data()
    {
        // In these rows 0 means that the path exists only as a folder on the way to a claimed one,
        // and "none" that the tree has no such path. The root is there even after "clear", so
        // "owner / 0" holds in an emptied tree. A second claim changes neither the owner nor
        // whether the path is a link, unless the same owner makes it a link.
        addRowsForEveryHash({
            { QStringLiteral("names of one folder"),
              { "claim /opt/a 1", "claim /opt/b 2", "claim /opt/ab 3", "owner /opt/a 1", "owner /opt/b 2",
                "owner /opt/ab 3", "owner /opt/ba none", "owner /opt/c none", "owner /opt/abc none",
                "owner /opt/a/b none", "owner /opt 0", "owner / 0", "owner /opt/a/ 1", "owner /pt none" } },
            { QStringLiteral("one name in several folders"),
              { "claim /a/x 1", "claim /b/x 2", "claim /a/x/x 3", "owner /a/x 1", "owner /b/x 2",
                "owner /a/x/x 3", "owner /b/x/x none", "owner /c/x none", "owner /x none",
                "owner /a/a none" } },
            { QStringLiteral("the first owner keeps a path"),
              { "claim /p/q 1", "claim /p/q 2", "claim /p 2", "owner /p/q 1", "owner /p 2", "below / 1 2",
                "below / 2 1", "below /p 1 0", "below /p 2 1", "below /p/q 1 0" } },
            { QStringLiteral("owners below a folder"),
              { "claim /f/a 1", "claim /f/b 2", "claim /f/c/d 3", "below /f 1 2", "below /f 2 1",
                "below /f 3 1", "below /f/c 3 0", "below /f/c 1 3", "below /f/a 1 0" } },
            { QStringLiteral("links"),
              { "link /k/l 1", "claim /k/m 1", "claim /k/n 1", "link /k/m 2", "link /k/n 1", "claim /k/l 1",
                "islink /k/l yes", "islink /k/m no", "islink /k/n yes", "islink /k no", "owner /k/m 1",
                "islink /k/x none" } },
            { QStringLiteral("a walk along a path"),
              { "claim /w/ab/c 1", "walk /w/ab/c 2,5,7", "walk /w/ab/x/c 2,5", "walk /w/a/c 2", "walk /x -",
                "walk //w//ab 3,7", "walk /w/abc 2" } },
            { QStringLiteral("emptied"),
              { "claim /e/a 1", "link /e/b 2", "clear", "owner /e/a none", "owner /e none", "owner / 0",
                "below / 3 0", "claim /e/b 3", "owner /e/b 3", "islink /e/b no", "owner /e/a none",
                "below / 1 3" } },
            { QStringLiteral("long names"), longNameSteps() },
            { QStringLiteral("a deep path"), deepSteps() },
            { QStringLiteral("many names"), manySteps() },
        });
    }

    void tree()
    {
        QFETCH(ClaimedPathTree::NameHash, hash);
        QFETCH(QStringList, steps);
        ClaimedPathTree tree(hash);
        for (const QString &step : steps) {
            // The split needs exactly one space between words and none inside a path.
            const QString failure = treeStep(tree, step.split(QLatin1Char(' ')));
            // A step can hold names of 70000 letters, so only its first 300 characters go into the
            // message.
            QVERIFY2(failure.isEmpty(), qPrintable(step.left(300) + QStringLiteral(": ") + failure));
        }
    }

    // A removal of a path is refused while another owner claimed it or a
    // path below it; a claim through another owner's link is refused with
    // the link. Closing the last run forgets every claim.
    void removals_data()
    {
        // The two names have the same length and differ in the last letter, so under the hash by
        // length a removal of one must not be refused for a claim on the other.
        const QString name(300, QLatin1Char('n'));
        const QString otherName = QString(299, QLatin1Char('n')) + QLatin1Char('m');
        // For a removal the last word is "cleared" or the owner who stands against it. With
        // several others below the folder the first to claim is expected: in /t/f, x.a meets x.b,
        // while x.b, x.c and x.d all meet x.a. In the row of the last run, closing the inner run
        // keeps the claim of x.a; closing the outer one forgets it, and x.b may clear the path.
        addRowsForEveryHash({
            { QStringLiteral("another's file"),
              { "claim /t/a x.a entry -", "remove /t/a x.b x.a", "remove /t/a x.a cleared",
                "remove /t/b x.b cleared", "remove /t/ab x.b cleared", "remove /t/a/b x.b cleared" } },
            { QStringLiteral("a folder holding another's file"),
              { "claim /t/d/f x.a entry -", "remove /t/d x.b x.a", "remove /t x.b x.a", "remove / x.b x.a",
                "remove /t/d x.a cleared", "remove /t/e x.b cleared", "remove /t/d/g x.b cleared",
                "remove /u/d x.b cleared" } },
            { QStringLiteral("three owners in a folder"),
              { "claim /t/f/1 x.a entry -", "claim /t/f/2 x.b entry -", "claim /t/f/3 x.c entry -",
                "remove /t/f x.a x.b", "remove /t/f x.b x.a", "remove /t/f x.c x.a", "remove /t/f x.d x.a",
                "remove /t/f/1 x.a cleared" } },
            { QStringLiteral("through a link"),
              { "claim /t/l x.b link -", "claim /t/l/in x.a entry x.b@/t/l", "claim /t/l x.a folder x.b@/t/l",
                "claim /t/l x.b folder -", "claim /t/l/in x.b entry -", "claim /t/lx x.a entry -",
                "claim /t/m x.a entry -", "remove /t/l x.a x.b", "remove /t x.c x.b" } },
            { QStringLiteral("long names"),
              { QStringLiteral("claim /t/%1/x x.a entry -").arg(name),
                QStringLiteral("remove /t/%1 x.b cleared").arg(otherName),
                QStringLiteral("remove /t/%1 x.b x.a").arg(name),
                QStringLiteral("claim /t/%1 x.b link -").arg(otherName),
                QStringLiteral("claim /t/%1/y x.a entry x.b@/t/%1").arg(otherName),
                QStringLiteral("claim /t/%1/y x.a entry -").arg(name) } },
            { QStringLiteral("a deep path"),
              { QStringLiteral("claim %1 x.a entry -").arg(deepPath(1500, QStringLiteral("f"))),
                QStringLiteral("remove %1 x.b x.a").arg(deepPath(700)),
                QStringLiteral("remove %1 x.b cleared").arg(deepPath(1500, QStringLiteral("g"))),
                QStringLiteral("remove %1 x.b cleared").arg(deepPath(1501)),
                QStringLiteral("claim %1 x.c link -").arg(deepPath(1500)),
                QStringLiteral("claim %1 x.d entry -").arg(deepPath(1499, QStringLiteral("f"))),
                QStringLiteral("remove %1 x.c x.a").arg(deepPath(1500)) } },
            { QStringLiteral("the last run closed"),
              { "claim /t/a x.a entry -", "open", "close", "remove /t/a x.b x.a", "close",
                "remove /t/a x.b cleared", "open", "remove /t/a x.b cleared", "claim /t/a x.b entry -",
                "remove /t/a x.a x.b" } },
        });
    }

    void removals()
    {
        QFETCH(ClaimedPathTree::NameHash, hash);
        QFETCH(QStringList, steps);
        PlacementClaims claims(hash);
        // Declared after claims, so any runs still open are destroyed first, while the claims they
        // point to exist.
        std::vector<std::unique_ptr<PlacementClaims::Run>> runs;
        // Every row begins with one open run, so a "close" without an "open" before it closes the
        // last run.
        runs.push_back(std::make_unique<PlacementClaims::Run>(&claims));
        for (const QString &step : steps) {
            const QString failure = claimsStep(claims, runs, step.split(QLatin1Char(' ')));
            QVERIFY2(failure.isEmpty(), qPrintable(step.left(300) + QStringLiteral(": ") + failure));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ClaimedPathTree)

#include "tst_claimedpathtree.moc"
