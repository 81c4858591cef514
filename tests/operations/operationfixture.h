#ifndef TAVLO_TESTS_OPERATIONFIXTURE_H
#define TAVLO_TESTS_OPERATIONFIXTURE_H

#include "nobodyaccess.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <cstdio>
#include <memory>

// Fixtures for operation tests: a directory tree as a map, operations rebuilt
// from their stored text, and steps run by this test binary as user nobody.
namespace OperationFixture {

using Tree = QMap<QString, QString>;

// An operation that does nothing in its steps, for what the base does.
class TestOperation : public LumoUpdater::UpdateOperation
{
public:
    explicit TestOperation(Tavlo::AbstractPackageManager *core = nullptr,
                           const QString &name = QStringLiteral("Test"))
        : UpdateOperation(core)
    {
        setName(name);
    }

    void backup() override {}
    bool performOperation() override { return true; }
    bool undoOperation() override { return true; }
    bool testOperation() override { return true; }

    using UpdateOperation::checkArgumentCount;
    using UpdateOperation::deleteFileNowOrLater;
};

// Entries "name": content for files, "name/": "" for directories. A file name
// ending in a dot and six letters or digits is a backup; it shows as "name.~".
inline Tree snapshot(const QString &root)
{
    static const QRegularExpression backup(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString name = QDir(root).relativeFilePath(it.filePath());
        name.replace(backup, QStringLiteral(".~"));
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            tree.insert(name + QLatin1Char('/'), QString());
        } else {
            QFile file(it.filePath());
            tree.insert(name, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                             : QString());
        }
    }
    return tree;
}

inline void build(const QString &root, const Tree &tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        if (it.key().endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value().toUtf8());
    }
}

// "%1" in each argument stands for the fixture directory.
inline QStringList inDirectory(const QStringList &arguments, const QString &root)
{
    QStringList result;
    for (const QString &argument : arguments)
        result.append(QString(argument).replace(QLatin1String("%1"), root));
    return result;
}

// The operation as a later maintenance run gets it: created by name and read
// from the text that the core stores.
inline std::unique_ptr<LumoUpdater::UpdateOperation> rebuilt(
    const LumoUpdater::UpdateOperation &operation, Tavlo::AbstractPackageManager *core = nullptr)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> copy(
        LumoUpdater::UpdateOperationFactory::instance().create(operation.name(), core));
    if (copy && !copy->fromXml(operation.toXml().toString(1)))
        copy.reset();
    return copy;
}

// Helper mode: argv after the program is the operation name, then steps
// ("backup", "perform", "undo", "set:key=value"), "--" and the arguments.
// Prints one line per step: the step, its result, the error code and text.
inline int stepHelper(const QStringList &args)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(args.value(0), nullptr));
    const int separator = args.indexOf(QStringLiteral("--"));
    if (!operation || separator < 0)
        return 2;
    operation->setArguments(args.mid(separator + 1));
    for (const QString &step : args.mid(1, separator - 1)) {
        bool result = true;
        if (step.startsWith(QLatin1String("set:"))) {
            const QString assignment = step.mid(4);
            const int equals = assignment.indexOf(QLatin1Char('='));
            operation->setValue(assignment.left(equals), assignment.mid(equals + 1));
            continue;
        }
        if (step == QLatin1String("backup"))
            operation->backup();
        else if (step == QLatin1String("perform"))
            result = operation->performOperation();
        else if (step == QLatin1String("undo"))
            result = operation->undoOperation();
        std::printf("%s %d %d %s\n", qPrintable(step), int(result), operation->error(),
                    qPrintable(operation->errorString()));
    }
    std::fflush(stdout);
    return 0;
}

// Runs the steps in this binary as user nobody; empty when that is impossible.
// Another helper mode of the test's main can be named.
inline QStringList runAsNobody(const QStringList &helperArgs,
                               const QString &mode = QStringLiteral("operation-step"))
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return QStringList();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLO_TEST_HELPER"), mode);
    process.setProcessEnvironment(env);
    process.start(setpriv, QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                       QStringLiteral("--clear-groups"),
                                       QCoreApplication::applicationFilePath()} + helperArgs);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringList();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                         Qt::SkipEmptyParts);
}

// A test's main: the helper mode first, then the test object.
#define OPERATION_TEST_MAIN(TestObject)                                        \
    int main(int argc, char **argv)                                            \
    {                                                                          \
        QCoreApplication app(argc, argv);                                      \
        if (qgetenv("TAVLO_TEST_HELPER") == "operation-step")                  \
            return OperationFixture::stepHelper(app.arguments().mid(1));       \
        TestObject test;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&test, argc, argv);                                \
    }

} // namespace OperationFixture

#endif // TAVLO_TESTS_OPERATIONFIXTURE_H
