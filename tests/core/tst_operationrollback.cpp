/*
 * Exercises how the engine runs, undoes and rolls back operations, using probe operations that
 * count their calls and fail or throw on demand. Tests reach the engine directly through engine()
 * or from outside through rollBackInstallation() and commitSessionOperations(), then read what the
 * probes left behind: a call count, a thread, an order list or a captured value. init() builds a
 * new installer core before each test and cleanup() ends it. The message box handler and the
 * progress coordinator are shared by the whole process, so their state has to be set back between
 * tests.
 */
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarymarker.h"
#include "errors.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "progresscoordinator.h"
#include "updateoperation.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

// An operation whose undo fails as often as told, and that records where
// and how often its steps ran.
class ProbeOperation : public QObject, public UpdateOperation
{
    Q_OBJECT

public:
    explicit ProbeOperation(PackageManagerCore *core, const QString &name = QStringLiteral("Probe"))
        : UpdateOperation(core)
    {
        setName(name);
    }

    // Returns nothing, so a probe cannot report a failed backup: the "backup" row of
    // threadedStep() has failures = 1 and still expects true.
    void backup() override { record(); }
    bool performOperation() override { record(); return result(); }
    bool undoOperation() override
    {
        // Recorded before anything can throw or fail, so that failed tries count too. With
        // failures = 2, three calls return false, false and true, and calls ends at 3.
        record();
        // Copied out at this moment because the engine may change the value before the undo and
        // delete the operation after it.
        if (forceRemovalAtUndo)
            *forceRemovalAtUndo = value(QStringLiteral("forceremoval"));
        if (throwAtUndo)
            throw Tavlo::Error(QStringLiteral("undo threw"));
        if (failures > 0) {
            --failures;
            setErrorString(QStringLiteral("still busy"));
            return false;
        }
        return true;
    }
    bool testOperation() override { return true; }

    int calls = 0;
    int failures = 0;
    bool throwAtUndo = false;
    QThread *thread = nullptr;
    // Both pointers are optional and not owned; they point to locals of the test, which must
    // outlive the last undo.
    QVariant *forceRemovalAtUndo = nullptr;
    QStringList *undoOrder = nullptr;

Q_SIGNALS:
    void progressChanged(double progress);
    void outputTextChanged(const QString &text);

private:
    // Runs in whatever thread the engine picks and takes no lock. The tests read the fields only
    // after the engine call has returned.
    void record()
    {
        ++calls;
        thread = QThread::currentThread();
        if (undoOrder)
            undoOrder->append(objectName().isEmpty() ? name() : objectName());
    }
    bool result() const { return failures == 0; }
};

// An operation that is no QObject.
class PlainOperation : public UpdateOperation
{
public:
    PlainOperation() : UpdateOperation(nullptr) {}
    void backup() override {}
    bool performOperation() override { return true; }
    bool undoOperation() override { return true; }
    bool testOperation() override { return true; }
};

} // namespace

class tst_OperationRollback : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_target;
    std::unique_ptr<PackageManagerCore> m_core;

    PackageManagerCorePrivate *engine() const { return PackageManagerCorePrivate::get(m_core.get()); }

    QStringList statuses(QSignalSpy &spy) const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            texts.append(arguments.first().toString());
        return texts;
    }

private slots:
    void init()
    {
        QVERIFY(m_target.isValid());
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>(),
            QString(), QString(), QString(), Protocol::Mode(1),
            QHash<QString, QString> { { QStringLiteral("TargetDir"), m_target.path() } });
        // rollBack() switches this to Default, and the handler outlives the core, so each test
        // starts from AskUser again. Automatic answers are not cleared here; a test that sets one
        // takes it back itself.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::AskUser);
        ProgressCoordinator::instance()->reset();
    }

    void cleanup()
    {
        // Ends the old core before init() creates the next; the assignment in init() alone would
        // build the new one while the old still existed.
        m_core.reset();
    }

    void threadedStep_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("expected");

        QTest::newRow("backup") << int(PackageManagerCorePrivate::Backup) << 1 << true;
        QTest::newRow("perform") << int(PackageManagerCorePrivate::Perform) << 0 << true;
        QTest::newRow("failed perform") << int(PackageManagerCorePrivate::Perform) << 1 << false;
        QTest::newRow("undo") << int(PackageManagerCorePrivate::Undo) << 0 << true;
    }

    void threadedStep()
    {
        QFETCH(int, type);
        QFETCH(int, failures);
        QFETCH(bool, expected);

        ProbeOperation operation(m_core.get());
        operation.failures = failures;
        QCOMPARE(PackageManagerCorePrivate::performOperationThreaded(&operation,
                     PackageManagerCorePrivate::OperationType(type)), expected);
        QCOMPARE(operation.calls, 1);
        QVERIFY(operation.thread != QThread::currentThread());
    }

    // An exception must not leave a thread's own function, so the engine has to carry it over to
    // the calling thread, with its message intact.
    void threadedStepThrows()
    {
        ProbeOperation operation(m_core.get());
        operation.throwAtUndo = true;
        try {
            PackageManagerCorePrivate::performOperationThreaded(&operation,
                                                                PackageManagerCorePrivate::Undo);
            QFAIL("no exception");
        } catch (const Tavlo::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("undo threw"));
        }
    }

    void countProgressOperations()
    {
        ProbeOperation probe(m_core.get());
        PlainOperation plain;
        // Counts list entries, not distinct objects: the probe is listed twice and counts twice,
        // the plain operation is passed over, which gives 2 out of 3 entries.
        QCOMPARE(PackageManagerCorePrivate::countProgressOperations({ &probe, &plain, &probe }), 2);
    }

    void undoList()
    {
        QStringList order;
        QList<UpdateOperation *> operations;
        // These turn null when the engine deletes an operation, which the last argument of
        // runUndoOperations() asks for. Tests with operations on the stack pass false.
        QList<QPointer<ProbeOperation>> watched;
        for (const char *name : { "c", "b", "a" }) {
            auto *operation = new ProbeOperation(m_core.get());
            operation->setObjectName(QLatin1String(name));
            operation->undoOrder = &order;
            operations.append(operation);
            watched.append(operation);
        }
        // An operation of the engine itself: its failure is never asked about.
        static_cast<ProbeOperation *>(operations.at(1))->failures = 1;

        QSignalSpy status(ProgressCoordinator::instance(),
                          &ProgressCoordinator::additionalProgressStatusChanged);
        engine()->runUndoOperations(operations, 1.0 / 3, true);
        QCOMPARE(order, (QStringList { "operation_0", "operation_1", "operation_2" }));
        // The middle operation fails its undo and still counts as rolled back, so the numbers run
        // on to 3 of 3.
        QCOMPARE(statuses(status), (QStringList { "1 of 3 operations rolled back.",
                                                  "2 of 3 operations rolled back.",
                                                  "3 of 3 operations rolled back.",
                                                  "Rollbacks complete." }));
        for (const QPointer<ProbeOperation> &operation : watched)
            QVERIFY(operation.isNull());
    }

    void undoStopsWhenCanceled()
    {
        ProbeOperation operation(m_core.get());
        m_core->setCanceled();
        try {
            engine()->runUndoOperations({ &operation }, 1, false);
            QFAIL("no exception");
        } catch (const Tavlo::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Installation canceled by user"));
        }
        // The cancellation is noticed before the first undo, so not even one operation is touched.
        QCOMPARE(operation.calls, 0);
    }

    void undoUnknownErrorIsReported()
    {
        ProbeOperation operation(m_core.get());
        operation.throwAtUndo = true;
        try {
            // A throwing undo leaves this function as an exception. rollBackInstallation() goes on
            // with the next operation instead, as rollBack() shows.
            engine()->runUndoOperations({ &operation }, 1, false);
            QFAIL("no exception");
        } catch (const Tavlo::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("undo threw"));
        }
    }

    void failedComponentUndoIsAsked_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("calls");

        // Calls are the first try plus the retries: Ignore stops after 1 try, and two failures
        // answered with Retry need 1 + 2 = 3.
        QTest::newRow("ignore") << false << 100 << 1;
        QTest::newRow("retry until it works") << true << 2 << 3;
        // An automatic Retry gives up after five more tries.
        QTest::newRow("retry for ever") << true << 100 << 6;
    }

    void failedComponentUndoIsAsked()
    {
        QFETCH(bool, retry);
        QFETCH(int, failures);
        QFETCH(int, calls);

        MessageBoxHandler *boxes = MessageBoxHandler::instance();
        boxes->setAutomaticAnswer(QStringLiteral("installationErrorWithIgnore"),
                                  retry ? QMessageBox::Retry : QMessageBox::Ignore);
        ProbeOperation operation(m_core.get());
        // An operation with a component has its failure put to the message box handler; the
        // failing one in undoList() has none and is passed over without a question.
        operation.setValue(QStringLiteral("component"), QStringLiteral("A"));
        operation.failures = failures;
        // Announced for this row alone, since an announced message that does not arrive fails the
        // test.
        if (calls == 6)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("still fails after 5 retries"));
        engine()->runUndoOperations({ &operation }, 1, false);
        QCOMPARE(operation.calls, calls);
        boxes->setAutomaticAnswer(QStringLiteral("installationErrorWithIgnore"), QMessageBox::NoButton);
    }

    void rollBackWithoutOperations()
    {
        QSignalSpy title(m_core.get(), &PackageManagerCore::titleMessageChanged);
        m_core->rollBackInstallation();
        QCOMPARE(title.count(), 1);
        QCOMPARE(title.first().first().toString(), QStringLiteral("Canceling the Installer"));
    }

    void rollBack()
    {
        QStringList order;
        QList<QPointer<ProbeOperation>> watched;
        // A reference to the engine's own list, so the check for an empty session sees what the
        // rollback removed.
        QList<UpdateOperation *> &session = engine()->m_performedOperationsCurrentSession;
        for (const char *name : { "Mkdir", "Copy", "Extract" }) {
            auto *operation = new ProbeOperation(m_core.get(), QLatin1String(name));
            operation->undoOrder = &order;
            operation->setValue(QStringLiteral("uninstall-only"), true);
            session.append(operation);
            watched.append(operation);
        }
        watched.at(1)->throwAtUndo = true;
        m_core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Default);
        m_core->rollBackInstallation();

        // The reverse of the order in which they were added. Copy throws, yet it is listed because
        // it records first, and Mkdir is still undone after it.
        QCOMPARE(order, (QStringList { "Extract", "Copy", "Mkdir" }));
        QVERIFY(session.isEmpty());
        for (const QPointer<ProbeOperation> &operation : watched)
            QVERIFY(operation.isNull());
    }

    void rollBackKeepsForcedRemovalOffForTheTarget()
    {
        auto *mkdir = new ProbeOperation(m_core.get(), QStringLiteral("Mkdir"));
        mkdir->setValue(QStringLiteral("uninstall-only"), true);
        mkdir->setValue(QStringLiteral("forceremoval"), true);
        // Starts invalid and becomes false only if the undo really ran and the engine had replaced
        // the true set above.
        QVariant seen;
        mkdir->forceRemovalAtUndo = &seen;
        engine()->m_performedOperationsCurrentSession.append(mkdir);
        m_core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
        m_core->rollBackInstallation();
        QCOMPARE(seen, QVariant(false));
    }

    void commitSessionOperations()
    {
        auto *operation = new ProbeOperation(m_core.get());
        engine()->m_performedOperationsCurrentSession.append(operation);
        const qsizetype stored = engine()->m_performedOperationsOld.size();
        m_core->commitSessionOperations();
        QVERIFY(engine()->m_performedOperationsCurrentSession.isEmpty());
        QCOMPARE(engine()->m_performedOperationsOld.size(), stored + 1);
        // The same pointer has moved to the other list; no copy is made.
        QCOMPARE(engine()->m_performedOperationsOld.last(), operation);
        // Stored operations make the core write its files when it ends.
        delete engine()->m_performedOperationsOld.takeLast();
    }
};

QTEST_MAIN(tst_OperationRollback)

#include "tst_operationrollback.moc"
