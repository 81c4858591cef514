/*
 * Checks Settings, both as a fresh value and as read from a small configuration file. The first
 * tests cover defaults and how texts become flags, lengths, paths and cache folders; the later
 * ones cover setters, copies, and the sets of default, user and temporary repositories with their
 * categories. settingsWith writes the file and reads it back, while repo and updates build the
 * arguments for the repository tests. The update tests hand in a multi-hash of "replace", "remove"
 * and "add" actions and compare both the returned status and the set that results.
 */
#include "settings.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <cmath>

using Tavlo::Repository;
using Tavlo::RepositoryCategory;
using Tavlo::Settings;

using Updates = QMultiHash<QString, QPair<Repository, Repository>>;

namespace {

// The password matters to the tests because it takes part in equality: two repositories with one
// URL and different passwords are two members of a set. The category name doesn't.
Repository repo(const QString &url, const QString &password = QString())
{
    Repository r(QUrl(url), false, false);
    r.setPassword(password);
    return r;
}

// Each entry is an action, the repository it is about and, for "replace", the one that takes its
// place; the other actions pass an empty Repository there. Entries are inserted in the order
// given, but a multi-hash yields the newest of one key first, so order within an action isn't
// kept.
Updates updates(std::initializer_list<std::tuple<const char *, Repository, Repository>> actions)
{
    Updates list;
    for (const auto &action : actions) {
        list.insert(QString::fromLatin1(std::get<0>(action)),
                    qMakePair(std::get<1>(action), std::get<2>(action)));
    }
    return list;
}

// A settings value with some keys stored as read from a file.
Settings settingsWith(const QString &dir, const QString &elements)
{
    // Every call overwrites the same file, so only the elements of the latest call are in it.
    const QString path = dir + QStringLiteral("/config.xml");
    QFile file(path);
    // A helper that returns a value can't use QVERIFY, so a failure ends the whole program here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The elements are pasted in as they are, so callers must pass well-formed markup.
    file.write("<Installer><Name>P</Name><Version>1</Version>" + elements.toUtf8()
               + "</Installer>");
    file.close();
    // The prefix is what relative paths in the file are resolved against: images/logo.png is read
    // as /tmp/cfg/images/logo.png.
    return Settings::fromFileAndPrefix(path, QStringLiteral("/tmp/cfg"), Settings::Strict);
}

} // namespace

// Each test builds its own Settings values, so tests share nothing but the folder for the
// configuration file.
class tst_Settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Repository::registerMetaType();
        // Without a valid folder the path is empty and settingsWith would write to /config.xml. A
        // failure here keeps the tests from running.
        QVERIFY(m_dir.isValid());
    }

    // These are the answers of the getters when nothing is stored. Several differ after a file was
    // read, even one without the element: unstable components are allowed here but not in
    // readerDefaultsWin, and the application icon is empty here but has a default in paths.
    void newSettings()
    {
        const Settings s;
        QVERIFY(s.applicationName().isEmpty());
        QVERIFY(s.targetDir().isEmpty());
        QVERIFY(s.maintenanceToolName().isEmpty());
        QVERIFY(s.controlScript().isEmpty());
        QVERIFY(!s.allowNonAsciiCharacters());
        QVERIFY(s.allowUnstableComponents());
        QVERIFY(s.wizardShowPageList());
        QVERIFY(s.persistentLocalCache());
        QVERIFY(s.allowSpaceInPath());
        QVERIFY(s.supportsModify());
        QVERIFY(!s.createLocalRepository());
        QCOMPARE(s.wizardDefaultWidth(), 800);
        QCOMPARE(s.wizardDefaultHeight(), 0);
        QCOMPARE(s.proxyType(), Settings::NoProxy);
        QCOMPARE(s.repositoryCategoryDisplayName(), QStringLiteral("Categories"));
        QVERIFY(s.installerApplicationIcon().isEmpty());
        QVERIFY(s.logo().isEmpty());
        QVERIFY(s.translations().isEmpty());
        QVERIFY(s.productImages().isEmpty());
        QCOMPARE(s.httpProxy(), QNetworkProxy());
        QVERIFY(!s.hasReplacementRepos());
        QVERIFY(s.repositories().isEmpty());
        // The defaults above come from the getters and aren't stored as values, and a generic
        // lookup gives back the fallback passed to it.
        QVERIFY(!s.containsValue(QStringLiteral("Name")));
        QCOMPARE(s.value(QStringLiteral("Nope"), 5).toInt(), 5);
    }

    // Only an empty text, 0 and "false" in either case mean false, as when QVariant turns a string
    // into a bool. Any other word is true, hence the row where "no" switches the flag on.
    void flags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no") << "no" << true;
        QTest::newRow("true") << "true" << true;
    }

    void flags()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        const Settings s = settingsWith(m_dir.path(),
            QStringLiteral("<SupportsModify>%1</SupportsModify>").arg(text));
        QCOMPARE(s.supportsModify(), expected);
    }

    // Reading a file sets defaults of its own for elements that are absent, and these take
    // precedence over those of the getters: unstable components go from true in a fresh value to
    // false here.
    void readerDefaultsWin()
    {
        const Settings s = settingsWith(m_dir.path(), QString());
        QVERIFY(!s.allowUnstableComponents());
        QVERIFY(s.repositorySettingsPageVisible());
        QVERIFY(!s.dependsOnLocalInstallerBinary());
    }

    // Lengths are whole pixels, with or without "px", or multiples of the font height in "em".
    // Unit case and outer blanks don't matter. What can't be read or doesn't fit an int gives 0,
    // so 12.5px is 0 and not 12. An expected value of -1 is a marker telling lengths() to work out
    // the number from the "ems" column; no row expects a real -1.
    void lengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ems");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "800" << 0.0 << 800;
        QTest::newRow("px") << "800px" << 0.0 << 800;
        QTest::newRow("PX with spaces") << "  800PX " << 0.0 << 800;
        QTest::newRow("negative") << "-20px" << 0.0 << -20;
        QTest::newRow("fraction px") << "12.5px" << 0.0 << 0;
        QTest::newRow("text") << "abc" << 0.0 << 0;
        QTest::newRow("out of range") << "99999999999" << 0.0 << 0;
        QTest::newRow("em") << "1.5em" << 1.5 << -1;
        QTest::newRow("EM") << "2EM" << 2.0 << -1;
        QTest::newRow("negative em") << "-1.5em" << -1.5 << -1;
        QTest::newRow("huge em") << "1e300em" << 0.0 << 0;
        QTest::newRow("not a number em") << "xem" << 0.0 << 0;
    }

    void lengths()
    {
        QFETCH(QString, text);
        QFETCH(double, ems);
        QFETCH(int, expected);
        // The font differs between machines, so the expected number is computed here. With a
        // height of 17, 1.5em is 25.5 and gives 26, and -1.5em gives -26, where plain truncation
        // would give 25 and -25.
        if (expected == -1) { // halves round away from zero
            const qreal height = QFontMetricsF(QGuiApplication::font()).height();
            // With a height of zero every em row would expect 0 and prove nothing.
            QVERIFY(height > 1);
            expected = int(std::round(ems * height));
        }

        // One call of arg fills both places, so the same text is tried on two keys.
        const Settings s = settingsWith(m_dir.path(),
            QStringLiteral("<WizardDefaultWidth>%1</WizardDefaultWidth>"
                           "<WizardMinimumHeight>%1</WizardMinimumHeight>").arg(text));
        QCOMPARE(s.wizardDefaultWidth(), expected);
        QCOMPARE(s.wizardMinimumHeight(), expected);
    }

    // The unit "ex" goes by the height of the letter x and not by the font height: with an
    // x-height of 7.5, 3ex is 22.5 and gives 23.
    void exLength()
    {
        const Settings s = settingsWith(m_dir.path(),
            QStringLiteral("<WizardDefaultHeight>3ex</WizardDefaultHeight>"));
        QCOMPARE(s.wizardDefaultHeight(),
                 int(std::round(3 * QFontMetricsF(QGuiApplication::font()).xHeight())));
    }

    // The default width depends on the page list: 800 with the list shown, as in newSettings, and
    // 0 once it is hidden and no width is given.
    void hiddenPageListWidth()
    {
        const Settings s = settingsWith(m_dir.path(),
            QStringLiteral("<WizardShowPageList>false</WizardShowPageList>"));
        QCOMPARE(s.wizardDefaultWidth(), 0);
    }

    // Relative paths get the prefix, while absolute paths and resource paths starting with ":/"
    // are taken as they stand. An empty logo stays empty and doesn't become the bare prefix. The
    // application icon is written without its extension, so icons/app becomes
    // /tmp/cfg/icons/app.png; the logo is written with it.
    void paths_data()
    {
        QTest::addColumn<QString>("elements");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("applicationIcon");
        QTest::newRow("defaults") << QString() << QString() << ":/installer.png";
        QTest::newRow("relative") << "<Logo>images/logo.png</Logo>"
                                     "<InstallerApplicationIcon>icons/app</InstallerApplicationIcon>"
                                  << "/tmp/cfg/images/logo.png" << "/tmp/cfg/icons/app.png";
        QTest::newRow("absolute") << "<Logo>/opt/product/logo.png</Logo>"
                                  << "/opt/product/logo.png" << ":/installer.png";
        QTest::newRow("resource") << "<Logo>:/res/logo.png</Logo>" << ":/res/logo.png"
                                  << ":/installer.png";
        QTest::newRow("empty") << "<Logo></Logo>" << QString() << ":/installer.png";
    }

    void paths()
    {
        QFETCH(QString, elements);
        QFETCH(QString, logo);
        QFETCH(QString, applicationIcon);
        const Settings s = settingsWith(m_dir.path(), elements);
        QCOMPARE(s.logo(), logo);
        QCOMPARE(s.installerApplicationIcon(), applicationIcon);
        // The window icon has its own element and keeps its default even in the row that sets the
        // application icon.
        QCOMPARE(s.installerWindowIcon(), QStringLiteral(":/installer.png"));
    }

    void cacheLocations()
    {
        Settings a;
        const Settings b = settingsWith(m_dir.path(), QString());
        // The folder name is a version 3 UUID, computed from its input and not random, so the same
        // settings find their cache again on the next run.
        QCOMPARE(a.localCacheDir(), QStringLiteral("tavlo/")
                 + QUuid::createUuidV3(QUuid(), QByteArray()).toString(QUuid::WithoutBraces));
        QVERIFY(b.localCacheDir() != a.localCacheDir());
        // Reading the same file content twice has to give the same folder.
        QCOMPARE(b.localCacheDir(), settingsWith(m_dir.path(), QString()).localCacheDir());
        // The 3 that opens the third group is the version digit of a name-based UUID.
        QVERIFY(QRegularExpression(QStringLiteral("^tavlo/[0-9a-f]{8}-[0-9a-f]{4}-3[0-9a-f]{3}-"))
                    .match(b.localCacheDir()).hasMatch());

        // The path is put together from the user's cache location and the folder name until a path
        // is set explicitly.
        QCOMPARE(a.localCachePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                     + QLatin1Char('/') + a.localCacheDir());
        a.setLocalCacheDir(QStringLiteral("mine"));
        QCOMPARE(a.localCacheDir(), QStringLiteral("mine"));
        a.setLocalCachePath(QStringLiteral("/somewhere/else"));
        QCOMPARE(a.localCachePath(), QStringLiteral("/somewhere/else"));
    }

    void setters()
    {
        Settings s;
        s.setProxyType(Settings::ManualProxy);
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128);
        s.setHttpProxy(proxy);
        s.setTranslations({ QStringLiteral("de"), QStringLiteral("fr") });
        s.setRepositoryCategoryDisplayName(QStringLiteral("Groups"));
        s.setAllowUnstableComponents(false);
        s.setProductImages({ { QStringLiteral("a.png"), QStringLiteral("http://h.test") } });
        QCOMPARE(s.proxyType(), Settings::ManualProxy);
        QCOMPARE(s.httpProxy(), proxy);
        // Setting the HTTP proxy must leave the FTP proxy at its default.
        QCOMPARE(s.ftpProxy(), QNetworkProxy());
        QCOMPARE(s.translations(), QStringList({ QStringLiteral("de"), QStringLiteral("fr") }));
        QCOMPARE(s.repositoryCategoryDisplayName(), QStringLiteral("Groups"));
        QVERIFY(!s.allowUnstableComponents());
        QCOMPARE(s.productImages().value(QStringLiteral("a.png")).toString(),
                 QStringLiteral("http://h.test"));
        // The list is stored as one value. One value per language would give 2 here.
        QCOMPARE(s.values(QStringLiteral("Translations")).size(), 1);
    }

    // A copy may share its data with the original until one of them is written to. Each setter
    // must detach first, or the change to the copy would show in the original too.
    void copyOnWrite()
    {
        Settings original;
        original.setLocalCacheDir(QStringLiteral("one"));
        original.addUserRepositories({ repo(QStringLiteral("http://h.test/a")) });
        Settings copy = original;
        copy.setLocalCacheDir(QStringLiteral("two"));
        copy.setUserRepositories({});
        QCOMPARE(original.localCacheDir(), QStringLiteral("one"));
        QCOMPARE(original.userRepositories().size(), 1);
        QCOMPARE(copy.localCacheDir(), QStringLiteral("two"));
        QVERIFY(copy.userRepositories().isEmpty());
    }

    // Adding appends a value each time, and duplicates vanish only when the set is read: two
    // additions of one repository leave two stored values but a set of one.
    void repositorySets()
    {
        Settings s;
        const Repository a = repo(QStringLiteral("http://h.test/a"));
        s.addUserRepositories({ a });
        s.addUserRepositories({ a });
        QCOMPARE(s.userRepositories().size(), 1);
        QCOMPARE(s.values(QStringLiteral("UserRepositories")).size(), 2);

        // Of two equal repositories the one added last is read.
        Repository categorised = a;
        categorised.setCategoryName(QStringLiteral("Cat"));
        s.addUserRepositories({ categorised });
        QCOMPARE(s.userRepositories().size(), 1);
        QCOMPARE(s.userRepositories().begin()->categoryname(), QStringLiteral("Cat"));
    }

    // The default and the user repository are equal, since only their category names differ, so
    // the union holds one of them, and it must be the default one. The third has another password
    // and counts on its own, which makes two.
    void defaultsWinInUnion()
    {
        Settings s;
        Repository asDefault(QUrl(QStringLiteral("http://h.test/a")), false, false);
        asDefault.setCategoryName(QStringLiteral("default"));
        Repository asUser = asDefault;
        asUser.setCategoryName(QStringLiteral("user"));
        const Repository otherPassword = repo(QStringLiteral("http://h.test/a"), QStringLiteral("pw"));
        s.addDefaultRepositories({ asDefault });
        s.addUserRepositories({ asUser, otherPassword });

        const QSet<Repository> all = s.repositories();
        QCOMPARE(all.size(), 2);
        QVERIFY(all.contains(otherPassword));
        // contains() goes by equality and couldn't tell which of the two equal ones was kept, so
        // the loop reads the category name.
        for (const Repository &r : all) {
            if (r == asDefault)
                QCOMPARE(r.categoryname(), QStringLiteral("default"));
        }
    }

    void temporaryReplacement()
    {
        Settings s;
        s.addDefaultRepositories({ repo(QStringLiteral("http://h.test/d")) });
        s.addUserRepositories({ repo(QStringLiteral("http://h.test/u")) });
        // The second argument makes the temporary repositories replace all others. That holds for
        // an empty set as well, which leaves no repository at all.
        s.setTemporaryRepositories({}, true);
        QVERIFY(s.hasReplacementRepos());
        QVERIFY(s.repositories().isEmpty());

        // Adding with false takes the replacement back, so the default, user and temporary
        // repositories are joined: 1 + 1 + 1 = 3.
        s.addTemporaryRepositories({ repo(QStringLiteral("http://h.test/t")) }, false);
        QVERIFY(!s.hasReplacementRepos());
        QCOMPARE(s.repositories().size(), 3);

        // Setting, unlike adding, also drops the temporary repository from the step before.
        s.setTemporaryRepositories({ repo(QStringLiteral("http://h.test/x")) }, true);
        QCOMPARE(s.repositories(), QSet<Repository>({ repo(QStringLiteral("http://h.test/x")) }));
    }

    // A result of 0 goes with the rows where the held set changes, 1 with those where it stays.
    // Actions find their target by URL, with dot segments resolved and the password ignored, but
    // with the query compared.
    void repositoryActions_data()
    {
        QTest::addColumn<QSet<Repository>>("held");
        QTest::addColumn<Updates>("actions");
        QTest::addColumn<int>("result");
        QTest::addColumn<QSet<Repository>>("expected");

        const Repository a = repo(QStringLiteral("http://h.test/a"));
        const Repository aPw = repo(QStringLiteral("http://h.test/a"), QStringLiteral("pw"));
        const Repository b = repo(QStringLiteral("http://h.test/b"));
        const Repository n = repo(QStringLiteral("http://h.test/new"), QStringLiteral("secret"));
        const Repository dotted = repo(QStringLiteral("http://h.test/x/../a"));
        const Repository unknown = repo(QStringLiteral("http://h.test/unknown"));

        QTest::newRow("empty list") << QSet<Repository> { a } << Updates() << 1 << QSet<Repository> { a };
        QTest::newRow("replace unknown")
            << QSet<Repository> { a } << updates({ { "replace", unknown, n } }) << 1
            << QSet<Repository> { a };
        QTest::newRow("replace")
            << QSet<Repository> { a, b } << updates({ { "replace", a, n } }) << 0
            << QSet<Repository> { n, b };
        // The URL match lets the action go ahead, but the old entry is taken out by equality, and
        // x/../a isn't equal to a. So the new repository comes in and the held one remains.
        QTest::newRow("replace by dot segment match keeps the held one")
            << QSet<Repository> { a } << updates({ { "replace", dotted, n } }) << 0
            << QSet<Repository> { a, n };
        // Removal goes by URL alone, so it takes the entry with a password along with the one
        // without.
        QTest::newRow("remove all credentials")
            << QSet<Repository> { a, aPw, b } << updates({ { "remove", a, Repository() } }) << 0
            << QSet<Repository> { b };
        QTest::newRow("remove by dot segment")
            << QSet<Repository> { a } << updates({ { "remove", dotted, Repository() } }) << 0
            << QSet<Repository>();
        QTest::newRow("remove unknown")
            << QSet<Repository> { a } << updates({ { "remove", unknown, Repository() } }) << 1
            << QSet<Repository> { a };
        // A URL that is already held isn't added again, even with another password.
        QTest::newRow("add held url")
            << QSet<Repository> { a } << updates({ { "add", aPw, Repository() } }) << 1
            << QSet<Repository> { a };
        QTest::newRow("add")
            << QSet<Repository> { a } << updates({ { "add", b, Repository() } }) << 0
            << QSet<Repository> { a, b };
        // The order of the actions is fixed and doesn't follow the list: replacing puts the new
        // URL with its password into the set, then the add finds that URL held and does nothing.
        // Adding first would leave two entries, as their passwords differ.
        QTest::newRow("replace before add")
            << QSet<Repository> { a }
            << updates({ { "add", repo(QStringLiteral("http://h.test/new")), Repository() },
                         { "replace", a, n } })
            << 0 << QSet<Repository> { n };
        QTest::newRow("other query is no match")
            << QSet<Repository> { a }
            << updates({ { "remove", repo(QStringLiteral("http://h.test/a?q=1")), Repository() } })
            << 1 << QSet<Repository> { a };
    }

    void repositoryActions()
    {
        QFETCH(QSet<Repository>, held);
        QFETCH(Updates, actions);
        QFETCH(int, result);
        QFETCH(QSet<Repository>, expected);

        Settings s;
        // Both sets start out equal and get the same actions, since default and user repositories
        // must follow the same rules.
        s.setDefaultRepositories(held);
        s.setUserRepositories(held);
        QCOMPARE(int(s.updateDefaultRepositories(actions)), result);
        QCOMPARE(s.defaultRepositories(), expected);
        QCOMPARE(int(s.updateUserRepositories(actions)), result);
        QCOMPARE(s.userRepositories(), expected);
    }

    // Nothing of the old repository is carried over: its password is gone, and the display name
    // falls back to the URL because the replacement has none of its own.
    void replacementIsTakenWhole()
    {
        Settings s;
        Repository held = repo(QStringLiteral("http://h.test/a"), QStringLiteral("old"));
        held.setDisplayName(QStringLiteral("Old"));
        s.setDefaultRepositories({ held });
        const Repository replacement = repo(QStringLiteral("http://h.test/b"));
        s.updateDefaultRepositories(updates({ { "replace", held, replacement } }));
        const Repository stored = *s.defaultRepositories().begin();
        QVERIFY(stored.password().isEmpty());
        QCOMPARE(stored.displayname(), QStringLiteral("http://h.test/b"));
    }

    void categoryActions()
    {
        const Repository a = repo(QStringLiteral("http://h.test/a"), QStringLiteral("pw"));
        const Repository n = repo(QStringLiteral("http://h.test/new"));
        RepositoryCategory tools;
        tools.setDisplayName(QStringLiteral("Tools"));
        tools.setEnabled(true);
        tools.setRepositories({ a }, false);
        RepositoryCategory other;
        other.setDisplayName(QStringLiteral("Other"));
        other.setRepositories({ repo(QStringLiteral("http://h.test/o")) }, false);

        Settings s;
        s.setRepositoryCategories({ tools, other });
        s.setDefaultRepositories({ a });

        QCOMPARE(s.updateRepositoryCategories(Updates()), Settings::NothingUpdated);
        // Categories react to "replace" only. The removal names a repository that "Tools" holds,
        // and still nothing changes.
        QCOMPARE(s.updateRepositoryCategories(updates({ { "add", n, Repository() },
                                                        { "remove", a, Repository() } })),
                 Settings::NothingUpdated);

        // The password differs: the categories hold no equal repository, while
        // the URL match of the default repositories still replaces it.
        const Updates wrongPassword = updates({ { "replace", repo(QStringLiteral("http://h.test/a")), n } });
        QCOMPARE(s.updateRepositoryCategories(wrongPassword), Settings::NothingUpdated);
        QCOMPARE(s.updateDefaultRepositories(wrongPassword), Settings::RepositoriesUpdated);

        QCOMPARE(s.updateRepositoryCategories(updates({ { "replace", a, n } })),
                 Settings::RepositoriesUpdated);
        // The map is keyed by display name. Only the repositories of "Tools" were exchanged: it
        // stays enabled, and "Other" keeps its own repository.
        const QMap<QString, RepositoryCategory> map = s.organizedRepositoryCategories();
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(QStringLiteral("Tools")).repositories(), QSet<Repository>({ n }));
        QVERIFY(map.value(QStringLiteral("Tools")).isEnabled());
        QCOMPARE(map.value(QStringLiteral("Other")).repositories().size(), 1);
    }

    // For categories only the newest "replace" counts. That is b to a, and the category holds no
    // b, so nothing changes, although the older entry, a to b, would have matched.
    void newestReplaceOnlyForCategories()
    {
        const Repository a = repo(QStringLiteral("http://h.test/a"));
        const Repository b = repo(QStringLiteral("http://h.test/b"));
        RepositoryCategory c;
        c.setDisplayName(QStringLiteral("C"));
        c.setRepositories({ a }, false);
        Settings s;
        s.setRepositoryCategories({ c });

        Updates list;
        list.insert(QStringLiteral("replace"), qMakePair(a, b));
        list.insert(QStringLiteral("replace"), qMakePair(b, a)); // newest
        QCOMPARE(s.updateRepositoryCategories(list), Settings::NothingUpdated);
        QCOMPARE(s.repositoryCategories().begin()->repositories(), QSet<Repository>({ a }));
    }

    // Categories with the same display name count as one, and the one added last is read, as its
    // tooltip shows.
    void organizedCategoriesOrder()
    {
        RepositoryCategory zeta, alpha, again;
        zeta.setDisplayName(QStringLiteral("Zeta"));
        alpha.setDisplayName(QStringLiteral("alpha"));
        again.setDisplayName(QStringLiteral("Zeta"));
        again.setTooltip(QStringLiteral("newer"));
        Settings s;
        s.addRepositoryCategories({ zeta, alpha });
        s.addRepositoryCategories({ again });
        QCOMPARE(s.repositoryCategories().size(), 2);
        const auto map = s.organizedRepositoryCategories();
        // Keys are sorted by character code and not by alphabet, so the capital Z comes before the
        // small a.
        QCOMPARE(map.keys(), QStringList({ QStringLiteral("Zeta"), QStringLiteral("alpha") }));
        QCOMPARE(map.first().tooltip(), QStringLiteral("newer"));
    }

private:
    QTemporaryDir m_dir;
};

// Needs an application with a GUI, because the em and ex lengths are measured with its font.
QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
