#ifndef TAVLO_TESTS_STOREDOPERATION_H
#define TAVLO_TESTS_STOREDOPERATION_H

#include "fixturefiles.h"

#include "init.h"
#include "operationfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>

#include <csignal>

// Operations undone by a later process from their stored text, and tests
// that keep HOME, the data home and temporary files in a directory of their own.
namespace StoredOperation {

using ::writeFile;

// Helper mode: argv after the program is the operation name and the file
// holding its stored text; prints "undo <result> <code> <text>".
inline int undoHelper(const QStringList &args)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(args.value(0), nullptr));
    QFile file(args.value(1));
    if (!operation || !file.open(QIODevice::ReadOnly)
            || !operation->fromXml(QString::fromUtf8(file.readAll()))) {
        return 2;
    }
    const bool result = operation->undoOperation();
    std::printf("undo %d %d %s\n", int(result), operation->error(), qPrintable(operation->errorString()));
    std::fflush(stdout);
    return 0;
}

// Undoes the operation in a second process from its stored text; returns
// what that process printed, its log included.
inline QString undoInChild(const LumoUpdater::UpdateOperation &operation)
{
    QTemporaryFile stored;
    if (!stored.open())
        return QString();
    stored.write(operation.toXml().toString(1).toUtf8());
    stored.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("stored-undo"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {operation.name(), stored.fileName()});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// Runs the steps in this binary with a limit on the size of written files;
// lines as OperationFixture::runAsNobody gives them.
inline QStringList runWithFileSizeLimit(qint64 bytes, const QStringList &helperArgs)
{
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        return QStringList();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("operation-step"));
    process.setProcessEnvironment(env);
    process.start(prlimit, QStringList{QStringLiteral("--fsize=%1").arg(bytes),
                                       QCoreApplication::applicationFilePath()} + helperArgs);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringList();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                         Qt::SkipEmptyParts);
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// HOME, XDG_DATA_HOME and TMPDIR below a directory that lives as long as the test.
inline void isolateEnvironment(const QTemporaryDir &root)
{
    // Steps run as another user reach the fixtures below it.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char *name : {"HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString path = root.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
}

// A test's main: the helper modes (with the framework's operations
// registered) first, then the test object.
#define STORED_OPERATION_TEST_MAIN(TestObject)                                 \
    int main(int argc, char **argv)                                            \
    {                                                                          \
        QCoreApplication app(argc, argv);                                      \
        const QByteArray helper = qgetenv("TAVLO_TEST_HELPER");                \
        if (!helper.isEmpty()) {                                               \
            std::signal(SIGXFSZ, SIG_IGN);                                     \
            Tavlo::init();                                                     \
            if (helper == "operation-step")                                    \
                return OperationFixture::stepHelper(app.arguments().mid(1));   \
            if (helper == "stored-undo")                                       \
                return StoredOperation::undoHelper(app.arguments().mid(1));    \
            return 2;                                                          \
        }                                                                      \
        TestObject test;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&test, argc, argv);                                \
    }

} // namespace StoredOperation

#endif // TAVLO_TESTS_STOREDOPERATION_H
