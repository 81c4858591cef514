#ifndef TAVLO_TESTS_ENVIRONMENTFIXTURE_H
#define TAVLO_TESTS_ENVIRONMENTFIXTURE_H

#include "init.h"
#include "operationfixture.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>

// A private environment per test (HOME, XDG_DATA_HOME, TMPDIR below one
// directory that user nobody can enter), and undo in a second process that
// rebuilds the operation from its stored text. The variables it sets are
// put back when it goes: the next test's folder is made in the same place
// as this one's, not below this one's removed TMPDIR (which Qt would take
// as the root folder).
namespace EnvironmentFixture {

class Environment
{
public:
    Environment()
    {
        static const QString startTempPath = QDir::tempPath();
        m_inStartFolder = QFileInfo(m_root.path()).absolutePath() == startTempPath;
        for (const char *name : scVariables) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.insert(name, qgetenv(name));
        }
        if (!m_root.isValid())
            return;
        QFile::setPermissions(m_root.path(), QFileDevice::Permissions(0x7755));
        for (const char *name : {"home", "data", "tmp"})
            QDir().mkpath(path(QString::fromLatin1(name)));
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        // Child processes read both settings scopes from here too.
        qputenv("TAVLO_TEST_USER_SETTINGS", QFile::encodeName(path("user")));
        qputenv("TAVLO_TEST_SYSTEM_SETTINGS", QFile::encodeName(path("system")));
        useSettingsPaths();
    }

    ~Environment()
    {
        for (const char *name : scVariables) {
            if (m_saved.contains(name))
                qputenv(name, m_saved.value(name));
            else
                qunsetenv(name);
        }
    }

    static void useSettingsPaths()
    {
        if (qEnvironmentVariableIsSet("TAVLO_TEST_USER_SETTINGS")) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               qEnvironmentVariable("TAVLO_TEST_USER_SETTINGS"));
            QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                               qEnvironmentVariable("TAVLO_TEST_SYSTEM_SETTINGS"));
        }
    }

    bool isValid() const { return m_root.isValid() && m_inStartFolder; }
    QString root() const { return m_root.path(); }
    QString path(const QString &name) const { return m_root.filePath(name); }

private:
    static constexpr const char *scVariables[] = {"HOME", "XDG_DATA_HOME", "TMPDIR", "TAVLO_TEST_USER_SETTINGS",
                                                  "TAVLO_TEST_SYSTEM_SETTINGS"};
    // Made before the variables change, in the TMPDIR the test started with.
    QTemporaryDir m_root;
    bool m_inStartFolder = false;
    QHash<QByteArray, QByteArray> m_saved;
};

inline QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<none>");
    return QString::fromUtf8(file.readAll());
}

inline void writeTextFile(const QString &path, const QString &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content.toUtf8());
}

// Helper mode "perform-xml": argv after the program is the operation name,
// "--" and its arguments; prints "perform <result> <error> <text>" and then
// the stored form on one line.
inline int performHelper(const QStringList &args)
{
    Environment::useSettingsPaths();
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(args.value(0), nullptr));
    if (!operation || args.value(1) != QLatin1String("--"))
        return 2;
    operation->setArguments(args.mid(2));
    operation->backup();
    const bool result = operation->performOperation();
    std::printf("perform %d %d %s\n%s\n", int(result), operation->error(),
                qPrintable(operation->errorString()), qPrintable(operation->toXml().toString(-1)));
    std::fflush(stdout);
    return 0;
}

// Runs performHelper as user nobody; empty when that is impossible.
inline QStringList performAsNobody(const QStringList &args)
{
    return OperationFixture::runAsNobody(args, QStringLiteral("perform-xml"));
}

// An operation from the factory, with its arguments.
inline std::unique_ptr<LumoUpdater::UpdateOperation> create(const QString &name,
                                                            const QStringList &arguments,
                                                            Tavlo::AbstractPackageManager *core = nullptr)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(name, core));
    if (operation)
        operation->setArguments(arguments);
    return operation;
}

// Helper mode "undo-xml": argv after the program is the operation name and a
// file with its stored text; prints "undo <result> <error> <text>".
inline int undoHelper(const QStringList &args)
{
    Environment::useSettingsPaths();
    QFile file(args.value(1));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(args.value(0), nullptr));
    if (!operation || !operation->fromXml(QString::fromUtf8(file.readAll())))
        return 2;
    const bool result = operation->undoOperation();
    std::printf("undo %d %d %s\n", int(result), operation->error(),
                qPrintable(operation->errorString()));
    std::fflush(stdout);
    return 0;
}

// Undoes the operation in a second process, as a later maintenance run does.
inline QString undoInChild(const LumoUpdater::UpdateOperation &operation, const QString &tempDir)
{
    const QString xmlFile = tempDir + QStringLiteral("/operation.xml");
    writeTextFile(xmlFile, operation.toXml().toString(1));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("undo-xml"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {operation.name(), xmlFile});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("helper failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace EnvironmentFixture

// A test's main with both helper modes; operations come from init().
#define ENVIRONMENT_TEST_MAIN(TestObject)                                         \
    int main(int argc, char **argv)                                            \
    {                                                                          \
        QCoreApplication app(argc, argv);                                      \
        Tavlo::init();                                                         \
        if (qgetenv("TAVLO_TEST_HELPER") == "operation-step")                  \
            return OperationFixture::stepHelper(app.arguments().mid(1));       \
        if (qgetenv("TAVLO_TEST_HELPER") == "undo-xml")                        \
            return EnvironmentFixture::undoHelper(app.arguments().mid(1));        \
        if (qgetenv("TAVLO_TEST_HELPER") == "perform-xml")                     \
            return EnvironmentFixture::performHelper(app.arguments().mid(1));     \
        TestObject test;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&test, argc, argv);                                \
    }

#endif // TAVLO_TESTS_ENVIRONMENTFIXTURE_H
