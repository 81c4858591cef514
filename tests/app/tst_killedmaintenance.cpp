#include "entrytestutils.h"

#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <csignal>

using namespace EntryTest;
using TestSupport::RepositoryArchive;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

namespace {

constexpr int Components = 12;
// The update changes the first ones; the others stay at 1.0.0.
constexpr int Updated = 6;
const QString Extra = QStringLiteral("rel.extra");

QString componentName(int index)
{
    return QStringLiteral("rel.c%1").arg(index, 2, 10, QLatin1Char('0'));
}

// The folder a component's files go to.
QString folderOf(const QString &name)
{
    return name.mid(4);
}

} // namespace

// A maintenance run killed with SIGKILL halfway (an update a seeded moment
// after its log first says "Extracting", a removal and an install while an
// operation of theirs waits), then another command. The command that changes
// the installation first restores it to the state before the killed run and
// says so; one that reads changes nothing and says that the installation is
// part-changed. Afterwards every registered component has exactly the files
// of its version's archive, and the update is still offered and installed.
class tst_KilledMaintenance : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void killedUpdateThen_data();
    void killedUpdateThen();
    void killedRemovalThenInstall();
    void killedInstallThenRemove();
    void killedAfterTheRecordWasWritten();

private:
    using Versions = QMap<QString, QString>;

    bool writeRepository(int version, QString *error);
    QStringList toolArguments(const QStringList &arguments) const;
    Outcome tool(const QStringList &arguments);
    // Starts the command, kills it once ready() holds for its output, lets
    // the waiting operations go and returns the output.
    QByteArray killedRun(const QStringList &arguments, const std::function<bool(const QByteArray &)> &ready,
                         int delayMs);
    QString stateProblem(const Versions &expected) const;
    // Empty when the command after a killed run ended well, said that it
    // restored the installation, and left it in the expected state.
    QString restoredProblem(const Outcome &next, const Versions &expected) const;
    // A run killed while an operation of it waits at the flag.
    QByteArray killedWhileHeld(const char *flag, const QStringList &arguments);
    void updateStillOffered(const Versions &before);
    Versions version1(const QStringList &without = {}) const;

    QTemporaryDir m_shared;
    QString m_control;
    QString m_root;
    QString m_reference;
    QString m_repository[2];
    // The files of each component's archive by version: path to bytes, or
    // to "@target" for a link.
    QHash<QString, QMap<QString, QByteArray>> m_files;
};

void tst_KilledMaintenance::initTestCase()
{
    QVERIFY(m_shared.isValid());
    m_control = m_shared.filePath(QStringLiteral("control"));
    QVERIFY(QDir().mkpath(m_control));
    QString error;
    QVERIFY2(writeRepository(1, &error), qPrintable(error));
    QVERIFY2(writeRepository(2, &error), qPrintable(error));

    // Stored operations name absolute paths: every case starts from a copy
    // of the same installation at the same path.
    m_root = m_shared.filePath(QStringLiteral("SDK"));
    m_reference = m_shared.filePath(QStringLiteral("reference"));
    const Outcome installed = runProgram(InstallerUnderTest::sampleInstaller(),
        QStringList{ QStringLiteral("install"), QStringLiteral("--root"), m_root }
            + toolArguments({ QStringLiteral("--set-temp-repository"), m_repository[0] }), 60000);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));
    const QString problem = stateProblem(version1());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(runProgram(QStringLiteral("cp"), { QStringLiteral("-a"), m_root, m_reference }).exitCode == 0);
}

void tst_KilledMaintenance::init()
{
    // The CTest entries split the functions, to stay short: the killed
    // update in one, the others in the other.
    const QString entry = qEnvironmentVariable("TAVLO_TEST_KILLED_ENTRY");
    const bool update = QByteArray(QTest::currentTestFunction()) == "killedUpdateThen";
    if (!entry.isEmpty() && (entry == QLatin1String("update")) != update)
        QSKIP("another CTest entry runs this function");
    for (const char *file : { "hold-install", "hold-undo", "held", "release" })
        QFile::remove(m_control + QLatin1Char('/') + QLatin1String(file));
    QVERIFY(!QFileInfo::exists(m_root) || QDir(m_root).removeRecursively());
    QVERIFY(runProgram(QStringLiteral("cp"), { QStringLiteral("-a"), m_reference, m_root }).exitCode == 0);
}

bool tst_KilledMaintenance::writeRepository(int version, QString *error)
{
    // An operation that waits while its flag file exists, until the release
    // file appears; one before the files, so that its undo comes after
    // theirs, and one after them.
    const auto hold = [this](const char *flag) {
        return QStringLiteral("[ -e %1/%2 ] || exit 0; : > %1/held; n=0; "
                              "while [ ! -e %1/release ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done")
            .arg(m_control, QLatin1String(flag));
    };
    const QByteArray script = QStringLiteral(
        "function Component() {}\n"
        "Component.prototype.createOperations = function() {\n"
        "    component.addOperation(\"Execute\", \"/bin/true\", \"UNDOEXECUTE\", \"/bin/sh\", \"-c\", \"%1\");\n"
        "    component.createOperations();\n"
        "    component.addOperation(\"Execute\", \"/bin/sh\", \"-c\", \"%2\");\n"
        "}\n").arg(hold("hold-undo"), hold("hold-install")).toUtf8();

    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    for (int index = 1; index <= Components + 1; ++index) {
        const QString name = index > Components ? Extra : componentName(index);
        const int own = index <= Updated ? version : 1;
        RepositoryPackage package;
        package.name = name;
        package.version = QStringLiteral("%1.0.0").arg(own);
        package.releaseDate = own == 1 ? QStringLiteral("2024-01-01") : QStringLiteral("2024-02-01");
        package.isDefault = index <= Components;
        package.scriptFile = QStringLiteral("installscript.qs");
        package.scriptText = script;
        const QString folder = folderOf(name);
        RepositoryArchive archive{ QStringLiteral("content.7z"), {} };
        for (int file = 0; file < 6; ++file) {
            QByteArray data(128 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(quint32(own * 100000 + index * 100 + file));
            generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
            archive.files.append({ QStringLiteral("%1/data/f%2.bin").arg(folder).arg(file), data });
        }
        archive.files.append({ folder + QLatin1String("/bin/tool"),
                               QStringLiteral("#!/bin/sh\necho %1 %2\n").arg(name).arg(own).toUtf8(), 0755 });
        const QString library = QStringLiteral("lib%1.so.%2.0").arg(folder).arg(own);
        archive.files.append({ folder + QLatin1String("/lib/") + library, library.toUtf8() });
        archive.files.append({ folder + QLatin1String("/lib/lib") + folder + QLatin1String(".so"), {}, 0644,
                               library });
        archive.files.append({ QStringLiteral("%1/only-in-%2.txt").arg(folder).arg(own), "only\n" });
        package.archives = { archive };
        spec.packages.append(package);

        QMap<QString, QByteArray> &files = m_files[name + QLatin1Char(' ') + package.version];
        for (const RepositoryFile &file : std::as_const(archive.files))
            files.insert(file.path, file.symlinkTarget.isEmpty() ? file.data : '@' + file.symlinkTarget.toUtf8());
    }
    const QString directory = m_shared.filePath(QStringLiteral("v%1").arg(version));
    m_repository[version - 1] = QUrl::fromLocalFile(directory).toString();
    return TestSupport::RepositoryBuilder::write(spec, directory, error);
}

QStringList tst_KilledMaintenance::toolArguments(const QStringList &arguments) const
{
    return arguments
        + QStringList{ QStringLiteral("--cache-path"), m_shared.filePath(QStringLiteral("cache")),
                       QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") };
}

Outcome tst_KilledMaintenance::tool(const QStringList &arguments)
{
    return runProgram(m_root + QLatin1String("/maintenancetool"), toolArguments(arguments), 50000);
}

QByteArray tst_KilledMaintenance::killedRun(const QStringList &arguments,
                                            const std::function<bool(const QByteArray &)> &ready, int delayMs)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(m_root + QLatin1String("/maintenancetool"), toolArguments(arguments));
    if (!run.waitForStarted())
        return QByteArray();
    QByteArray output;
    QDeadlineTimer deadline(40000);
    while (!ready(output) && run.state() == QProcess::Running && !deadline.hasExpired()) {
        run.waitForReadyRead(10);
        output += run.readAll();
    }
    if (ready(output)) {
        QThread::msleep(ulong(delayMs));
        output += run.readAll();
        if (run.state() == QProcess::Running && ::kill(pid_t(run.processId()), SIGKILL) == 0)
            output += "\n<killed>\n";
    }
    // The operation that waited ends once released.
    QFile release(m_control + QLatin1String("/release"));
    if (release.open(QIODevice::WriteOnly))
        release.close();
    run.waitForFinished(40000);
    return output + run.readAll();
}

tst_KilledMaintenance::Versions tst_KilledMaintenance::version1(const QStringList &without) const
{
    Versions versions;
    for (int index = 1; index <= Components; ++index) {
        if (!without.contains(componentName(index)))
            versions.insert(componentName(index), QStringLiteral("1.0.0"));
    }
    return versions;
}

// Empty when the registry lists exactly the expected components, none
// pending, each component's folder holds exactly its version's files and
// the folders of the others are gone, and no snapshot is left.
QString tst_KilledMaintenance::stateProblem(const Versions &expected) const
{
    QStringList wanted;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        wanted.append(it.key() + QLatin1Char(' ') + it.value());
    wanted.sort();
    const QStringList listed = listedPackages(m_root + QLatin1String("/components.xml"));
    if (listed != wanted)
        return QStringLiteral("listed: ") + listed.join(QLatin1String(", "));
    for (int index = 1; index <= Components + 1; ++index) {
        const QString name = index > Components ? Extra : componentName(index);
        const QString folder = m_root + QLatin1Char('/') + folderOf(name);
        if (!expected.contains(name)) {
            if (QFileInfo::exists(folder))
                return QStringLiteral("left of %1: ").arg(name) + entriesBelow(folder).mid(0, 4).join(QLatin1Char(' '));
            continue;
        }
        const QMap<QString, QByteArray> files = m_files.value(name + QLatin1Char(' ') + expected.value(name));
        QStringList present;
        for (const QString &entry : entriesBelow(folder)) {
            QString path = folderOf(name) + QLatin1Char('/') + entry;
            if (path.endsWith(QLatin1Char('@')))
                path.chop(1);
            if (!QFileInfo(m_root + QLatin1Char('/') + path).isDir() || QFileInfo(m_root + QLatin1Char('/') + path).isSymLink())
                present.append(path);
        }
        present.sort();
        if (present != files.keys())
            return QStringLiteral("%1 holds: ").arg(name) + present.join(QLatin1Char(' '));
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const QString path = m_root + QLatin1Char('/') + file.key();
            const QByteArray actual = QFileInfo(path).isSymLink()
                ? '@' + QFile::symLinkTarget(path).section(QLatin1Char('/'), -1).toUtf8()
                : fileBytes(path);
            if (actual != file.value())
                return QStringLiteral("not as in %1 %2: ").arg(name, expected.value(name)) + file.key();
        }
    }
    if (!QDir(m_root).entryList({ QStringLiteral(".installation-snapshot*") },
                                QDir::AllEntries | QDir::Hidden).isEmpty()) {
        return QStringLiteral("snapshot left");
    }
    return QString();
}

QString tst_KilledMaintenance::restoredProblem(const Outcome &next, const Versions &expected) const
{
    QString problem;
    if (next.exitCode != 0)
        problem = QStringLiteral("exit code %1").arg(next.exitCode);
    else if (!next.err.contains(QLatin1String("An earlier run was interrupted; the installation was restored to its state of ")))
        problem = QStringLiteral("not told of the restore");
    else
        problem = stateProblem(expected);
    return problem.isEmpty() ? problem : problem + QLatin1Char('\n') + next.all().right(3000);
}

QByteArray tst_KilledMaintenance::killedWhileHeld(const char *flag, const QStringList &arguments)
{
    QFile file(m_control + QLatin1Char('/') + QLatin1String(flag));
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.close();
    const QString held = m_control + QLatin1String("/held");
    const QByteArray output = killedRun(arguments, [held](const QByteArray &) { return QFileInfo::exists(held); }, 0);
    file.remove();
    return output;
}

// The update of the first components is offered and installed as before
// the killed run.
void tst_KilledMaintenance::updateStillOffered(const Versions &before)
{
    const Outcome offered = tool({ QStringLiteral("check-updates"), QStringLiteral("--set-temp-repository"),
                                   m_repository[1] });
    Versions after = before;
    for (int index = 1; index <= Updated; ++index) {
        const QString name = componentName(index);
        if (before.value(name) != QLatin1String("1.0.0"))
            continue;
        QVERIFY2(offered.out.contains(QStringLiteral("name=\"%1\"").arg(name)), qPrintable(offered.all()));
        after.insert(name, QStringLiteral("2.0.0"));
    }
    const Outcome updated = tool({ QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                                   m_repository[1] });
    QVERIFY2(updated.exitCode == 0, qPrintable(updated.all()));
    const QString problem = stateProblem(after);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QLatin1Char('\n') + updated.all().right(3000)));
}

void tst_KilledMaintenance::killedUpdateThen_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("extraInstalled");
    const QString untouched = componentName(Components - 1);
    QTest::newRow("remove an untouched component") << QStringList{ QStringLiteral("remove"), untouched }
                                                   << QStringList{ untouched } << false;
    QTest::newRow("remove a changed and an untouched component")
        << QStringList{ QStringLiteral("remove"), componentName(4), untouched }
        << QStringList{ componentName(4), untouched } << false;
    QTest::newRow("install another component")
        << QStringList{ QStringLiteral("install"), Extra, QStringLiteral("--set-temp-repository"), m_repository[0] }
        << QStringList() << true;
    QTest::newRow("update") << QStringList{ QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                                            m_repository[1] }
                            << QStringList() << false;
    QTest::newRow("list") << QStringList{ QStringLiteral("list") } << QStringList() << false;
}

void tst_KilledMaintenance::killedUpdateThen()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, removed);
    QFETCH(bool, extraInstalled);

    // Operations wait after the files, so that the run is still going at
    // the seeded moment of the kill, whether it falls in the extraction or
    // after.
    QFile flag(m_control + QLatin1String("/hold-install"));
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    const quint32 seed = qEnvironmentVariableIsSet("TAVLO_TEST_SEED")
        ? quint32(qEnvironmentVariableIntValue("TAVLO_TEST_SEED")) : 154u;
    const int delay = QRandomGenerator(seed + quint32(QTest::currentDataTag()[0])).bounded(0, 300);
    const QByteArray killed = killedRun({ QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                                          m_repository[1] },
                                        [](const QByteArray &output) { return output.contains("Extracting \""); },
                                        delay);
    QVERIFY2(killed.contains("<killed>"), killed.right(3000).constData());
    flag.remove();
    const QStringList damaged = listedPackages(m_root + QLatin1String("/components.xml")).filter(QLatin1String(" pending"));
    QVERIFY2(damaged.size() == Updated, qPrintable(QStringLiteral("killed %1 ms after \"Extracting\": ").arg(delay)
                                                    + damaged.join(QLatin1String(", "))));

    const QByteArray registry = fileBytes(m_root + QLatin1String("/components.xml"));
    const Outcome next = tool(command);
    QVERIFY2(next.exitCode == 0, qPrintable(next.all().right(3000)));
    if (command.first() == QLatin1String("list")) {
        // Nothing changed; each component the run was changing is marked.
        QVERIFY2(next.err.contains(QLatin1String("the installation is part-changed"))
                     && next.err.contains(QLatin1String("The next command that changes the installation restores it.")),
                 qPrintable(next.all()));
        QCOMPARE(fileBytes(m_root + QLatin1String("/components.xml")), registry);
        QVERIFY(QFileInfo::exists(m_root + QLatin1String("/.installation-snapshot")));
        for (int index = 1; index <= Components; ++index) {
            const QString line = QRegularExpression(QStringLiteral("<package name=\"%1\"[^>]*>").arg(componentName(index)))
                                     .match(next.out).captured();
            QVERIFY2(line.contains(QLatin1String("version=\"1.0.0\"")), qPrintable(line));
            QCOMPARE(line.contains(QLatin1String("partchanged=\"true\"")), index <= Updated);
        }
        updateStillOffered(version1());
        return;
    }
    Versions expected = version1(removed);
    if (extraInstalled)
        expected.insert(Extra, QStringLiteral("1.0.0"));
    if (command.first() == QLatin1String("update")) {
        for (int index = 1; index <= Updated; ++index)
            expected.insert(componentName(index), QStringLiteral("2.0.0"));
    }
    const QString problem = restoredProblem(next, expected);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (command.first() != QLatin1String("update"))
        updateStillOffered(expected);
}

void tst_KilledMaintenance::killedRemovalThenInstall()
{
    // Killed while the undo's last operation waits: the components' files
    // are gone, the registry still lists them pending.
    const QByteArray killed = killedWhileHeld("hold-undo", { QStringLiteral("remove"), componentName(2), componentName(9) });
    QVERIFY2(killed.contains("<killed>"), killed.right(3000).constData());
    QVERIFY(listedPackages(m_root + QLatin1String("/components.xml")).contains(componentName(2) + QLatin1String(" pending")));

    const Outcome next = tool({ QStringLiteral("install"), Extra, QStringLiteral("--set-temp-repository"),
                                m_repository[0] });
    Versions expected = version1();
    expected.insert(Extra, QStringLiteral("1.0.0"));
    const QString problem = restoredProblem(next, expected);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    updateStillOffered(expected);
}

void tst_KilledMaintenance::killedInstallThenRemove()
{
    // Killed while the new component's last operation waits: its files are
    // in place, the registry does not list it.
    const QByteArray killed = killedWhileHeld("hold-install", { QStringLiteral("install"), Extra,
                                                                QStringLiteral("--set-temp-repository"), m_repository[0] });
    QVERIFY2(killed.contains("<killed>"), killed.right(3000).constData());
    QVERIFY(QFileInfo::exists(m_root + QLatin1Char('/') + folderOf(Extra) + QLatin1String("/bin/tool")));

    const QString removed = componentName(Components);
    const QString problem = restoredProblem(tool({ QStringLiteral("remove"), removed }), version1({ removed }));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Killed once the update had written the maintenance tool's data and the
// registry, before it removed its snapshot: the restore puts back the stored
// operations of the version before too, and the next runs undo those.
void tst_KilledMaintenance::killedAfterTheRecordWasWritten()
{
    // The links the update took, made beside the installation (the same
    // file system) and put in place once it has finished.
    const QString links = m_shared.filePath(QStringLiteral("links"));
    QVERIFY(runProgram(QStringLiteral("cp"), { QStringLiteral("-al"), m_root, links }).exitCode == 0);
    const Outcome updated = tool({ QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                                   m_repository[1] });
    QVERIFY2(updated.exitCode == 0, qPrintable(updated.all().right(3000)));
    const QString snapshot = m_root + QLatin1String("/.installation-snapshot");
    QVERIFY(QDir().rename(links, snapshot));
    QFile mark(snapshot + QLatin1String("/.installation-snapshot.whole"));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();

    const QString removed = componentName(Components);
    const QString problem = restoredProblem(tool({ QStringLiteral("remove"), removed }), version1({ removed }));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    updateStillOffered(version1({ removed }));
}

QTEST_GUILESS_MAIN(tst_KilledMaintenance)

#include "tst_killedmaintenance.moc"
