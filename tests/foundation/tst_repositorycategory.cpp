/*
 * Checks RepositoryCategory, a named set of repositories, and PackageSource, a URL with a
 * priority. A category is identified by its display name alone, so the tests compare its
 * repositories separately after each round trip. The stream carries the name and the repositories
 * but neither the tooltip nor the enabled state, and a failed read must leave the target as it
 * was.
 */
#include "packagesource.h"
#include "repositorycategory.h"

#include <QtTest/QtTest>

using Tavlo::PackageSource;
using Tavlo::Repository;
using Tavlo::RepositoryCategory;

// Lets PackageSource be used as a test data column; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(PackageSource)

namespace {

Repository repository(const char *url)
{
    return Repository(QUrl(QString::fromLatin1(url)), true, false);
}

RepositoryCategory category(const QString &name)
{
    RepositoryCategory c;
    c.setDisplayName(name);
    return c;
}

} // namespace

class tst_RepositoryCategory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const RepositoryCategory c;
        QVERIFY(c.displayname().isEmpty());
        QVERIFY(c.tooltip().isEmpty());
        QVERIFY(!c.isEnabled());
        QVERIFY(c.repositories().isEmpty());
        // No test in this file registers the type, so the short name has to be known without such
        // a call.
        QVERIFY(QMetaType::fromName("RepositoryCategory").isValid());
    }

    void identityIsTheDisplayName()
    {
        RepositoryCategory a = category(QStringLiteral("Tools"));
        a.setTooltip(QStringLiteral("one"));
        a.addRepository(repository("http://h.test/a"));
        RepositoryCategory b = category(QStringLiteral("Tools"));
        b.setEnabled(true);
        // The two differ in tooltip, repositories and enabled state and are still equal, so a set
        // keeps just one of them.
        QVERIFY(a == b);
        QCOMPARE(qHash(a, 5), qHash(b, 5));
        QCOMPARE((QSet<RepositoryCategory> { a, b }).size(), 1);

        // The name is compared with case, so "tools" is another category.
        const RepositoryCategory lower = category(QStringLiteral("tools"));
        QVERIFY(a != lower);
        QCOMPARE((QSet<RepositoryCategory> { a, lower }).size(), 2);
    }

    void setRepositories_data()
    {
        QTest::addColumn<QSet<Repository>>("given");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QSet<Repository>>("expected");

        const Repository a = repository("http://h.test/a");
        const Repository b = repository("http://h.test/b");
        // The category already holds a when the set is applied. Adding a and b gives two entries,
        // not three, and with replace the old a is dropped first.
        QTest::newRow("add") << QSet<Repository> { a, b } << false << QSet<Repository> { a, b };
        QTest::newRow("replace") << QSet<Repository> { b } << true << QSet<Repository> { b };
        // Replacing with an empty set clears the category.
        QTest::newRow("replace with none") << QSet<Repository>() << true << QSet<Repository>();
    }

    void setRepositories()
    {
        QFETCH(QSet<Repository>, given);
        QFETCH(bool, replace);
        QFETCH(QSet<Repository>, expected);

        RepositoryCategory c;
        c.addRepository(repository("http://h.test/a"));
        // The second argument chooses between replacing the present repositories and adding to
        // them.
        c.setRepositories(given, replace);
        QCOMPARE(c.repositories(), expected);
    }

    void addingTwiceReadsOnce()
    {
        RepositoryCategory c;
        c.addRepository(repository("http://h.test/a"));
        c.addRepository(repository("http://h.test/a"));
        QCOMPARE(c.repositories().size(), 1);
    }

    void streamForm()
    {
        RepositoryCategory written = category(QStringLiteral("Zubehör"));
        written.setTooltip(QStringLiteral("not streamed"));
        written.setEnabled(true);
        written.addRepository(repository("http://h.test/a"));
        written.addRepository(repository("http://h.test/b"));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << written;
        }
        {
            QDataStream in(bytes);
            QByteArray name;
            in >> name;
            // The name is stored as Base64 of its UTF-8 bytes, like the texts of a Repository.
            QCOMPARE(name, QStringLiteral("Zubehör").toUtf8().toBase64());
            // Has to be a multi hash: both repositories are stored under the one key
            // "Repositories", and a plain hash would keep a single value for it.
            QMultiHash<QString, QVariant> values;
            in >> values;
            QCOMPARE(in.status(), QDataStream::Ok);
            QVERIFY(in.atEnd());
            QCOMPARE(values.count(QStringLiteral("Repositories")), 2);
        }

        QDataStream in(bytes);
        RepositoryCategory read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read == written);
        // Needed besides the comparison above, which looks at the name only and would pass with no
        // repositories at all.
        QCOMPARE(read.repositories(), written.repositories());
        QVERIFY(read.tooltip().isEmpty());
        // The written category was enabled; the reader keeps its default of false.
        QVERIFY(!read.isEnabled());
    }

    void variantThroughStream()
    {
        RepositoryCategory written = category(QStringLiteral("Tools"));
        written.addRepository(repository("http://h.test/a"));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(written);
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // The type itself must survive, not just a value that converts to it.
        QCOMPARE(read.metaType(), QMetaType::fromType<RepositoryCategory>());
        QCOMPARE(read.value<RepositoryCategory>().repositories(), written.repositories());
    }

    void truncatedStreamLeavesCategory()
    {
        RepositoryCategory written = category(QStringLiteral("Tools"));
        written.addRepository(repository("http://h.test/a"));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;

        // Dropping three bytes leaves the name whole and cuts into the data after it, so the error
        // appears once the name has already been read.
        QDataStream in(bytes.left(bytes.size() - 3));
        RepositoryCategory read = category(QStringLiteral("Kept"));
        in >> read;
        QVERIFY(in.status() != QDataStream::Ok);
        // The name from the stream must not show up here: the target may be changed only after
        // everything was read without error.
        QCOMPARE(read.displayname(), QStringLiteral("Kept"));
        QVERIFY(read.repositories().isEmpty());
    }

    void packageSources_data()
    {
        QTest::addColumn<PackageSource>("other");
        QTest::addColumn<bool>("equal");
        const QUrl url(QStringLiteral("file:///tmp/repo"));
        QTest::newRow("other priority") << PackageSource(url, 2) << false;
        // The post-load flag plays no part in equality, while the priority does: the same URL with
        // priority 2 is a different source.
        QTest::newRow("other post-load flag") << PackageSource(url, 1, true) << true;
        QTest::newRow("other url") << PackageSource(QUrl(QStringLiteral("file:///tmp/x")), 1) << false;
    }

    void packageSources()
    {
        QFETCH(PackageSource, other);
        QFETCH(bool, equal);
        const PackageSource source(QUrl(QStringLiteral("file:///tmp/repo")), 1);
        QCOMPARE(source == other, equal);
        QCOMPARE((QSet<PackageSource> { source, other }).size(), equal ? 1 : 2);
        // The hash is the URL's hash XORed with the priority as size_t, so sources that differ
        // just in priority get different hashes.
        QCOMPARE(qHash(source, 9), qHash(source.url, 9) ^ size_t(1));
        // A priority of -1 converts to a size_t with all bits set, which inverts every bit of the
        // URL's hash.
        QCOMPARE(qHash(PackageSource(source.url, -1), 9), qHash(source.url, 9) ^ size_t(-1));

        const PackageSource empty;
        QVERIFY(empty.url.isEmpty());
        QCOMPARE(empty.priority, -1);
    }
};

QTEST_GUILESS_MAIN(tst_RepositoryCategory)
#include "tst_repositorycategory.moc"
