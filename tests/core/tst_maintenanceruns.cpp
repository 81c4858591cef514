/*
 * Drives whole maintenance runs, uninstalling and updating, against a temporary target folder and
 * checks what they undo, keep, report and leave on disk. Stored operations are replaced by journal
 * entries that note their own undo and can run a hook in the middle of a run. init() builds a
 * fresh folder and an uninstaller core for each test; tests of the other modes replace that core
 * before storing operations or setting values in it. Several checks reach into the private engine,
 * so they depend on its member names as well as its behaviour.
 */
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarymarker.h"
#include "component.h"
#include "installationsnapshot.h"
#include "localpackagehub.h"
#include "update.h"
#include "messageboxhandler.h"
#include "progresscoordinator.h"
#include "updateoperation.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

// An operation that records its undo in a shared journal and may run a
// hook there (to cancel the run halfway, for example).
class JournalOperation : public QObject, public UpdateOperation
{
    Q_OBJECT

public:
    // The journal is borrowed, not owned, and must outlive the operation. All operations of a test
    // share one, so it shows their undo order across components.
    JournalOperation(PackageManagerCore *core, const QString &label, QStringList *journal)
        : UpdateOperation(core), label(label), m_journal(journal)
    {
        setName(QStringLiteral("Journal"));
    }

    void backup() override {}
    bool performOperation() override { return true; }
    // The label is written before the hook runs, so an operation that cancels the run still
    // appears in the journal. It reports success in any case: a run that stops here does so
    // because of the core's state, not because an undo failed.
    bool undoOperation() override
    {
        m_journal->append(label);
        // Most operations have no hook, and calling an empty std::function would throw.
        if (onUndo)
            onUndo();
        return true;
    }
    bool testOperation() override { return true; }

    const QString label;
    std::function<void()> onUndo;

Q_SIGNALS:
    void progressChanged(double progress);

private:
    QStringList *m_journal;
};

// Takes one recorded emission of a spy, whose first argument is the text. The list must not be
// empty.
QString label(const QList<QVariant> &arguments)
{
    return arguments.first().toString();
}

} // namespace

class tst_MaintenanceRuns : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, while the target folder inside it is made anew for each
    // test. Things placed beside the target, such as the link to the home folder, must be removed
    // by the test that made them.
    QTemporaryDir m_root;
    QString m_target;
    std::unique_ptr<PackageManagerCore> m_core;
    QStringList m_journal;

    PackageManagerCorePrivate *engine() const { return PackageManagerCorePrivate::get(m_core.get()); }

    // Adds an operation as if an earlier run had performed it, so the order of the calls is the
    // order of installation, oldest first. Without a component name it counts as the engine's own.
    // It goes to the current core, so makeCore() must come before. The returned pointer may dangle
    // after a run, since undone operations can be deleted.
    JournalOperation *stored(const QString &label, const QString &component = QString())
    {
        auto *operation = new JournalOperation(m_core.get(), label, &m_journal);
        if (!component.isEmpty())
            operation->setValue(QStringLiteral("component"), component);
        engine()->m_performedOperationsOld.append(operation);
        return operation;
    }

    // Registers the component with the core as installed; the caller then chooses its install
    // action. Operations stored for a name that was never registered here belong, for the engine,
    // to a component that is gone.
    Component *installedComponent(const QString &name)
    {
        auto *component = new Component(m_core.get());
        component->setValue(QStringLiteral("Name"), name);
        component->setInstalled();
        m_core->appendRootComponent(component);
        return component;
    }

    // Shows what is left to undo later, in stored order. The cast holds only while everything in
    // the list came from stored().
    QStringList storedLabels() const
    {
        QStringList labels;
        for (UpdateOperation *operation : std::as_const(engine()->m_performedOperationsOld))
            labels.append(static_cast<JournalOperation *>(operation)->label);
        return labels;
    }

    // Replaces the core, and with it the engine that held the stored operations and values.
    // m_target must be set already, because it is passed on as the initial TargetDir.
    void makeCore(qint64 marker)
    {
        m_core = std::make_unique<PackageManagerCore>(marker, QList<OperationBlob>(), QString(),
            QString(), QString(), Protocol::Mode(1),
            QHash<QString, QString> { { QStringLiteral("TargetDir"), m_target } });
        // An uninstallation removes the running executable; here that would be
        // the test itself, so a stand-in in the target takes its place.
        engine()->m_installerBinaryPath = m_target + QStringLiteral("/maintenancetool");
        // The stand-in is no executable to write a maintenance tool from: the
        // runs here leave the tool and the record unwritten.
        m_core->disableWriteMaintenanceTool();
    }

private slots:
    // Runs before each data row too, so no row sees the journal, folder or core of the one before.
    void init()
    {
        QVERIFY(m_root.isValid());
        m_target = m_root.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(m_target));
        m_journal.clear();
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
        // The coordinator is one instance for the whole process and would otherwise carry its
        // state from one test into the next.
        ProgressCoordinator::instance()->reset();
        makeCore(BinaryMarker::Uninstaller);
    }

    // The core goes first, while the folder and the journal that its operations point to still
    // exist. Removing the folder is harmless when the run has already done so.
    void cleanup()
    {
        m_core.reset();
        QDir(m_target).removeRecursively();
    }

    void uninstallerUndoesNewestFirst_data()
    {
        QTest::addColumn<bool>("removeTargetDir");
        QTest::newRow("keep directory") << false;
        QTest::newRow("remove directory") << true;
    }

    void uninstallerUndoesNewestFirst()
    {
        QFETCH(bool, removeTargetDir);
        m_core->setValue(QStringLiteral("RemoveTargetDir"), removeTargetDir ? "true" : "false");
        // No stored operation knows this file. It can only disappear with the folder as a whole,
        // which makes the second row a test of the recursive removal and not of the undo.
        QFile userFile(m_target + QStringLiteral("/left.txt"));
        QVERIFY(userFile.open(QIODevice::WriteOnly));
        userFile.close();
        // The first operation has no component. An uninstallation undoes it as well, in contrast
        // to an update, which leaves such an operation in place.
        stored(QStringLiteral("mkdir"));
        stored(QStringLiteral("copy"), QStringLiteral("sample.tools"));
        stored(QStringLiteral("link"), QStringLiteral("sample.docs"));
        // Set beforehand to show that the run clears it: after an uninstallation there must be no
        // request left to write a tool.
        engine()->m_needToWriteMaintenanceTool = true;

        QSignalSpy started(m_core.get(), &PackageManagerCore::uninstallationStarted);
        QSignalSpy finished(m_core.get(), &PackageManagerCore::uninstallationFinished);
        // Connected to the shared coordinator, not to the core, as that is where the texts for the
        // user are emitted.
        QSignalSpy labels(ProgressCoordinator::instance(), &ProgressCoordinator::detailTextChanged);

        QVERIFY(engine()->runUninstaller());
        QCOMPARE(m_core->status(), PackageManagerCore::Success);
        QCOMPARE(m_journal, (QStringList { "link", "copy", "mkdir" }));
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!engine()->m_needToWriteMaintenanceTool);
        // Guards the next check, since last() requires a list that is not empty.
        QVERIFY(!labels.isEmpty());
        QCOMPARE(label(labels.last()), QStringLiteral("\nRemoval completed successfully."));
        QCOMPARE(QFileInfo::exists(m_target), !removeTargetDir);
    }

    void cancelledUninstallationIsAborted()
    {
        stored(QStringLiteral("first"));
        JournalOperation *second = stored(QStringLiteral("second"));
        stored(QStringLiteral("third"));
        // Cancels from within the second undo. That undo still finishes, and the stop takes effect
        // before "first", so the journal ends with "second".
        second->onUndo = [this] { m_core->setCanceled(); };
        m_core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));

        QSignalSpy labels(ProgressCoordinator::instance(), &ProgressCoordinator::detailTextChanged);
        QVERIFY(!engine()->runUninstaller());
        QCOMPARE(m_core->status(), PackageManagerCore::Canceled);
        QCOMPARE(m_journal, (QStringList { "third", "second" }));
        QCOMPARE(label(labels.last()), QStringLiteral("\nRemoval aborted."));
        // Removal of the folder was requested, but it belongs to the end of a complete run; a
        // cancelled one must not reach it.
        QVERIFY(QFileInfo::exists(m_target));
    }

    void purgeRefusesHomeAndRoot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("home") << "home";
        QTest::newRow("link to home") << "link";
    }

    void purgeRefusesHomeAndRoot()
    {
        // In both rows the target is the home folder; the second reaches it through a link, so
        // comparing the two paths as text would not be enough.
        QFETCH(QString, kind);
        // The run sees the temporary target as the home folder.
        const QByteArray home = qgetenv("HOME");
        // Set before the target is configured and the run started, so that both the direct query
        // and the run see the same home.
        qputenv("HOME", QFile::encodeName(m_target));
        QString target = m_target;
        if (kind == QLatin1String("link")) {
            target = m_root.filePath(QStringLiteral("home-link"));
            QVERIFY(QFile::link(m_target, target));
        }
        QFile mine(m_target + QStringLiteral("/mine.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.close();

        m_core->setValue(QStringLiteral("TargetDir"), target);
        m_core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
        stored(QStringLiteral("copy"), QStringLiteral("sample.tools"));
        // The outcomes are stored and checked further down, after HOME is back, because a failing
        // QVERIFY leaves the function at once.
        const bool protectedHome = PackageManagerCorePrivate::isProtectedDirectory(target);
        const bool result = engine()->runUninstaller();
        qputenv("HOME", home);
        QFile::remove(m_root.filePath(QStringLiteral("home-link")));

        QVERIFY(protectedHome);
        // Refusing to remove the folder is not a failure: the run succeeds and the copy is still
        // undone, but the user's file stays.
        QVERIFY(result);
        QVERIFY(mine.exists());
        QCOMPARE(m_journal, QStringList { "copy" });
        QVERIFY(PackageManagerCorePrivate::isProtectedDirectory(QStringLiteral("/")));
        // The path has to be normalised first: "/tmp/.." is the root under another name.
        QVERIFY(PackageManagerCorePrivate::isProtectedDirectory(QStringLiteral("/tmp/..")));
        // The counterpart: an ordinary folder must not be refused, or RemoveTargetDir would never
        // take effect.
        QVERIFY(!PackageManagerCorePrivate::isProtectedDirectory(m_root.path()));
    }

    // Each stored operation stands for one case of the choice between keeping and undoing. The
    // engine's own and those of a kept component stay. Those of a removed component go, and so do
    // those of a component the core no longer knows.
    void updateKeepsOrUndoes()
    {
        makeCore(BinaryMarker::PackageManager);
        m_core->setValue(QStringLiteral("installedOperationAreSorted"), QStringLiteral("true"));
        Component *kept = installedComponent(QStringLiteral("sample.kept"));
        kept->setInstallAction(ComponentModelHelper::KeepInstalled);
        Component *removed = installedComponent(QStringLiteral("sample.removed"));
        removed->setInstallAction(ComponentModelHelper::Uninstall);

        stored(QStringLiteral("engine mkdir"));
        stored(QStringLiteral("kept copy"), QStringLiteral("sample.kept"));
        stored(QStringLiteral("removed copy"), QStringLiteral("sample.removed"));
        JournalOperation *uninstallOnly = stored(QStringLiteral("removed link"),
                                                 QStringLiteral("sample.removed"));
        // Marks an operation that an update must not undo even though its component is removed. It
        // stays stored, as "removed link" in the result shows.
        uninstallOnly->setValue(QStringLiteral("uninstall-only"), true);
        stored(QStringLiteral("gone copy"), QStringLiteral("sample.gone"));
        stored(QStringLiteral("removed env"), QStringLiteral("sample.removed"));

        QSignalSpy started(m_core.get(), &PackageManagerCore::installationStarted);
        QSignalSpy labels(ProgressCoordinator::instance(), &ProgressCoordinator::detailTextChanged);
        QVERIFY(engine()->runPackageUpdater());
        QCOMPARE(m_core->status(), PackageManagerCore::Success);
        QCOMPARE(started.size(), 1);
        // Newest first across components: "gone copy" was stored between two operations of the
        // removed component and is undone between them, not in a group of its own.
        QCOMPARE(m_journal, (QStringList { "removed env", "gone copy", "removed copy" }));
        QCOMPARE(storedLabels(), (QStringList { "engine mkdir", "kept copy", "removed link" }));
        // The run's end writes the tool's data and the record, then says so.
        QVERIFY(labels.size() >= 2);
        QCOMPARE(label(labels.at(labels.size() - 2)), QStringLiteral("\nWriting the installation's record."));
        QCOMPARE(label(labels.last()), QStringLiteral("\nUpdate finished!"));
        // Collects all texts because the position of this message among the progress texts is not
        // fixed, unlike that of the two closing ones.
        QStringList texts;
        for (const QList<QVariant> &arguments : std::as_const(labels))
            texts.append(label(arguments));
        QVERIFY(texts.contains(QStringLiteral("Removing deselected components...")));
    }

    // Before the first file of a component goes, components.xml on disk marks
    // it pending, so a kill during the undo never leaves it listed as whole.
    void registryMarksUndoneComponentsFirst()
    {
        const QString registry = m_target + QStringLiteral("/components.xml");
        {
            // The inner scope ends this hub before the core is created, so that it does not
            // overlap with the engine's own hub for the same file.
            LumoUpdater::LocalPackageHub hub;
            hub.setFileName(registry);
            for (const char *name : { "sample.kept", "sample.removed" }) {
                hub.addPackage(QLatin1String(name), QStringLiteral("1.0"), QString(), { QString(), false },
                               QString(), 0, {}, {}, false, false, 0, QString(), false, false, QString());
            }
        }
        makeCore(BinaryMarker::PackageManager);
        m_core->setValue(QStringLiteral("installedOperationAreSorted"), QStringLiteral("true"));
        installedComponent(QStringLiteral("sample.kept"))->setInstallAction(ComponentModelHelper::KeepInstalled);
        installedComponent(QStringLiteral("sample.removed"))->setInstallAction(ComponentModelHelper::Uninstall);
        stored(QStringLiteral("kept copy"), QStringLiteral("sample.kept"));
        QStringList seen;
        for (const QString &label : { QStringLiteral("removed copy"), QStringLiteral("removed env") }) {
            // Reads the file through a new hub instead of asking the engine's, because a process
            // started after a kill would have nothing but the file. The captured locals outlive
            // the run that calls the hook.
            stored(label, QStringLiteral("sample.removed"))->onUndo = [&seen, &registry] {
                LumoUpdater::LocalPackageHub onDisk;
                onDisk.setFileName(registry);
                for (const LumoUpdater::LocalPackage &package : onDisk.packageInfos())
                    seen.append(package.name + (package.pending ? QStringLiteral(" pending") : QString()));
            };
        }

        QVERIFY(engine()->runPackageUpdater());
        QCOMPARE(m_journal, (QStringList { "removed env", "removed copy" }));
        // Two undos see two packages each, hence four entries. The mark is there already in the
        // first pair, taken during the very first undo, and the kept package never carries it.
        QCOMPARE(seen, (QStringList { "sample.kept", "sample.removed pending",
                                      "sample.kept", "sample.removed pending" }));
        // After a complete run the pending entry is not just cleared but removed together with its
        // package.
        QCOMPARE(engine()->m_localPackageHub->packageNames(), QStringList { "sample.kept" });
        QVERIFY(!engine()->m_localPackageHub->packageInfo(QStringLiteral("sample.kept")).pending);
    }

    // A run stopped halfway through the undo: with a snapshot the files, the
    // registry and the stored operations are as before; without one, what
    // was undone is gone for good, nothing dangles and the component stays
    // pending for the next update.
    void stoppedUndo_data()
    {
        QTest::addColumn<bool>("linksWork");
        QTest::newRow("snapshot") << true;
        QTest::newRow("no snapshot") << false;
    }
    void stoppedUndo()
    {
        QFETCH(bool, linksWork);
        // A real file, so that the undo has something to destroy and the snapshot something to
        // bring back. Its content is compared at the end, not merely its existence.
        const QString file = m_target + QStringLiteral("/data/a.txt");
        QVERIFY(QDir().mkpath(m_target + QStringLiteral("/data")));
        QFile written(file);
        // write() returns the number of bytes, 7 for "content"; a short write would make the later
        // comparison meaningless.
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("content") == 7);
        written.close();
        const QString registry = m_target + QStringLiteral("/components.xml");
        {
            LumoUpdater::LocalPackageHub hub;
            hub.setFileName(registry);
            hub.addPackage(QStringLiteral("sample.a"), QStringLiteral("1.0"), QString(), { QString(), false },
                           QString(), 0, {}, {}, false, false, 0, QString(), false, false, QString());
        }
        // linker() returns a reference to a function pointer shared by the whole process.
        // Replacing it with one that returns -1 makes each link fail, as on a file system without
        // links, and the engine then has to go on without a snapshot.
        const InstallationSnapshot::Linker realLinker = InstallationSnapshot::linker();
        if (!linksWork)
            InstallationSnapshot::linker() = [](const char *, const char *) { return -1; };
        // Restores the real function on every way out, including the early return of a failed
        // check; otherwise later tests would run without snapshots.
        const auto restoreLinker = qScopeGuard([realLinker] { InstallationSnapshot::linker() = realLinker; });

        makeCore(BinaryMarker::PackageManager);
        m_core->setValue(QStringLiteral("installedOperationAreSorted"), QStringLiteral("true"));
        stored(QStringLiteral("engine mkdir"));
        // QPointer turns null when its object is deleted, so the test can tell a kept operation
        // from a discarded one without touching freed memory. "sample.a" is in the registry but
        // not registered with the core, so its operations are due for undoing.
        QPointer<JournalOperation> first = stored(QStringLiteral("first"), QStringLiteral("sample.a"));
        QPointer<JournalOperation> second = stored(QStringLiteral("second"), QStringLiteral("sample.a"));
        QPointer<JournalOperation> third = stored(QStringLiteral("third"), QStringLiteral("sample.a"));
        // Undo runs backwards: "third" deletes the file, "second" cancels, and "first" is not
        // reached. The stop thus falls after real damage has been done.
        third->onUndo = [&file] { QFile::remove(file); };
        second->onUndo = [this] { m_core->setCanceled(); };

        QSignalSpy labels(ProgressCoordinator::instance(), &ProgressCoordinator::detailTextChanged);
        QVERIFY(!engine()->runPackageUpdater());
        QCOMPARE(m_core->status(), PackageManagerCore::Canceled);
        QCOMPARE(m_journal, (QStringList { "third", "second" }));
        QCOMPARE(label(labels.last()), QStringLiteral("\nUpdate aborted!"));
        QVERIFY(!engine()->m_needToWriteMaintenanceTool);
        // The snapshot folder must be gone in both rows, whether it was used for restoring or
        // could not be made.
        QVERIFY(!QFileInfo::exists(m_target + QLatin1Char('/') + InstallationSnapshot::folderName()));
        LumoUpdater::LocalPackageHub onDisk;
        onDisk.setFileName(registry);
        // With a snapshot the component is whole again and the mark is taken back. Without one it
        // must stay, both on disk and in the engine's hub; if the two differed, a later write
        // could lose the mark.
        QCOMPARE(onDisk.packageInfo(QStringLiteral("sample.a")).pending, !linksWork);
        QCOMPARE(engine()->m_localPackageHub->packageInfo(QStringLiteral("sample.a")).pending, !linksWork);
        QVERIFY(!first.isNull());
        if (linksWork) {
            // The operations must be the same objects, put back in their old places, since they
            // are needed for the next undo.
            QVERIFY(!third.isNull() && !second.isNull());
            QCOMPARE(storedLabels(), (QStringList { "engine mkdir", "first", "second", "third" }));
            QFile back(file);
            QVERIFY(back.open(QIODevice::ReadOnly));
            QCOMPARE(back.readAll(), QByteArray("content"));
        } else {
            // What was undone is deleted and dropped from the list, so a later run can't undo it
            // twice. "first" remains as the work still to be done.
            QVERIFY(third.isNull() && second.isNull());
            QCOMPARE(storedLabels(), (QStringList { "engine mkdir", "first" }));
            QVERIFY(!QFileInfo::exists(file));
        }
    }

    // Each row pairs an installed state with an offered package. An invalid "essential" means the
    // entry is absent, and "isUpdate" says whether the package is taken as an update.
    void updaterPackages_data()
    {
        QTest::addColumn<QString>("installedVersion");
        QTest::addColumn<QString>("installedSha1");
        QTest::addColumn<QDate>("lastUpdate");
        QTest::addColumn<QString>("remoteVersion");
        QTest::addColumn<QString>("remoteSha1");
        QTest::addColumn<QString>("releaseDate");
        QTest::addColumn<QVariant>("essential");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("isUpdate");

        const QDate march(2026, 3, 1);
        // The release falls on the day of the last update, and equal dates still count.
        QTest::newRow("newer version") << "1.0" << "" << march << "1.1" << "" << "2026-03-01"
                                       << QVariant() << false << true;
        // A later release date alone is no reason to update when the version is the same.
        QTest::newRow("same version") << "1.0" << "" << march << "1.0" << "" << "2026-03-02"
                                      << QVariant() << false << false;
        // The version stands still, but the checksums differ, which is enough for an update.
        QTest::newRow("content changed") << "1.0" << "aaaa" << march << "1.0" << "bbbb"
                                         << "2026-03-02" << QVariant() << false << true;
        // Released one day before the last update. The date wins over the higher version 2.0.
        QTest::newRow("released before last update") << "1.0" << "" << march << "2.0" << ""
                                                     << "2026-02-28" << QVariant() << false << false;
        QTest::newRow("not installed, empty essential") << "" << "" << QDate() << "1.0" << ""
                                                        << "2026-01-01" << QVariant(QString())
                                                        << false << true;
        QTest::newRow("not installed, no essential") << "" << "" << QDate() << "1.0" << ""
                                                     << "2026-01-01" << QVariant() << false << false;
        // The entry exists but says "False", which has the same effect as leaving it out.
        QTest::newRow("not installed, essential False") << "" << "" << QDate() << "1.0" << ""
                                                        << "2026-01-01" << QVariant("False")
                                                        << false << false;
        // A killed run was changing it: installed again whatever the version says.
        QTest::newRow("pending, same version") << "1.0" << "" << march << "1.0" << "" << "2026-03-02"
                                               << QVariant() << true << true;
        // Version and date would each rule this out; the pending mark overrides both.
        QTest::newRow("pending, released before last update") << "2.0" << "" << march << "2.0" << ""
                                                              << "2026-02-28" << QVariant() << true << true;
    }

    void updaterPackages()
    {
        QFETCH(QString, installedVersion);
        QFETCH(QString, installedSha1);
        QFETCH(QDate, lastUpdate);
        QFETCH(QString, remoteVersion);
        QFETCH(QString, remoteSha1);
        QFETCH(QString, releaseDate);
        QFETCH(QVariant, essential);
        QFETCH(bool, pending);
        QFETCH(bool, isUpdate);

        makeCore(BinaryMarker::Updater);
        QMap<QString, LumoUpdater::LocalPackage> installed;
        // Installed in each row but never offered, to show what becomes of packages the
        // repositories don't mention.
        LumoUpdater::LocalPackage orphan;
        orphan.name = QStringLiteral("sample.orphan");
        orphan.version = QStringLiteral("1.0");
        installed.insert(orphan.name, orphan);
        // Without a version the package is left out of the map altogether, which is how "not
        // installed" is expressed here.
        if (!installedVersion.isEmpty()) {
            LumoUpdater::LocalPackage local;
            local.name = QStringLiteral("sample.tools");
            local.version = installedVersion;
            local.contentSha1 = installedSha1;
            local.lastUpdateDate = lastUpdate;
            local.pending = pending;
            installed.insert(local.name, local);
        }
        LumoUpdater::UpdateInfo info;
        info.data.insert(QStringLiteral("Name"), QStringLiteral("sample.tools"));
        info.data.insert(QStringLiteral("Version"), remoteVersion);
        info.data.insert(QStringLiteral("ReleaseDate"), QDate::fromString(releaseDate, Qt::ISODate));
        if (!remoteSha1.isEmpty())
            info.data.insert(QStringLiteral("ContentSha1"), remoteSha1);
        // Inserted only when valid, so that a missing entry and one holding a value stay two
        // different cases.
        if (essential.isValid())
            info.data.insert(QStringLiteral("Essential"), essential.toString());
        LumoUpdater::Update update(PackageSource(QUrl(QStringLiteral("file:///repo")), 0), info);

        QSignalSpy finished(m_core.get(), &PackageManagerCore::finishUpdaterComponentsReset);
        // As in a tree fetch, which runs with the status Running.
        engine()->setStatus(PackageManagerCore::Running);
        QVERIFY(m_core->fetchUpdaterPackages({ &update }, installed));
        // The signal comes once even when there is nothing to update, so a listener can rely on it
        // to finish.
        QCOMPARE(finished.size(), 1);
        const QList<Component *> updates = engine()->m_updaterComponents;
        // Never more than one: the orphan must not be counted as an update of its own.
        QCOMPARE(updates.size(), isUpdate ? 1 : 0);
        if (isUpdate) {
            // An update is preselected, so that it is installed without the user having to mark
            // it.
            QVERIFY(updates.first()->isUpdateAvailable());
            QCOMPARE(updates.first()->checkState(), Qt::Checked);
        }
        // The installed package that no repository offers stays a dependency
        // of the update; without an update the lists are emptied.
        QStringList dependencies;
        for (const Component *component : std::as_const(engine()->m_updaterComponentsDeps))
            dependencies.append(component->name());
        QCOMPARE(dependencies.contains(QStringLiteral("sample.orphan")), isUpdate);
    }

    // The status travels as int, like the cast in the test, so the enum needs no metatype. The
    // last two columns of a row describe how the same runPackageUpdater() call ends.
    void updateEndings_data()
    {
        QTest::addColumn<bool>("completeUninstall");
        QTest::addColumn<bool>("essential");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("uninstallSignals");

        QTest::newRow("plain") << false << false << int(PackageManagerCore::Success) << false;
        QTest::newRow("essential") << false << true << int(PackageManagerCore::EssentialUpdated) << false;
        QTest::newRow("complete uninstall") << true << false << int(PackageManagerCore::Success) << true;
    }

    void updateEndings()
    {
        QFETCH(bool, completeUninstall);
        QFETCH(bool, essential);
        QFETCH(int, status);
        QFETCH(bool, uninstallSignals);

        makeCore(BinaryMarker::Updater);
        stored(QStringLiteral("engine mkdir"));
        // Both flags belong to the core created just above; set before makeCore() they would be
        // lost with the old one.
        m_core->setCompleteUninstallation(completeUninstall);
        m_core->setFoundEssentialUpdate(essential);
        QSignalSpy uninstallStarted(m_core.get(), &PackageManagerCore::uninstallationStarted);
        QSignalSpy installStarted(m_core.get(), &PackageManagerCore::installationStarted);

        QVERIFY(engine()->runPackageUpdater());
        QCOMPARE(int(m_core->status()), status);
        // Exactly one of the two start signals is expected. A complete removal requested in the
        // updater presents itself as an uninstallation, not as an installation.
        QCOMPARE(uninstallStarted.size(), uninstallSignals ? 1 : 0);
        QCOMPARE(installStarted.size(), uninstallSignals ? 0 : 1);
        // The engine's own operation is undone only by a complete removal.
        QCOMPARE(m_journal.size(), uninstallSignals ? 1 : 0);
    }
};

// Creates the application object that the core's signals and the singletons run under, then runs
// each private slot between init() and cleanup().
QTEST_MAIN(tst_MaintenanceRuns)

#include "tst_maintenanceruns.moc"
