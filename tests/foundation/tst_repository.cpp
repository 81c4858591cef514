/*
 * Pins down the value semantics of Repository: construction, equality and hashing, and its
 * QDataStream form, both directly and inside a QVariant. Most tests start from fullRepository(),
 * which gives nearly every field a distinctive value, and use streamed() to get the bytes.
 * Equality ignores the category name and the compressed flag, so the stream tests compare such
 * fields separately. The meta type is registered once in initTestCase(), before the tests that
 * stream a variant or look the type up by name.
 */
#include "repository.h"

#include <QtTest/QtTest>

using Tavlo::Repository;

namespace {

Repository fullRepository()
{
    // The space, the umlaut, the query and the fragment make the URL sensitive to encoding
    // mistakes. The two flags are default and compressed, in this order.
    Repository repository(QUrl(QStringLiteral("https://example.test/repo path/ä?x=1#frag")), true, true);
    repository.setUsername(QStringLiteral("user ü"));
    repository.setPassword(QStringLiteral("p@ss:word"));
    repository.setDisplayName(QStringLiteral("Main repository"));
    repository.setCategoryName(QStringLiteral("Extras"));
    // The length is given because the data begins with a NUL byte, where a plain C string would
    // end: three binary bytes plus "sha" make 6.
    repository.setXmlChecksum(QByteArray("\x00\xff\x10sha", 6));
    repository.setPostLoadComponentScript(true);
    return repository;
}

QByteArray streamed(const Repository &repository)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << repository;
    return bytes;
}

} // namespace

class tst_Repository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Repository::registerMetaType();
    }

    void construction()
    {
        // A default-constructed repository is disabled, whereas one built from a URL starts out
        // enabled.
        const Repository empty;
        QVERIFY(!empty.isEnabled());
        QVERIFY(!empty.isDefault());
        QVERIFY(!empty.isCompressed());
        QVERIFY(!empty.isValid());
        QVERIFY(!empty.postLoadComponentScript());

        const Repository given(QUrl(QStringLiteral("http://127.0.0.1/repo")), false, false);
        QVERIFY(given.isEnabled());
        QVERIFY(!given.isDefault());
        QVERIFY(given.isValid());
        QVERIFY(given.username().isEmpty());
        QVERIFY(given.xmlChecksum().isEmpty());

        const Repository compressed(QUrl(QStringLiteral("file:///tmp/repo.7z")), true, true);
        QVERIFY(compressed.isDefault());
        QVERIFY(compressed.isCompressed());
    }

    void displayNameFallsBackToUrl()
    {
        Repository repository(QUrl(QStringLiteral("http://example.test/a%20b")), false, false);
        // The fallback is the readable form of the URL, with %20 shown as a space.
        QCOMPARE(repository.displayname(), QStringLiteral("http://example.test/a b"));
        repository.setDisplayName(QStringLiteral("Named"));
        QCOMPARE(repository.displayname(), QStringLiteral("Named"));
    }

    void equality_data()
    {
        QTest::addColumn<Repository>("other");
        QTest::addColumn<bool>("equal");

        const Repository base = fullRepository();
        QTest::newRow("same") << base << true;
        {
            Repository r = base;
            r.setCategoryName(QStringLiteral("Other"));
            QTest::newRow("category name ignored") << r << true;
        }
        {
            // The compressed flag is passed to the constructor, so this row builds a new object
            // and copies the other fields one by one instead of changing a copy of base.
            Repository r(base.url(), base.isDefault(), false);
            r.setUsername(base.username());
            r.setPassword(base.password());
            r.setDisplayName(QStringLiteral("Main repository"));
            r.setCategoryName(base.categoryname());
            r.setXmlChecksum(base.xmlChecksum());
            r.setPostLoadComponentScript(true);
            QTest::newRow("compressed flag ignored") << r << true;
        }
        {
            Repository r = base;
            r.setUrl(QUrl(QStringLiteral("https://example.test/other")));
            QTest::newRow("url") << r << false;
        }
        {
            Repository r = base;
            r.setEnabled(false);
            QTest::newRow("enabled") << r << false;
        }
        {
            Repository r = base;
            r.setPassword(QStringLiteral("other"));
            QTest::newRow("password") << r << false;
        }
        {
            Repository r = base;
            r.setDisplayName(QString());
            QTest::newRow("stored display name") << r << false;
        }
        {
            Repository r = base;
            r.setXmlChecksum("other");
            QTest::newRow("checksum") << r << false;
        }
        {
            Repository r = base;
            r.setPostLoadComponentScript(false);
            QTest::newRow("post load") << r << false;
        }
        {
            // The category name is not copied, as it has no part in equality; the default flag is
            // then the one difference that counts.
            Repository r(base.url(), false, true);
            r.setUsername(base.username());
            r.setPassword(base.password());
            r.setDisplayName(base.displayname());
            r.setXmlChecksum(base.xmlChecksum());
            r.setPostLoadComponentScript(true);
            QTest::newRow("default flag") << r << false;
        }
    }

    void equality()
    {
        QFETCH(Repository, other);
        QFETCH(bool, equal);
        const Repository base = fullRepository();
        QCOMPARE(base == other, equal);
        QCOMPARE(base != other, !equal);
        // The hash depends on the URL and the seed alone. Fields that take part in equality may
        // differ without changing it, which is allowed because equal objects still hash alike.
        QCOMPARE(qHash(base, 7), qHash(base.url(), 7));

        // Equal repositories are one set element; others with the same URL
        // share the hash but stay apart.
        const QSet<Repository> set { base, other };
        QCOMPARE(set.size(), equal ? 1 : 2);
        // Skipped for the url row, where nothing is promised about the two hashes.
        if (base.url() == other.url())
            QCOMPARE(qHash(base, 3), qHash(other, 3));
    }

    void streamRoundTrip()
    {
        const Repository written = fullRepository();
        const QByteArray bytes = streamed(written);

        QDataStream in(bytes);
        Repository read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Reading must use up exactly what was written, or the next item in a longer stream would
        // be read from the wrong place.
        QVERIFY(in.atEnd());
        QVERIFY(read == written);
        QCOMPARE(read.url(), written.url());
        QCOMPARE(read.categoryname(), written.categoryname());
        QCOMPARE(read.xmlChecksum(), written.xmlChecksum());
        QCOMPARE(read.username(), written.username());
        QVERIFY(read.isDefault());
        // The source was compressed, but the flag is not streamed, so the target keeps its own
        // false. The comparison above still succeeds because equality ignores it.
        QVERIFY(!read.isCompressed());
    }

    void streamForm()
    {
        // Nine items, every text Base64 of UTF-8; settings files of earlier
        // runs depend on it.
        Repository repository(QUrl(QStringLiteral("http://h.test/a b")), false, false);
        repository.setUsername(QStringLiteral("ü"));
        QDataStream in(streamed(repository));

        QByteArray url, user, password, display, category, checksum;
        // Each flag starts as the opposite of what is expected, so a read that does nothing cannot
        // pass.
        bool isDefault = true, enabled = false, postLoad = true;
        in >> url >> isDefault >> enabled >> user >> password >> display >> category >> checksum
           >> postLoad;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        // The URL is percent-encoded first and Base64-encoded second, so the space is stored as
        // %20.
        QCOMPARE(url, QByteArray("http://h.test/a%20b").toBase64());
        QVERIFY(!isDefault);
        QVERIFY(enabled);
        QCOMPARE(user, QByteArray("\xc3\xbc").toBase64());
        // The stored name is written, not the URL that displayname() would fall back to.
        QVERIFY(display.isEmpty());
        QVERIFY(!postLoad);
    }

    void emptyDisplayNameStaysEmpty()
    {
        const Repository written(QUrl(QStringLiteral("http://h.test/r")), false, false);
        QDataStream in(streamed(written));
        Repository read;
        in >> read;
        // Had the fallback been streamed as a name, the two stored names would differ and this
        // would fail.
        QVERIFY(read == written);
        QCOMPARE(read.displayname(), QStringLiteral("http://h.test/r"));
    }

    void readingKeepsCompressedFlag()
    {
        QDataStream in(streamed(fullRepository()));
        // Built as compressed, the opposite of a fresh object, to show that reading leaves the
        // flag alone instead of resetting it.
        Repository target(QUrl(), false, true);
        in >> target;
        QVERIFY(target.isCompressed());
    }

    void variantThroughStream()
    {
        const QVariant written = QVariant::fromValue(fullRepository());
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << written;
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        // A variant of a custom type carries its type name in the stream, so renaming the class or
        // its namespace would make variants already written unreadable.
        QVERIFY(bytes.contains("Tavlo::Repository"));
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read.value<Repository>() == fullRepository());
        // The unqualified name must resolve to the same type.
        QCOMPARE(QMetaType::fromName("Repository"), QMetaType::fromType<Repository>());
    }

    void truncatedStream()
    {
        const QByteArray bytes = streamed(fullRepository());
        // Half the bytes end before the last item, and the operator has to leave the error in the
        // stream's status for the caller.
        QDataStream in(bytes.left(bytes.size() / 2));
        Repository read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    }
};

QTEST_GUILESS_MAIN(tst_Repository)
#include "tst_repository.moc"
