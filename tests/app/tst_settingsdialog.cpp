/*
 * Drives the settings dialog and the two login dialogs as a user would, and checks the widgets,
 * the emitted settings and the texts of message boxes. QtTest runs init() and cleanup() around
 * every test function and data row, so a test starts from a fresh core, changes its settings, and
 * then builds a dialog on it. The dialog's widgets are found by object name, edited or clicked,
 * and the outcome is read from the networkSettingsChanged signal or from the modal box that opens.
 * A click that opens a modal box blocks, so its answer has to be scheduled with answerNextModal()
 * before the click. The network tests run local servers and proxies, and several tests leave
 * screenshots beside the executable.
 */
#include "binarymarker.h"
#include "credentialsprompt.h"
#include "dialogcredentialsprompt.h"
#include "filetaskitem.h"
#include "nginxfixture.h"
#include "packagemanagercore.h"
#include "passworddelegate.h"
#include "proxycredentialsdialog.h"
#include "repositoryitem.h"
#include "serverauthenticationdialog.h"
#include "settings.h"
#include "settingsdialog.h"
#include "testhttpserver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

using namespace Tavlo;

// QtTest keeps the values of a data row by meta type, so a column of callables works only once
// this exact type is declared. acceptEmits_data() fills such a column and acceptEmits() fetches
// it.
Q_DECLARE_METATYPE(std::function<void(SettingsDialog *)>)

namespace {

// Saving an image does not create missing folders, so the folder is made first; mkpath() also
// succeeds when it already exists. The name "settings-0" becomes screenshots/settings-0.png under
// the executable's directory.
QString screenshotPath(const QString &name)
{
    const QString directory = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(directory);
    return directory + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The search covers the whole tree below parent, not just direct children, and gives null when no
// object has both this name and this type. Object names in the dialogs are therefore part of what
// the tests depend on: renaming a widget there means renaming it here.
template<typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Runs action on the modal widget that shows up next, from the event loop.
void answerNextModal(const std::function<void(QWidget *)> &action)
{
    // The timer has to be running before the call that opens the modal widget, because that call
    // returns only when the widget is closed. The ticks are then delivered by the widget's own
    // nested event loop. Ticks that find no modal widget do nothing, and the timer tries again 20
    // ms later.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, since the action may spin the event loop itself and
            // a further tick would answer twice. Deletion is deferred because this lambda, with
            // its copy of action, belongs to the timer's connection and is still executing.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// site/repo holds the smallest Updates.xml a test accepts.
bool writeRepository(const QTemporaryDir &site)
{
    QDir().mkpath(site.filePath(QStringLiteral("repo")));
    QFile file(site.filePath(QStringLiteral("repo/Updates.xml")));
    // Opening and writing must both succeed; write() returns -1 on failure, which the comparison
    // turns into false. The QFile closes as the function returns, so the content is on disk before
    // a server is asked for it.
    return file.open(QIODevice::WriteOnly)
        && file.write("<Updates><ApplicationName>{AnyApplication}</ApplicationName></Updates>") > 0;
}

// Kept outside the test class because a Qt message handler is a plain function and cannot carry an
// object with it.
QString messages;
// While installed, this takes the place of the normal output: messages are gathered here, one per
// line, and not printed.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages += message + QLatin1Char('\n');
}

} // namespace

class tst_SettingsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<PackageManagerCore> m_core;
    // Created once with the test object and removed with it, so tests share this directory
    // although each gets its own core.
    QTemporaryDir m_tmp;

    // The index follows the order that repositoryTree() checks: 0 for default, 1 for temporary and
    // 2 for user defined repositories. The cast is unchecked, so it relies on the dialog filling
    // the top level with RepositoryItem objects.
    RepositoryItem *root(SettingsDialog &dialog, int index)
    {
        auto *tree = child<QTreeWidget>(&dialog, "m_repositoriesView");
        return static_cast<RepositoryItem *>(tree->topLevelItem(index));
    }

private Q_SLOTS:
    // Settings changed by one test or data row vanish with its core, so tests can run alone or in
    // any order.
    void init()
    {
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer,
            QList<OperationBlob>(), QString(), QString(), QString(), Protocol::Mode(1),
            QHash<QString, QString>(), false);
        m_core->settings().setLocalCachePath(m_tmp.filePath(QStringLiteral("cache")));
        // This single entry is the child(0) under the first root that repositoryTree() and the
        // rows of acceptEmits_data() work on. With an empty list those lookups would give null.
        Repository configured(QUrl(QStringLiteral("https://example.com/repo")), true, false);
        m_core->settings().setDefaultRepositories({ configured });
    }

    void cleanup()
    {
        // The dialogs hold a raw pointer to the core. They are locals of the test functions, so
        // they are already gone when the core is destroyed here.
        m_core.reset();
    }

    void layout()
    {
        SettingsDialog dialog(m_core.get());
        QCOMPARE(dialog.objectName(), QStringLiteral("SettingsDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog.size(), QSize(543, 443));
        auto *tabs = child<QTabWidget>(&dialog, "tabWidget");
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Network"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Repositories"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Local cache"));
        // The list mixes layouts with widgets, so the lookup asks for plain QObject. A failure
        // prints the name that was not found.
        for (const char *name : { "verticalLayout_3", "m_network", "verticalLayout_2", "m_noProxySettings",
                 "m_systemProxySettings", "m_manualProxySettings", "m_rootWidget", "gridLayout_3",
                 "m_httpProxyLabel", "m_httpProxy", "m_httpProxyPortLabel", "m_httpProxyPort",
                 "m_httpAuthWidget", "gridLayout_2", "m_ftpProxyLabel", "m_ftpProxy", "m_ftpProxyPortLabel",
                 "m_ftpProxyPort", "m_ftpAuthWidget", "gridLayout", "m_repositories", "verticalLayout",
                 "m_httpAuthLabel", "m_repositoriesView", "m_useTmpRepositories", "horizontalLayout",
                 "m_addRepository", "m_removeRepository", "m_testRepository", "m_selectAll",
                 "m_deselectAll", "m_showPasswords", "m_localCache", "verticalLayout_5",
                 "m_cacheDescriptionLabel", "horizontalLayout_2", "m_cachePathLabel",
                 "m_cachePathLineEdit", "m_clearCacheProgressLabel", "m_clearCacheProgressBar",
                 "m_clearPushButton", "buttonBox" }) {
            QVERIFY2(dialog.findChild<QObject *>(QLatin1String(name)), name);
        }

        // These widgets are usable only while the manual proxy is chosen. The radio buttons
        // themselves are left out because they have to stay available.
        const QStringList manual { "m_httpProxyLabel", "m_httpProxy", "m_httpProxyPortLabel",
            "m_httpProxyPort", "m_ftpProxyLabel", "m_ftpProxy", "m_ftpProxyPortLabel", "m_ftpProxyPort",
            "m_httpAuthWidget", "m_ftpAuthWidget" };
        // Reads the states anew on every call, in the order of the names, so a mismatch reported
        // at index 4 points to m_ftpProxyLabel.
        auto enabledStates = [&]() {
            QList<bool> states;
            for (const QString &name : manual)
                states.append(dialog.findChild<QWidget *>(name)->isEnabled());
            return states;
        };
        // The fresh settings use no proxy, so everything starts disabled. Going on to manual and
        // then to system checks both directions of the switch, not just the initial state.
        QCOMPARE(enabledStates(), QList<bool>(manual.size(), false));
        child<QRadioButton>(&dialog, "m_manualProxySettings")->setChecked(true);
        QCOMPARE(enabledStates(), QList<bool>(manual.size(), true));
        child<QRadioButton>(&dialog, "m_systemProxySettings")->setChecked(true);
        QCOMPARE(enabledStates(), QList<bool>(manual.size(), false));
        QCOMPARE(child<QSpinBox>(&dialog, "m_httpProxyPort")->maximum(), 65535);
        QCOMPARE(child<QSpinBox>(&dialog, "m_ftpProxyPort")->minimum(), 0);

        dialog.show();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QVERIFY(dialog.grab().save(screenshotPath(QStringLiteral("settings-%1").arg(i))));
        }
    }

    void repositoryTree()
    {
        SettingsDialog dialog(m_core.get());
        auto *tree = child<QTreeWidget>(&dialog, "m_repositoriesView");
        QTreeWidgetItem *header = tree->headerItem();
        QStringList labels;
        for (int i = 0; i < header->columnCount(); ++i)
            labels.append(header->text(i));
        // The column numbers used throughout come from this order: 1 is the Use box, 2 the user
        // name, 3 the password and 4 the repository address.
        QCOMPARE(labels, (QStringList { "", "Use", "Username", "Password", "Repository" }));
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(root(dialog, 0)->text(0), QStringLiteral("Default repositories"));
        QCOMPARE(root(dialog, 1)->text(0), QStringLiteral("Temporary repositories"));
        QCOMPARE(root(dialog, 2)->text(0), QStringLiteral("User defined repositories"));

        auto *useTemporary = child<QCheckBox>(&dialog, "m_useTmpRepositories");
        auto *add = child<QPushButton>(&dialog, "m_addRepository");
        auto *remove = child<QPushButton>(&dialog, "m_removeRepository");
        auto *test = child<QPushButton>(&dialog, "m_testRepository");
        // With no temporary repository there is nothing to use exclusively, so the box is off and
        // cannot be checked.
        QVERIFY(!useTemporary->isChecked());
        QVERIFY(!useTemporary->isEnabled());

        // Buttons per selection: a configured repository, a root.
        QTreeWidgetItem *configured = root(dialog, 0)->child(0);
        QVERIFY(configured);
        // 1000 is QTreeWidgetItem::UserType, the lowest type value that Qt leaves to custom items.
        QCOMPARE(configured->type(), 1000);
        // A default repository can be tested but not removed, and nothing can be added next to it.
        // A root has no address of its own, so testing is off there too.
        tree->setCurrentItem(configured);
        QCOMPARE(QList<bool>({ add->isEnabled(), remove->isEnabled(), test->isEnabled() }),
                 QList<bool>({ false, false, true }));
        tree->setCurrentItem(root(dialog, 0));
        QCOMPARE(QList<bool>({ add->isEnabled(), remove->isEnabled(), test->isEnabled() }),
                 QList<bool>({ false, false, false }));

        // Add under the temporary root, then above the new one; remove both.
        tree->setCurrentItem(root(dialog, 1));
        add->click();
        QCOMPARE(root(dialog, 1)->childCount(), 1);
        QVERIFY(useTemporary->isEnabled());
        QTreeWidgetItem *first = root(dialog, 1)->child(0);
        QCOMPARE(tree->currentItem(), first);
        first->setData(4, Qt::EditRole, QStringLiteral("example.org"));
        QCOMPARE(first->text(4), QStringLiteral("http://example.org"));
        // The current item is still the first one, so the new entry goes in above it: the new one
        // takes index 0 and the first moves to 1.
        add->click();
        QCOMPARE(root(dialog, 1)->indexOfChild(first), 1);
        // Using only the temporary repositories greys out the other two groups.
        useTemporary->click();
        QVERIFY(root(dialog, 0)->isDisabled());
        QVERIFY(root(dialog, 2)->isDisabled());
        // Adding makes the new item current, so this click removes that one and leaves first valid
        // for the selection that follows. The count goes from 2 to 1 here and to 0 after the
        // second click.
        remove->click();
        tree->setCurrentItem(first);
        remove->click();
        QCOMPARE(root(dialog, 1)->childCount(), 0);
        // Removing the last temporary repository has to undo the exclusive mode as well. Otherwise
        // the other groups would stay disabled behind a box that can no longer be unchecked.
        QVERIFY(!useTemporary->isChecked());
        QVERIFY(!useTemporary->isEnabled());
        QVERIFY(!root(dialog, 0)->isDisabled());
        QVERIFY(!root(dialog, 2)->isDisabled());

        // A configured repository's Use box still toggles.
        configured->setData(1, Qt::CheckStateRole, Qt::Unchecked);
        QVERIFY(!static_cast<RepositoryItem *>(configured)->repository().isEnabled());
        // Unchecking only marks the repository as disabled; the root still reports it. A root
        // without children reports an empty set.
        QCOMPARE(root(dialog, 0)->repositories().size(), 1);
        QCOMPARE(root(dialog, 2)->repositories(), QSet<Repository>());
    }

    void passwords()
    {
        Repository named(QUrl(QStringLiteral("https://example.com/a")), false, false);
        named.setDisplayName(QStringLiteral("Mirror"));
        named.setPassword(QStringLiteral("12345678"));
        RepositoryItem item(named);
        QCOMPARE(item.text(4), QStringLiteral("Mirror"));
        // The column shows the display name when there is one, yet an edit goes to the URL. The
        // name survives the edit, and the missing scheme is filled in as in the tree.
        item.setData(4, Qt::EditRole, QStringLiteral("other.example.com"));
        QCOMPARE(item.repository().url(), QUrl(QStringLiteral("http://other.example.com")));
        QCOMPARE(item.repository().displayname(), QStringLiteral("Mirror"));

        PasswordDelegate delegate;
        delegate.showPasswords(false);
        // The mask has one bullet per character, so 8 characters give 8 bullets, and an empty
        // password stays empty.
        QCOMPARE(delegate.displayText(QStringLiteral("12345678"), QLocale()), QString(8, QChar(0x25CF)));
        QCOMPARE(delegate.displayText(QString(), QLocale()), QString());
        delegate.showPasswords(true);
        QCOMPARE(delegate.displayText(QStringLiteral("12345678"), QLocale()), QStringLiteral("12345678"));
        QWidget parent;
        // A new delegate refuses editing by returning no editor; disableEditing(false) has to be
        // called before one is created.
        QVERIFY(!delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
        delegate.disableEditing(false);
        // Passwords were switched to visible above, so they are hidden again first: the editor's
        // echo mode follows this setting.
        delegate.showPasswords(false);
        auto *editor = qobject_cast<QLineEdit *>(delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->echoMode(), QLineEdit::Password);

        SettingsDialog dialog(m_core.get());
        auto *show = child<QPushButton>(&dialog, "m_showPasswords");
        // The label names what the next click will do, not the present state, so hidden passwords
        // go with "Show Passwords".
        QCOMPARE(show->text(), QStringLiteral("Show Passwords"));
        show->click();
        QCOMPARE(show->text(), QStringLiteral("Hide Passwords"));
        show->click();
        QCOMPARE(show->text(), QStringLiteral("Show Passwords"));
    }

    void acceptEmits_data()
    {
        QTest::addColumn<std::function<void(SettingsDialog *)>>("change");
        QTest::addColumn<bool>("emitted");
        // The lambda is wrapped explicitly because QtTest compares the type of each value with
        // that of its column, and a bare lambda has a type of its own.
        QTest::newRow("nothing") << std::function<void(SettingsDialog *)>([](SettingsDialog *) {}) << false;
        // Two edits that cancel out must not count as a change: what matters is the state at
        // accept, not whether an item was touched.
        QTest::newRow("use toggled and back") << std::function<void(SettingsDialog *)>([](SettingsDialog *d) {
            QTreeWidgetItem *item = child<QTreeWidget>(d, "m_repositoriesView")->topLevelItem(0)->child(0);
            item->setData(1, Qt::CheckStateRole, Qt::Unchecked);
            item->setData(1, Qt::CheckStateRole, Qt::Checked);
        }) << false;
        QTest::newRow("use toggled") << std::function<void(SettingsDialog *)>([](SettingsDialog *d) {
            child<QTreeWidget>(d, "m_repositoriesView")->topLevelItem(0)->child(0)
                ->setData(1, Qt::CheckStateRole, Qt::Unchecked);
        }) << true;
        // The path ends up as it began, so the expected signal can come only from the click on the
        // clear button.
        QTest::newRow("cache cleared") << std::function<void(SettingsDialog *)>([](SettingsDialog *d) {
            auto *clear = child<QPushButton>(d, "m_clearPushButton");
            auto *path = child<QLineEdit>(d, "m_cachePathLineEdit");
            const QString current = path->text();
            // The button follows the path text until it is clicked.
            path->setText(current + QLatin1Char('x'));
            QVERIFY(!clear->isEnabled());
            path->setText(current);
            QVERIFY(clear->isEnabled());
            clear->click();
            QVERIFY(!clear->isEnabled());
            // Once the cache is cleared, changing the path and restoring it must not bring the
            // button back, unlike before the click.
            path->setText(current + QLatin1Char('x'));
            path->setText(current);
            QVERIFY(!clear->isEnabled());
        }) << true;
        // The stored path lies in the temporary directory, so this one is sure to differ.
        QTest::newRow("cache path") << std::function<void(SettingsDialog *)>([](SettingsDialog *d) {
            child<QLineEdit>(d, "m_cachePathLineEdit")->setText(QStringLiteral("/elsewhere"));
        }) << true;
        QTest::newRow("system proxy") << std::function<void(SettingsDialog *)>([](SettingsDialog *d) {
            child<QRadioButton>(d, "m_systemProxySettings")->setChecked(true);
        }) << true;
    }

    void acceptEmits()
    {
        QFETCH(std::function<void(SettingsDialog *)>, change);
        QFETCH(bool, emitted);
        SettingsDialog dialog(m_core.get());
        // The spy is attached before the change runs, so a signal sent too early, during editing,
        // would be counted as well. A changed dialog has to emit exactly once.
        QSignalSpy spy(&dialog, &SettingsDialog::networkSettingsChanged);
        change(&dialog);
        dialog.accept();
        QCOMPARE(spy.count(), emitted ? 1 : 0);
    }

    // The stored proxy login stays while host and port do; a new host drops it.
    void manualProxyKeepsLogin()
    {
        QNetworkProxy stored(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example.com"), 3128,
                             QStringLiteral("user"), QStringLiteral("secret"));
        m_core->settings().setProxyType(Settings::ManualProxy);
        m_core->settings().setHttpProxy(stored);
        m_core->settings().setFtpProxy(stored);
        {
            // Accepting untouched fields must give back proxies equal to the stored ones, login
            // included. If the login were lost on the way, the comparison would see a change and
            // the signal would be sent.
            SettingsDialog dialog(m_core.get());
            QSignalSpy spy(&dialog, &SettingsDialog::networkSettingsChanged);
            dialog.accept();
            QCOMPARE(spy.count(), 0);
        }
        SettingsDialog dialog(m_core.get());
        QSignalSpy spy(&dialog, &SettingsDialog::networkSettingsChanged);
        // Only the FTP host changes; its port stays 3128 and the HTTP proxy is left alone. This
        // shows that the login is decided for each proxy separately.
        child<QLineEdit>(&dialog, "m_ftpProxy")->setText(QStringLiteral("other.example.com"));
        dialog.accept();
        QCOMPARE(spy.count(), 1);
        // The first emission's first argument is the changed Settings object, carried in a
        // QVariant.
        const Settings changed = spy.first().first().value<Settings>();
        QCOMPARE(changed.httpProxy().user(), QStringLiteral("user"));
        QCOMPARE(changed.ftpProxy().hostName(), QStringLiteral("other.example.com"));
        QCOMPARE(changed.ftpProxy().user(), QString());
    }

    void hiddenRepositoryTab()
    {
        // Set before the dialog is built. One page fewer moves the local cache from tab 2 to tab
        // 1.
        m_core->settings().setRepositorySettingsPageVisible(false);
        SettingsDialog dialog(m_core.get());
        auto *tabs = child<QTabWidget>(&dialog, "tabWidget");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Local cache"));
        QSignalSpy spy(&dialog, &SettingsDialog::networkSettingsChanged);
        child<QLineEdit>(&dialog, "m_cachePathLineEdit")->setText(QStringLiteral("/elsewhere"));
        dialog.accept();
        QCOMPARE(spy.count(), 1);
        // The repositories cannot be edited while their page is hidden, so a change elsewhere has
        // to pass them on as they are. Emitting an empty list here would wipe the configured ones.
        QCOMPARE(spy.first().first().value<Settings>().defaultRepositories(),
                 m_core->settings().defaultRepositories());
    }

    void credentialsDialogs()
    {
        // The host name contains markup on purpose. The label must show the tags as typed, which
        // is why its text format is checked to be plain text; the realm of the server dialog is
        // treated alike further down.
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("<b>proxy</b>"), 3128,
                            QStringLiteral("user"), QStringLiteral("secret"));
        ProxyCredentialsDialog proxyDialog(proxy);
        QCOMPARE(proxyDialog.windowTitle(), QStringLiteral("Proxy Credentials"));
        QCOMPARE(proxyDialog.size(), QSize(262, 114));
        auto *info = child<QLabel>(&proxyDialog, "infotext");
        QCOMPARE(info->text(), QStringLiteral("The proxy <b>proxy</b>:3128 requires a username and password."));
        QCOMPARE(info->textFormat(), Qt::PlainText);
        QCOMPARE(proxyDialog.userName(), QStringLiteral("user"));
        QCOMPARE(proxyDialog.password(), QStringLiteral("secret"));
        QCOMPARE(child<QLineEdit>(&proxyDialog, "usernameLineEdit")->placeholderText(), QStringLiteral("Username"));
        QCOMPARE(child<QLineEdit>(&proxyDialog, "passwordLineEdit")->echoMode(), QLineEdit::Password);
        proxyDialog.show();
        QVERIFY(proxyDialog.grab().save(screenshotPath(QStringLiteral("proxy-credentials"))));

        FileTaskItem item;
        QAuthenticator authenticator;
        authenticator.setUser(QStringLiteral("me"));
        authenticator.setPassword(QStringLiteral("pw"));
        // The login to start with travels inside the task item under this role, and the dialog
        // fills its two fields from it.
        item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
        ServerAuthenticationDialog serverDialog(QStringLiteral("<i>Realm</i> at 127.0.0.1"), item);
        QCOMPARE(serverDialog.windowTitle(), QStringLiteral("Server Requires Authentication"));
        QCOMPARE(serverDialog.size(), QSize(330, 137));
        auto *site = child<QLabel>(&serverDialog, "siteDescription");
        QCOMPARE(site->text(), QStringLiteral("<i>Realm</i> at 127.0.0.1"));
        QCOMPARE(site->textFormat(), Qt::PlainText);
        QCOMPARE(site->font().weight(), QFont::Bold);
        QCOMPARE(child<QLabel>(&serverDialog, "label")->text(),
                 QStringLiteral("You need to supply a username and password to access this site."));
        QCOMPARE(serverDialog.user(), QStringLiteral("me"));
        QCOMPARE(serverDialog.password(), QStringLiteral("pw"));
        QCOMPARE(child<QLineEdit>(&serverDialog, "passwordEdit")->echoMode(), QLineEdit::Password);
        serverDialog.show();
        QVERIFY(serverDialog.grab().save(screenshotPath(QStringLiteral("server-authentication"))));
    }

    // The Test button against nginx with basic auth: the server dialog is
    // answered, the item keeps the login; a missing repository is offered
    // for disabling.
    void testAgainstServer()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QTemporaryDir site;
        QVERIFY(writeRepository(site));
        NginxFixture nginx;
        nginx.setBasicAuth(QStringLiteral("user"), QStringLiteral("s3cret-word"));
        QVERIFY2(nginx.start(site.path()), qPrintable(nginx.errorString()));

        DialogCredentialsPrompt prompt;
        CredentialsPrompt::setDialogPrompt(&prompt);
        // Emptied and installed only after nginx has started, so the collected text covers the
        // dialog's work and not the fixture's start.
        messages.clear();
        QtMessageHandler previous = qInstallMessageHandler(collectMessages);

        // The address carries no login, so the server's demand for one has to bring up the dialog.
        Repository repository(nginx.url(QStringLiteral("/repo")), false, false);
        m_core->settings().setUserRepositories({ repository });
        SettingsDialog dialog(m_core.get());
        dialog.show();
        auto *tree = child<QTreeWidget>(&dialog, "m_repositoriesView");
        auto *item = static_cast<RepositoryItem *>(root(dialog, 2)->child(0));
        // The Test button acts on the current item and is enabled only for a repository. A click
        // on a disabled button does nothing.
        tree->setCurrentItem(item);

        QString boxText;
        QStringList boxButtons;
        // Capturing by reference works because the click below returns only after both modal
        // widgets are closed, while these locals are still alive.
        answerNextModal([&](QWidget *modal) {
            // First the login, then the result.
            child<QLineEdit>(modal, "userEdit")->setText(QStringLiteral("user"));
            child<QLineEdit>(modal, "passwordEdit")->setText(QStringLiteral("s3cret-word"));
            modal->grab().save(screenshotPath(QStringLiteral("server-authentication-asked")));
            qobject_cast<QDialog *>(modal)->accept();
            // Scheduled after accept(), when the login dialog is no longer the active modal
            // widget. Scheduling from inside the first action also keeps the two answers in order.
            answerNextModal([&](QWidget *box) {
                auto *message = qobject_cast<QMessageBox *>(box);
                boxText = message->text();
                // The close button is recorded by its role so that its label does not matter. Any
                // other button would appear with its text and make the comparison fail.
                for (QAbstractButton *button : message->buttons())
                    boxButtons.append(message->buttonRole(button) == QMessageBox::RejectRole
                                      ? QStringLiteral("close") : button->text());
                box->grab().save(screenshotPath(QStringLiteral("settings-test-result")));
                // Ends the box with this button's code as its result, with no button being
                // clicked.
                message->done(QMessageBox::Close);
            });
        });
        child<QPushButton>(&dialog, "m_testRepository")->click();
        QCOMPARE(boxText, QStringLiteral("The repository was tested successfully."));
        QCOMPARE(boxButtons, QStringList { QStringLiteral("close") });
        QCOMPARE(item->repository().username(), QStringLiteral("user"));
        QCOMPARE(item->repository().password(), QStringLiteral("s3cret-word"));
        QVERIFY(child<QTabWidget>(&dialog, "tabWidget")->isEnabled());

        // A repository that is not there: Yes disables it.
        item->setData(4, Qt::EditRole, nginx.url(QStringLiteral("/missing")).toString());
        // Only one answer is scheduled, and it expects a message box. The test therefore relies on
        // the login kept by the item, with no login dialog coming up first.
        answerNextModal([&](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            boxText = message->text() + QLatin1Char('|') + message->informativeText();
            message->done(QMessageBox::Yes);
        });
        child<QPushButton>(&dialog, "m_testRepository")->click();
        QCOMPARE(boxText, QStringLiteral("An error occurred while testing this repository.|"
                                         "Do you want to disable the repository?"));
        QCOMPARE(item->data(1, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        QSignalSpy spy(&dialog, &SettingsDialog::networkSettingsChanged);
        dialog.accept();
        QCOMPARE(spy.count(), 1);
        // The old handler returns before the last check, so messages can no longer grow while it
        // is searched and a failure is printed normally.
        qInstallMessageHandler(previous);
        CredentialsPrompt::setDialogPrompt(nullptr);
        // The password was typed, stored and sent during this test, and none of the messages
        // logged on the way may contain it.
        QVERIFY2(!messages.contains(QLatin1String("s3cret-word")), qPrintable(messages));
    }
    // Nothing listens on the repository's port: the box says why the test
    // failed, under the dialog's title rather than the executable's name.
    void testClosedPort()
    {
        // Listening without a port number lets the system pick a free one. Closing the listener
        // straight away leaves a port that refuses connections.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const quint16 port = listener.serverPort();
        listener.close();

        Repository repository(QUrl(QStringLiteral("http://127.0.0.1:%1/repo").arg(port)), false, false);
        m_core->settings().setUserRepositories({ repository });
        SettingsDialog dialog(m_core.get());
        dialog.show();
        auto *tree = child<QTreeWidget>(&dialog, "m_repositoriesView");
        tree->setCurrentItem(root(dialog, 2)->child(0));

        QString title;
        QString details;
        answerNextModal([&](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            title = message->windowTitle();
            details = message->detailedText();
            box->grab().save(screenshotPath(QStringLiteral("settings-test-closed-port")));
            // No turns down the offer to disable the repository, and the box closes.
            message->done(QMessageBox::No);
        });
        child<QPushButton>(&dialog, "m_testRepository")->click();
        QCOMPARE(title, QStringLiteral("Settings"));
        // The details begin with a fixed sentence and go on with the network error. Only the
        // telling part of that error is checked, so the wording around it may vary.
        QVERIFY2(details.startsWith(QLatin1String("Cannot open Updates.xml for reading: ")), qPrintable(details));
        QVERIFY2(details.contains(QLatin1String("Connection refused")), qPrintable(details));
    }

    // A proxy that answers 407: the proxy dialog asks, with the proxy named.
    void testThroughProxy()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QTemporaryDir site;
        QVERIFY(writeRepository(site));
        NginxFixture origin;
        QVERIFY2(origin.start(site.path()), qPrintable(origin.errorString()));
        NginxFixture proxy;
        QVERIFY2(proxy.startProxy(QStringLiteral("proxyuser"), QStringLiteral("proxy-pw")),
                 qPrintable(proxy.errorString()));
        // The proxy is stored without a login, so its first answer is a demand for one.
        m_core->settings().setProxyType(Settings::ManualProxy);
        m_core->settings().setHttpProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                      proxy.port()));
        m_core->setProxyFactory(m_core->proxyFactory());
        m_core->settings().setUserRepositories({ Repository(origin.url(QStringLiteral("/repo")), false, false) });

        DialogCredentialsPrompt prompt;
        CredentialsPrompt::setDialogPrompt(&prompt);
        SettingsDialog dialog(m_core.get());
        dialog.show();
        child<QTreeWidget>(&dialog, "m_repositoriesView")->setCurrentItem(root(dialog, 2)->child(0));
        QString info;
        QString boxText;
        answerNextModal([&](QWidget *modal) {
            // The text is read before accept(), while the dialog is sure to exist, and compared
            // only after the click has returned.
            info = child<QLabel>(modal, "infotext")->text();
            child<QLineEdit>(modal, "usernameLineEdit")->setText(QStringLiteral("proxyuser"));
            child<QLineEdit>(modal, "passwordLineEdit")->setText(QStringLiteral("proxy-pw"));
            qobject_cast<QDialog *>(modal)->accept();
            answerNextModal([&](QWidget *box) {
                boxText = qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->done(QMessageBox::Close);
            });
        });
        child<QPushButton>(&dialog, "m_testRepository")->click();
        // Taken out before the checks because a failed check leaves the function at once, and
        // prompt is a local that goes with it.
        CredentialsPrompt::setDialogPrompt(nullptr);
        QCOMPARE(info, QStringLiteral("The proxy 127.0.0.1:%1 requires a username and password.").arg(proxy.port()));
        QCOMPARE(boxText, QStringLiteral("The repository was tested successfully."));
        // The origin can be reached directly as well, so success alone proves little. An entry in
        // the proxy's log shows that the request took the intended way.
        QVERIFY(!proxy.accessLog().isEmpty());
    }

    void testWithShownProxy_data()
    {
        QTest::addColumn<QString>("proxy");      // "refusing" or "recording"
        QTest::addColumn<bool>("direct");        // the origin is reachable without the proxy
        QTest::addColumn<bool>("succeeded");

        // In the first two rows a direct request would succeed, so the expected failure shows that
        // the dialog does not fall back to a direct connection. In the third row success is
        // possible only by way of the proxy.
        QTest::newRow("refusing proxy, origin reachable directly") << "refusing" << true << false;
        QTest::newRow("recording proxy that fails, origin reachable directly") << "recording" << true << false;
        QTest::newRow("recording proxy, origin only through it") << "recording" << false << true;
    }

    // No proxy is saved; the dialog shows a manual one. Test goes through the
    // proxy as shown, and the saved settings stay as they are.
    void testWithShownProxy()
    {
        QFETCH(QString, proxy);
        QFETCH(bool, direct);
        QFETCH(bool, succeeded);

        const QByteArray updates = "<Updates><ApplicationName>{AnyApplication}</ApplicationName></Updates>";
        TestHttpServer origin;
        origin.serveFile("/repo/Updates.xml", updates);
        QVERIFY2(origin.start(), qPrintable(origin.errorString()));
        // Reached by name through the proxy only; the name does not resolve.
        const QUrl repositoryUrl = direct ? origin.url(QStringLiteral("/repo"))
                                          : QUrl(QStringLiteral("http://repository.invalid/repo"));

        TestHttpServer recorder;
        // A client sends the full address as the request target when it talks to an HTTP proxy, so
        // the handler can tell the rows apart. A target at repository.invalid gets the file and
        // the test succeeds; the origin's own address gets 502 and the test fails.
        recorder.route("/repo/Updates.xml", [updates](const TestHttpServer::Request &request) {
            if (request.target.startsWith("http://repository.invalid/"))
                return TestHttpServer::file(request, updates);
            return TestHttpServer::status(502);
        });
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        quint16 proxyPort = recorder.port();
        // The port of a listener that is already closed refuses connections. The recorder keeps
        // running but is never addressed in this row, so its list of requests has to stay empty.
        if (proxy == QLatin1String("refusing")) {
            QTcpServer listener;
            QVERIFY(listener.listen(QHostAddress::LocalHost));
            proxyPort = listener.serverPort();
            listener.close();
        }

        m_core->settings().setUserRepositories({ Repository(repositoryUrl, false, false) });
        SettingsDialog dialog(m_core.get());
        dialog.show();
        // These values go into the widgets only. The dialog is never accepted, so nothing here
        // reaches the core's settings.
        child<QRadioButton>(&dialog, "m_manualProxySettings")->setChecked(true);
        child<QLineEdit>(&dialog, "m_httpProxy")->setText(QStringLiteral("127.0.0.1"));
        child<QSpinBox>(&dialog, "m_httpProxyPort")->setValue(proxyPort);
        child<QTreeWidget>(&dialog, "m_repositoriesView")->setCurrentItem(root(dialog, 2)->child(0));

        QString boxText;
        QString details;
        answerNextModal([&](QWidget *box) {
            auto *message = qobject_cast<QMessageBox *>(box);
            boxText = message->text();
            details = message->detailedText();
            // The row name becomes part of the file name, which keeps the rows from overwriting
            // each other's image. The comma with its space has to go first: "recording proxy,
            // origin only through it" gives "recording-proxy-origin-only-through-it", whereas
            // replacing spaces first would leave the comma behind.
            message->grab().save(screenshotPath(QStringLiteral("settings-shown-proxy-")
                                                + QString::fromLatin1(QTest::currentDataTag())
                                                      .replace(QLatin1String(", "), QLatin1String("-"))
                                                      .replace(QLatin1Char(' '), QLatin1Char('-'))));
            message->done(QMessageBox::No);
        });
        child<QPushButton>(&dialog, "m_testRepository")->click();
        QCOMPARE(boxText, succeeded ? QStringLiteral("The repository was tested successfully.")
                                    : QStringLiteral("An error occurred while testing this repository."));
        // A failure has to come with details, though their wording depends on the row and is not
        // checked.
        if (!succeeded)
            QVERIFY(!details.isEmpty());
        // Requests must be recorded in both recording rows, including the one that ends in 502,
        // and none in the refusing row.
        QCOMPARE(recorder.requests().isEmpty(), proxy == QLatin1String("refusing"));
        // The target must be the full repository address followed by the file name; checking only
        // the start leaves room for a query after it. Without requests the loop has nothing to
        // check.
        for (const TestHttpServer::Request &request : recorder.requests())
            QVERIFY2(request.target.startsWith(repositoryUrl.toEncoded() + "/Updates.xml"), request.target.constData());
        // Nothing went past the proxy to the origin.
        QVERIFY(origin.requests().isEmpty());
        QCOMPARE(m_core->settings().proxyType(), Settings::NoProxy);
    }
};

// Provides a main() that creates the application object, runs the private slots as tests and
// returns the number of failures. The class is declared in a source file, so its moc code has to
// be included after it.
QTEST_MAIN(tst_SettingsDialog)

#include "tst_settingsdialog.moc"
