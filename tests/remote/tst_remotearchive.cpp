// The archive handle with the elevated-rights client active: extractions and
// creations run in a real root server, fed from the client's own file, and
// leave what the in-process streamed extraction leaves.
#include "../operations/archivefixture.h"
#include "elevatedfixture.h"
#include "fakeremoteserver.h"
#include "libarchivearchive.h"
#include "libarchivewrapper.h"
#include "loopbackarchiveclient.h"
#include "nobodyaccess.h"
#include "remoteclient.h"
#include "remotefileenginehandler.h"
#include "serverprocess.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using ArchiveFixture::Entry;
using Tavlo::LibArchiveArchive;
using Tavlo::LibArchiveWrapper;

namespace {

// Twice the largest block the client sends, so an archive of this size splits into two full blocks
// with no remainder.
constexpr qint64 TwoMiB = 2 * 1024 * 1024;

// Relative path, type, mode and content of every entry below dir.
QStringList snapshot(const QString &dir)
{
    // Gives one line per entry, so two trees compare as plain string lists. A regular file with
    // mode 0705 appears as its path, then 100705 (the file type and the mode in octal), then the
    // hash of its content. Folders get the path and mode alone.
    QStringList lines;
    for (const QString &path : ArchiveFixture::treeOf(dir)) {
        const QString full = dir + QLatin1Char('/') + path;
        // Uses lstat, so a link is described as a link and not as the file it points to.
        struct stat info = {};
        ::lstat(QFile::encodeName(full).constData(), &info);
        QString line = QStringLiteral("%1 %2").arg(path).arg(info.st_mode, 0, 8);
        // Qt returns a link's target as an absolute path, which would differ between two
        // extraction folders. Taking out dir leaves something like /sub/deeper/small.txt, which is
        // equal in both.
        if (S_ISLNK(info.st_mode))
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(full).remove(dir);
        else if (S_ISREG(info.st_mode))
            line += QStringLiteral(" sha1 ") + QString::fromLatin1(QCryptographicHash::hash(
                ArchiveFixture::readFile(full), QCryptographicHash::Sha1).toHex());
        lines.append(line);
    }
    return lines;
}

QList<uint> owners(const QString &dir)
{
    // Collects each user once. A tree written by a single user gives a list of one, and an empty
    // tree an empty list, so comparing with one expected user also catches an extraction that
    // wrote nothing.
    QList<uint> uids;
    for (const QString &path : ArchiveFixture::treeOf(dir)) {
        struct stat info = {};
        ::lstat(QFile::encodeName(dir + QLatin1Char('/') + path).constData(), &info);
        if (!uids.contains(uint(info.st_uid)))
            uids.append(uint(info.st_uid));
    }
    return uids;
}

// The server is this test's child, with its rights: root in CI, where what
// it writes is root's as in an installation; the user's own elsewhere.
uint serverUser()
{
    return uint(::geteuid());
}

// The reference: the same file streamed to a handler in this process.
bool extractThroughLoopback(const QString &archivePath, const QString &target)
{
    // The handler does the unpacking while the client, attached to it, supplies the bytes from the
    // same file. The spy is set up before the worker starts so that the finish cannot be missed.
    // Success needs both the signal within a minute and a worker status of 0.
    LibArchiveArchive handler(archivePath);
    LoopbackArchiveClient client(archivePath);
    if (!handler.open(QIODevice::ReadOnly) || !client.open())
        return false;
    client.attach(&handler);
    QSignalSpy finished(&handler, &LibArchiveArchive::workerFinished);
    handler.workerExtract(target, handler.totalFiles());
    return finished.wait(60000) && handler.workerStatus() == 0;
}

// A folder only root may enter, as an installation target under /opt is.
QString rootOnlyFolder(const QString &path)
{
    // Sets mode 0700 whether or not the folder existed before, and returns the path so that the
    // call can stand inside another expression.
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// An installation's target, root's only, holding its maintenance tool.
bool freshInstallation(const QString &target)
{
    // Whatever an earlier run left is removed first, so a local and a remote extraction start from
    // the same state and their trees can be compared.
    QDir(target).removeRecursively();
    rootOnlyFolder(target);
    return ArchiveFixture::writeFile(target + QStringLiteral("/maintenancetool"), "tool");
}

// Why a client cannot run as nobody here; empty when it can.
QString nobodyUnavailable()
{
    // Only root can start a process as another user, so this is asked before the helper's own
    // check.
    if (::geteuid() != 0)
        return QStringLiteral("needs root to run a client as nobody");
    return TestSupport::nobodyCannotStart();
}

bool bsdtar(const QStringList &arguments, const QString &workingDirectory)
{
    // True only for a normal end with exit code 0 within a minute. The tool's messages go straight
    // to the test's output. The working directory matters, because the callers pass relative names
    // for both the archive and its content.
    QProcess tar;
    tar.setWorkingDirectory(workingDirectory);
    tar.setProcessChannelMode(QProcess::ForwardedChannels);
    tar.start(QStringLiteral("bsdtar"), arguments);
    return tar.waitForFinished(60000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

// Whether this process itself holds the file open, and not only the server.
bool openHere(const QString &path)
{
    // Each entry in this folder is a link to an open file. QDir::System is needed to list links
    // that lead to no ordinary file, such as those of sockets. The path must be absolute, as the
    // link targets are.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(descriptors.filePath(name)) == path)
            return true;
    }
    return false;
}

// Bytes this process has read so far, from files and sockets alike.
qint64 bytesReadHere()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The rchar counter adds up what read calls returned, even if it came from the cache, so
        // it only grows. The prefix is six characters long, which is what mid(6) skips. Callers
        // take the difference of two readings.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// One byte with the descriptors, as a client hands over its archive.
bool sendWithDescriptors(qintptr socket, const QList<int> &descriptors)
{
    // Descriptors travel beside ordinary data, so at least one real byte has to be sent with them.
    char byte = 'F';
    iovec data { &byte, 1 };
    // CMSG_SPACE counts the padding after the descriptors as well, and the buffer has to hold it.
    // With an empty list the buffer is never attached, and the byte goes out alone.
    QByteArray control(int(CMSG_SPACE(sizeof(int) * size_t(qMax<qsizetype>(1, descriptors.size())))), '\0');
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (!descriptors.isEmpty()) {
        message.msg_control = control.data();
        message.msg_controllen = size_t(control.size());
        // The length in the header leaves out the trailing padding. On 64-bit Linux one descriptor
        // gives a length of 20 in a buffer of 24, and two give 24 in 24.
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * size_t(descriptors.size()));
        std::memcpy(CMSG_DATA(header), descriptors.constData(), sizeof(int) * size_t(descriptors.size()));
    }
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise the signal would end
    // the test process. The result 1 is the single byte.
    return ::sendmsg(int(socket), &message, MSG_NOSIGNAL) == 1;
}

// Signals recorded by the server's archive until the worker reports its end.
QVariantList pollUntilFinished(ServerTest::RawClient &client)
{
    // A poll returns only what was recorded since the one before, so the lists are joined to give
    // the whole sequence.
    QVariantList recorded;
    const bool finished = QTest::qWaitFor([&] {
        const std::optional<QByteArray> reply = client.request(Tavlo::Protocol::GetAbstractArchiveSignals);
        QVariantList list;
        // A missing reply counts as an empty list, and the wait goes on until its 20 seconds are
        // over.
        if (reply) {
            QDataStream stream(*reply);
            stream >> list;
        }
        recorded += list;
        return list.contains(QStringLiteral("AbstractArchive::workerFinished"));
    }, 20000);
    // On a timeout the partial list is still returned, so callers have to look for workerFinished
    // themselves.
    if (!finished)
        qWarning() << "The server's worker did not finish in time.";
    return recorded;
}

// The server's answer to one safety setting: true when it was taken.
bool settingTaken(ServerTest::RawClient &client, const char *command, const QByteArray &payload)
{
    // The raw reply is compared, so a missing reply, an encoded false and a server's default reply
    // all count as not taken.
    return client.request(command, payload) == Tavlo::encodePayload(true);
}

// The child's part: extracts the archive through the server and prints the
// outcome, which process read the archive, and whether it opens again.
int nobodyClient(const QStringList &arguments)
{
    // Optionally followed by one protected path and the size bound.
    if (arguments.size() != 7 && arguments.size() != 9)
        return 2;
    ElevatedFixture::activateClient(arguments);
    // As in the installer, files are served by the server while active.
    const Tavlo::RemoteFileEngineHandler handler;
    // Arguments 5 and 6 are the archive and the target. The longer form adds the protected path as
    // 7 and the size bound as 8.
    LibArchiveWrapper archive(arguments.at(5));
    // The settings are applied before the archive is opened, as the local run they are compared
    // with does.
    if (arguments.size() == 9) {
        archive.setProtectedPaths({ arguments.at(7) });
        archive.setMaximumExtractedSize(arguments.at(8).toULongLong());
    }
    // The parent compares this output as exact text, so nothing else may be printed here; warnings
    // go through qWarning instead.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (!archive.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open" << arguments.at(5) << archive.errorString();
        return 1;
    }
    // Looked at without the client: QDir would ask the server otherwise.
    Tavlo::RemoteClient::instance().setActive(false);
    const bool here = openHere(arguments.at(5));
    // The client has to be active again before the extraction, which would otherwise run with this
    // process's own rights.
    Tavlo::RemoteClient::instance().setActive(true);
    const bool ok = archive.extract(arguments.at(6));
    // A refused extraction is an outcome like any other: its error text is printed and the exit
    // code stays 0.
    out.write(ok ? QByteArray("extracted") : archive.errorString().toUtf8());
    out.write(here ? ", read here" : ", read by the server");
    // Closing and opening once more shows that the handle is still usable after an extraction,
    // whichever way it went.
    archive.close();
    out.write(archive.open(QIODevice::ReadOnly) ? ", opens again\n" : ", cannot open again\n");
    return 0;
}

} // namespace

// All tests share the server started in initTestCase. Several switch the client off, or destroy it
// to talk to another server, and rely on cleanup() to join it to the shared one again.
class tst_RemoteArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The archives below are made with this tool, so without it the whole class fails here and
        // not in each test.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty());
        QVERIFY(m_server.start());
        m_server.activate();
        QVERIFY(Tavlo::RemoteClient::instance().isActive());

        // A tree with a file over one block, a nested folder, an executable
        // and a link inside, packed in each format.
        m_archives = m_server.folder() + QStringLiteral("/archives");
        const QString tree = m_archives + QStringLiteral("/tree");
        // The size is one full 1 MiB block and 17 bytes more, so the last block is a short one.
        QVERIFY(ArchiveFixture::writeFile(tree + QStringLiteral("/big.bin"),
                                          ArchiveFixture::content(1024 * 1024 + 17)));
        QVERIFY(ArchiveFixture::writeFile(tree + QStringLiteral("/sub/deeper/small.txt"), "small"));
        QVERIFY(ArchiveFixture::writeFile(tree + QStringLiteral("/sub/run.sh"), "#!/bin/sh\n"));
        // Mode 0705 gives others more than the group. Few defaults would produce that, so a mode
        // that is not restored shows up in the snapshot.
        QVERIFY(QFile::setPermissions(tree + QStringLiteral("/sub/run.sh"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadOther | QFile::ExeOther));
        // The target is stored as written and is relative to the link's own folder, so it stays
        // valid wherever the tree is unpacked.
        QVERIFY(QFile::link(QStringLiteral("deeper/small.txt"), tree + QStringLiteral("/sub/link")));
        // The compressed tars can be read from start to end, while the zip also makes the reader
        // seek. The tests need both ways of reading.
        QVERIFY(bsdtar({ "-czf", "../tree.tar.gz", "." }, tree));
        QVERIFY(bsdtar({ "-cJf", "../tree.tar.xz", "." }, tree));
        QVERIFY(bsdtar({ "--format", "zip", "-cf", "../tree.zip", "." }, tree));
        QVERIFY(bsdtar({ "--format", "7zip", "-cf", "../tree.7z", "." }, tree));

        // A tar of exactly two blocks.
        const QString exact = m_archives + QStringLiteral("/exact.tar");
        // A tar header takes 512 bytes and the end mark two blocks of 512, together 1536. The
        // content is then 2095616 bytes, a multiple of 512 that needs no padding, so the file
        // comes to exactly 2097152.
        QVERIFY(ArchiveFixture::write(exact, "ustar", "",
            { Entry::file("data.bin", ArchiveFixture::content(int(TwoMiB - 1536))) }, 512));
        QCOMPARE(QFileInfo(exact).size(), TwoMiB);
    }
    void cleanupTestCase() { Tavlo::RemoteClient::destroy(); }
    // Runs after every row, failed ones too, so a test that stopped with the client off does not
    // spoil the next.
    void cleanup()
    {
        if (!Tavlo::RemoteClient::instance().isActive())
            m_server.activate();
    }

    // An archive opened with this process's rights goes to the server as
    // an open file; one opened before the client was active is streamed.
    void extractMatchesLoopback_data()
    {
        // The handedOver column decides whether the client is active when the archive is opened,
        // and that fixes the route the later extraction takes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("tar.gz") << QStringLiteral("tree.tar.gz") << true;
        QTest::newRow("tar.xz") << QStringLiteral("tree.tar.xz") << true;
        QTest::newRow("zip, which seeks") << QStringLiteral("tree.zip") << true;
        QTest::newRow("7z") << QStringLiteral("tree.7z") << true;
        QTest::newRow("exactly 2 MiB") << QStringLiteral("exact.tar") << true;
        QTest::newRow("tar.gz, streamed") << QStringLiteral("tree.tar.gz") << false;
        QTest::newRow("zip, streamed") << QStringLiteral("tree.zip") << false;
        QTest::newRow("exactly 2 MiB, streamed") << QStringLiteral("exact.tar") << false;
    }
    void extractMatchesLoopback()
    {
        QFETCH(QString, name);
        QFETCH(bool, handedOver);
        const QString archivePath = m_archives + QLatin1Char('/') + name;
        const QString base = m_cases.fresh();
        const QString reference = base + QStringLiteral("/reference");
        // Made anew for each row in its own folder, so the comparison never uses a tree from
        // another format.
        QVERIFY(extractThroughLoopback(archivePath, reference));

        const QString target = rootOnlyFolder(base + QStringLiteral("/target"));
        LibArchiveWrapper archive(archivePath);
        // The spies are connected before the extraction, as the signals of interest are sent while
        // it runs.
        QSignalSpy entries(&archive, &LibArchiveWrapper::currentEntryChanged);
        QSignalSpy progress(&archive, &LibArchiveWrapper::completedChanged);
        // The route is settled at open(). With the client off the file is opened as a purely local
        // one, and once the client is active again its content has to be streamed.
        if (!handedOver)
            Tavlo::RemoteClient::instance().setActive(false);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        if (!handedOver)
            m_server.activate();
        const quint64 count = quint64(archive.list().size());
        // Read as late as possible, so that opening and listing the archive are not counted.
        const qint64 before = bytesReadHere();
        QVERIFY2(archive.extract(target, count), qPrintable(archive.errorString()));
        // Streamed, the whole archive passes through this process; handed
        // over, only the replies do.
        const qint64 read = bytesReadHere() - before;
        const qint64 size = QFileInfo(archivePath).size();
        if (handedOver)
            QVERIFY2(read < size / 2, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(size)));
        else
            QVERIFY2(read >= size, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(size)));
        QCOMPARE(snapshot(target), snapshot(reference));
        QVERIFY(!snapshot(target).isEmpty());
        // One user for the whole tree, and that user is the server's.
        QCOMPARE(owners(target), QList<uint> { serverUser() });
        QVERIFY(!entries.isEmpty());
        // The last progress report must have the completed amount equal to the total.
        QCOMPARE(progress.last().at(0), progress.last().at(1));
        // The handle's file is left for another pass.
        QVERIFY2(archive.extract(rootOnlyFolder(base + QStringLiteral("/again"))),
                 qPrintable(archive.errorString()));
        QCOMPARE(snapshot(base + QStringLiteral("/again")), snapshot(reference));
    }

    // An archive nobody may read is read by nobody, one only root may read
    // by the server; both land as root's.
    void nobodyExtractsIntoRootFolder_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("nobody's to read") << true << QByteArray("extracted, read here, opens again\n");
        QTest::newRow("root's only")
            << false << QByteArray("extracted, read by the server, opens again\n");
    }
    void nobodyExtractsIntoRootFolder()
    {
        QFETCH(bool, readable);
        QFETCH(QByteArray, outcome);
        if (const QString reason = nobodyUnavailable(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        const QString base = m_cases.fresh();
        QString archivePath = m_archives + QStringLiteral("/tree.tar.xz");
        QVERIFY(extractThroughLoopback(archivePath, base + QStringLiteral("/reference")));
        // The copy sits in a folder with mode 0700, so the child cannot reach it although the file
        // itself may be readable. The server, running as root, can.
        if (!readable) {
            const QString hidden = rootOnlyFolder(base + QStringLiteral("/hidden"))
                + QStringLiteral("/tree.tar.xz");
            QVERIFY(QFile::copy(archivePath, hidden));
            archivePath = hidden;
        }
        const QString target = rootOnlyFolder(base + QStringLiteral("/target"));

        // The child's whole output is compared, so this one check covers the result, the process
        // that held the archive open and the reopening.
        QCOMPARE(ElevatedFixture::runAsNobody(m_server.socket(), { "extract", archivePath, target }),
                 outcome);
        QCOMPARE(snapshot(target), snapshot(base + QStringLiteral("/reference")));
        QCOMPARE(owners(target), QList<uint> { serverUser() });
    }

    // A client running as nobody: the archive it may read goes to the server
    // as an open file, one only root may read is streamed from the server's
    // own file engine. Either way the settings hold as locally.
    void nobodyGetsLocalSafety_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("kind");
        // Two routes times two violations give four rows, each named after both.
        for (const bool readable : { true, false }) {
            const char *route = readable ? "handed over" : "streamed";
            for (const char *kind : { "protected", "too large" })
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(route, kind))) << readable << kind;
        }
    }
    void nobodyGetsLocalSafety()
    {
        QFETCH(bool, readable);
        QFETCH(QString, kind);
        if (const QString reason = nobodyUnavailable(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        const QString base = m_cases.fresh();
        const QString target = base + QStringLiteral("/target");
        const QString tool = target + QStringLiteral("/maintenancetool");
        // The too large case unpacks 8 MiB against this bound of 1 MiB, so the extraction must
        // stop well before the end.
        const quint64 limit = 1024 * 1024;
        // The case folders are root's; the archives' folder is open to all.
        const QString archivePath = readable
            ? m_archives + QStringLiteral("/safety-") + QFileInfo(base).fileName() + QStringLiteral(".zip")
            : rootOnlyFolder(base + QStringLiteral("/hidden")) + QStringLiteral("/package.zip");
        // ok.txt is harmless and comes first. The second entry breaks one of the two settings and
        // not the other, so the error text shows which one took effect.
        QVERIFY(ArchiveFixture::write(archivePath, "zip", "", { Entry::file("ok.txt", "ok"),
            kind == QLatin1String("protected") ? Entry::file("maintenancetool", "replaced")
                                               : Entry::file("zeros.bin", QByteArray(8 * 1024 * 1024, '\0')) }));

        QVERIFY(freshInstallation(target));
        // With the client off, the first run uses only this process. Its error text and tree
        // become what the child's run is measured against.
        Tavlo::RemoteClient::instance().setActive(false);
        LibArchiveWrapper local(archivePath);
        local.setProtectedPaths({ tool });
        local.setMaximumExtractedSize(limit);
        QVERIFY(local.open(QIODevice::ReadOnly));
        QVERIFY(!local.extract(target));
        // The child prints the error text, then where the archive was open, then the result of
        // reopening, so the expected line is put together in the same order.
        const QByteArray localOutcome = local.errorString().toUtf8()
            + (readable ? ", read here, opens again\n" : ", read by the server, opens again\n");
        // The tree of a refused extraction is compared as well, since entries before the refused
        // one may already be in place.
        const QStringList localTree = snapshot(target);
        m_server.activate();

        // The target is reset so that nothing the local run wrote can pass for the child's work.
        QVERIFY(freshInstallation(target));
        QCOMPARE(ElevatedFixture::runAsNobody(m_server.socket(),
                     { "extract", archivePath, target, tool, QString::number(limit) }),
                 localOutcome);
        QCOMPARE(snapshot(target), localTree);
        QCOMPARE(ArchiveFixture::readFile(tool), QByteArray("tool"));
    }

    // The worker's path check holds with the server's rights.
    void hostileEntriesStayInside_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("refused");
        // The refused column is the expected failure: extract() must return false and leave an
        // error text. For the other rows both must be the opposite.
        QTest::newRow("dot-dot") << QList<Entry> { Entry::file("../x", "evil") } << true;
        // Written below the target, its leading slash dropped.
        QTest::newRow("absolute") << QList<Entry> { Entry::file("@ABSOLUTE@/x", "evil") } << false;
        QTest::newRow("link to /etc, then a file below it")
            << QList<Entry> { Entry::link("d", "/etc"), Entry::file("d/tavlo-hostile-x", "evil") } << true;
    }
    void hostileEntriesStayInside()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, refused);
        const QString base = m_cases.fresh();
        const QString absolute = base + QStringLiteral("/absolute");
        // The rows are built before the case folder exists, so they carry a placeholder. It is
        // replaced here in the fetched copy of the entries.
        for (Entry &entry : entries)
            entry.path.replace("@ABSOLUTE@", QFile::encodeName(absolute));
        const QString archivePath = m_archives + QStringLiteral("/hostile.tar");
        // All rows use the same archive name, so the previous row's file is removed first.
        QFile::remove(archivePath);
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "", entries));

        const QString target = rootOnlyFolder(base + QStringLiteral("/target"));
        LibArchiveWrapper archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.extract(target), !refused);
        QCOMPARE(archive.errorString().isEmpty(), !refused);
        // Walks the whole case folder and not just the target. An entry ../x that escaped would
        // appear as x, which does not begin with target/, and fail the check.
        for (const QString &path : ArchiveFixture::treeOf(base)) {
            if (path.endsWith(QLatin1String("x")))
                QVERIFY2(path.startsWith(QLatin1String("target/")), qPrintable(path));
        }
        // This place lies outside the case folder, so the walk above would not see it.
        QVERIFY(!QFile::exists(QStringLiteral("/etc/tavlo-hostile-x")));
        QVERIFY(!QFile::exists(absolute));
    }

    // The protected paths and the size bound of a local extraction hold in
    // the server too, on either route, with the local road's texts.
    void safetySettingsLikeLocal_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("kind");
        for (const bool handedOver : { true, false }) {
            const char *route = handedOver ? "handed over" : "streamed";
            for (const char *kind : { "protected", "too large", "normal" })
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(route, kind))) << handedOver << kind;
        }
    }
    void safetySettingsLikeLocal()
    {
        QFETCH(bool, handedOver);
        QFETCH(QString, kind);
        const QString base = m_cases.fresh();
        const QString target = base + QStringLiteral("/target");
        const QStringList protectedPaths { target + QStringLiteral("/maintenancetool") };
        const quint64 limit = 1024 * 1024;
        // Zeros compress to almost nothing: a small zip, a large output.
        QList<Entry> entries { Entry::file("ok.txt", "ok") };
        // The normal case fills the bound exactly: 1048574 zeros and the 2 bytes of ok.txt make
        // 1048576. It must succeed, which shows that the limit itself is still allowed.
        if (kind == QLatin1String("protected"))
            entries.append(Entry::file("maintenancetool", "replaced"));
        else if (kind == QLatin1String("too large"))
            entries.append(Entry::file("zeros.bin", QByteArray(8 * 1024 * 1024, '\0')));
        else
            entries += { Entry::directory("sub/"), Entry::file("sub/data.bin", QByteArray(int(limit) - 2, '\0')) };
        const QString archivePath = base + QStringLiteral("/package.zip");
        QVERIFY(ArchiveFixture::write(archivePath, "zip", "", entries));
        // Opened while the client is active, the archive goes to the server
        // as an open file; opened before, it is streamed.
        const auto extract = [&](bool remote, QString *error) {
            // Each call begins with the client off, whatever the one before left. A local run
            // keeps it off, a handed-over one switches it on before open(), and a streamed one
            // only after it.
            Tavlo::RemoteClient::instance().setActive(false);
            if (remote && handedOver)
                m_server.activate();
            LibArchiveWrapper archive(archivePath);
            archive.setProtectedPaths(protectedPaths);
            archive.setMaximumExtractedSize(limit);
            const bool opened = archive.open(QIODevice::ReadOnly);
            if (remote && !handedOver)
                m_server.activate();
            const bool ok = opened && archive.extract(target, quint64(entries.size()));
            *error = archive.errorString();
            // Left off so that the snapshots and file checks that follow are made by this process
            // itself; cleanup() switches it on again.
            Tavlo::RemoteClient::instance().setActive(false);
            return ok;
        };

        QVERIFY(freshInstallation(target));
        QString localError;
        const bool localOk = extract(false, &localError);
        // Checks the local run on its own first, as a reference with the wrong outcome would make
        // the comparison below meaningless.
        QCOMPARE(localOk, kind == QLatin1String("normal"));
        const QStringList localTree = snapshot(target);

        QVERIFY(freshInstallation(target));
        QString remoteError;
        QCOMPARE(extract(true, &remoteError), localOk);
        QCOMPARE(remoteError, localError);
        QCOMPARE(snapshot(target), localTree);
        // The tool keeps its content in every case: it is refused in one, and in the others the
        // archive does not contain it.
        QCOMPARE(ArchiveFixture::readFile(target + QStringLiteral("/maintenancetool")), QByteArray("tool"));
        // Equal texts could still be the same unrelated error, so the reason is checked by its
        // wording too.
        if (kind == QLatin1String("protected"))
            QVERIFY2(remoteError.contains(QLatin1String("a file of the installation itself")), qPrintable(remoteError));
        if (kind == QLatin1String("too large"))
            QVERIFY2(remoteError.contains(QLatin1String("more data than its package declares")), qPrintable(remoteError));
    }

    // The server takes a setting only whole and within its bounds; one it
    // refuses leaves the archive's earlier setting in force.
    void safetySettingsValidated_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("taken");
        const QByteArray paths = Tavlo::Protocol::AbstractArchiveSetProtectedPaths;
        const QByteArray size = Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize;
        // In QDataStream's form this is 4 bytes for the count and 8 for each string, 20 in all.
        // With the last 3 cut off, the second string ends in the middle.
        const QByteArray two = Tavlo::encodePayload(QStringList { "/a", "/b" });
        QTest::newRow("paths") << paths << two << true;
        QTest::newRow("no paths") << paths << Tavlo::encodePayload(QStringList()) << true;
        QTest::newRow("paths, cut short") << paths << two.chopped(3) << false;
        QTest::newRow("paths, nothing") << paths << QByteArray() << false;
        QTest::newRow("paths, bytes after them") << paths << two + "x" << false;
        // The first four bytes claim 1073741824 strings, with only four more bytes behind them.
        // The length 8 is given because the data contains zero bytes.
        QTest::newRow("paths, a billion claimed") << paths << QByteArray("\x40\0\0\0abcd", 8) << false;
        // This row and the next go just one past their bounds, so they show where each limit lies.
        QTest::newRow("paths, one too many")
            << paths << Tavlo::encodePayload(QStringList(Tavlo::Protocol::MaxProtectedPaths + 1, "/a")) << false;
        QTest::newRow("paths, one too long")
            << paths << Tavlo::encodePayload(QStringList { QString(Tavlo::Protocol::MaxProtectedPathLength + 1, u'a') })
            << false;
        // The value needs more than 32 bits, so it would not survive being cut down to a smaller
        // type.
        QTest::newRow("size") << size << Tavlo::encodePayload(quint64(1) << 40) << true;
        QTest::newRow("size, no bound") << size << Tavlo::encodePayload(quint64(0)) << true;
        // Four bytes arrive where the setting takes eight, and the short value must not be read as
        // zero, which would mean no bound.
        QTest::newRow("size, 32 bits") << size << Tavlo::encodePayload(quint32(0)) << false;
        QTest::newRow("size, nothing") << size << QByteArray() << false;
        QTest::newRow("size, bytes after it") << size << Tavlo::encodePayload(quint64(0)) + "x" << false;
    }
    void safetySettingsValidated()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, payload);
        QFETCH(bool, taken);
        const bool pathsRow = command == Tavlo::Protocol::AbstractArchiveSetProtectedPaths;
        const QString base = m_cases.fresh();
        const QString target = rootOnlyFolder(base + QStringLiteral("/target"));
        const QString archivePath = base + QStringLiteral("/package.zip");
        // The archive breaks both kinds of setting: it holds a file named like the protected one,
        // and 4 MiB against a bound of 1 MiB. Whichever setting is in force will stop it.
        QVERIFY(ArchiveFixture::write(archivePath, "zip", "",
            { Entry::file("maintenancetool", "x"), Entry::file("zeros.bin", QByteArray(4 * 1024 * 1024, '\0')) }));

        // Speaks to the server without the client classes, so that malformed payloads can be sent
        // as they are. The order is fixed: connect, authorize, then create the archive that the
        // settings belong to.
        ServerTest::RawClient client;
        QVERIFY(client.connectTo(m_server.socket()));
        QVERIFY(client.authorize(QLatin1String(ElevatedFixture::Key)));
        QCOMPARE(client.request(Tavlo::Protocol::Create, Tavlo::encodePayload(QStringLiteral("AbstractArchive"))),
                 ServerTest::defaultReply());
        // The setting in force before the row's.
        if (pathsRow) {
            QVERIFY(settingTaken(client, Tavlo::Protocol::AbstractArchiveSetProtectedPaths,
                                 Tavlo::encodePayload(QStringList { target + QStringLiteral("/maintenancetool") })));
        } else {
            QVERIFY(settingTaken(client, Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize,
                                 Tavlo::encodePayload(quint64(1024 * 1024))));
        }
        QCOMPARE(settingTaken(client, command.constData(), payload), taken);
        // For a valid setting the answer is all that is checked. The rows that follow were
        // refused, and for them the extraction shows whether the earlier setting still holds.
        if (taken)
            return;

        // This command gets two answers. The first says the server is ready for the descriptor,
        // the second, read after sending it, whether the file was accepted.
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveExtractFromDescriptor,
                                Tavlo::encodePayload(target, quint64(2))),
                 Tavlo::encodePayload(true));
        const int descriptor = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(descriptor >= 0);
        // The descriptor can be closed as soon as it is sent, because the message keeps the open
        // file alive for the receiver.
        QVERIFY(sendWithDescriptors(client.socket().socketDescriptor(), { descriptor }));
        ::close(descriptor);
        QCOMPARE(client.reply(), Tavlo::encodePayload(true));
        QVERIFY(pollUntilFinished(client).contains(QStringLiteral("AbstractArchive::workerFinished")));
        // Here 1 is the status of a failed extraction. The error text then tells whether it was
        // the earlier setting that caused it.
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveWorkerStatus), Tavlo::encodePayload(qint32(1)));
        const std::optional<QByteArray> errorReply = client.request(Tavlo::Protocol::AbstractArchiveErrorString);
        QVERIFY(errorReply);
        QDataStream errorStream(*errorReply);
        QString error;
        errorStream >> error;
        QVERIFY2(error.contains(pathsRow ? QLatin1String("a file of the installation itself")
                                         : QLatin1String("more data than its package declares")),
                 qPrintable(error));
    }

    // Streamed, the server's worker cannot end before the client has
    // answered, so the cancel always comes in time.
    void cancelEndsWithCanceled()
    {
        const QString target = rootOnlyFolder(m_cases.fresh() + QStringLiteral("/target"));
        LibArchiveWrapper archive(m_archives + QStringLiteral("/tree.tar.gz"));
        // Opening with the client off makes this a streamed extraction, on which the timing
        // depends.
        Tavlo::RemoteClient::instance().setActive(false);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        m_server.activate();
        // The signal may come for many entries; the single-shot connection makes sure cancel() is
        // called just once.
        connect(&archive, &LibArchiveWrapper::currentEntryChanged, &archive,
                [&archive]() { archive.cancel(); }, Qt::SingleShotConnection);
        QVERIFY(!archive.extract(target));
        QCOMPARE(archive.errorString(), QStringLiteral("Extract canceled."));
    }

    void lostServerEndsExtraction()
    {
        // A server of its own, so that killing it leaves the one shared by the other tests
        // running.
        ElevatedFixture::Server doomed;
        QVERIFY(doomed.start());
        // There is one client per process, so the one tied to the shared server has to go before
        // it can be set up for this one.
        Tavlo::RemoteClient::destroy();
        doomed.activate();
        const QString target = rootOnlyFolder(m_cases.fresh() + QStringLiteral("/target"));
        LibArchiveWrapper archive(m_archives + QStringLiteral("/tree.tar.xz"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        connect(&archive, &LibArchiveWrapper::currentEntryChanged, &archive,
                [&doomed]() { doomed.kill(); }, Qt::SingleShotConnection);
        QVERIFY(!archive.extract(target));
        QCOMPARE(archive.errorString(),
                 QStringLiteral("The connection to the elevated-rights server was lost during the extraction."));
        // Leaves no active client behind, so cleanup() connects to the shared server again.
        Tavlo::RemoteClient::destroy();
    }

    void localFailureKeepsLocalText()
    {
        // The client is active here, yet a missing file must give the same message that QFile
        // gives, not one about the server.
        LibArchiveWrapper archive(m_archives + QStringLiteral("/missing.tar"));
        QVERIFY(!archive.open(QIODevice::ReadOnly));
        QFile missing(m_archives + QStringLiteral("/missing.tar"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(archive.errorString(), missing.errorString());
    }

    void createInServer()
    {
        const QString folder = rootOnlyFolder(m_cases.fresh() + QStringLiteral("/out"));
        const QString path = folder + QStringLiteral("/made.tar.gz");
        LibArchiveWrapper archive(path);
        // Set before create(), so a level that the server did not accept would show up as a failed
        // creation.
        archive.setCompressionLevel(Tavlo::AbstractArchive::Ultra);
        QVERIFY2(archive.create({ m_archives + QStringLiteral("/tree/sub") }), qPrintable(archive.errorString()));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The archive must belong to the user the server runs as, which shows who wrote it.
        QCOMPARE(uint(info.st_uid), serverUser());
        // The same handle is opened for reading after it has written. The listed names begin with
        // sub/, because the folder passed to create() is stored under its own name.
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QStringList names;
        for (const Tavlo::ArchiveEntry &entry : archive.list())
            names.append(entry.path);
        QVERIFY2(names.contains(QStringLiteral("sub/deeper/small.txt")), qPrintable(names.join(u',')));
    }

    // The raw exchange with a server archive.
    void signalPolls()
    {
        ServerTest::RawClient client;
        QVERIFY(client.connectTo(m_server.socket()));
        QVERIFY(client.authorize(QLatin1String(ElevatedFixture::Key)));
        // Creating again on the same connection replaces the archive made before; the second half
        // of the test depends on that.
        const auto create = [&client] {
            return client.request(Tavlo::Protocol::Create,
                                  Tavlo::encodePayload(QStringLiteral("AbstractArchive")));
        };
        // Each poll takes away what it returns. A missing reply becomes an empty list, which the
        // comparisons below then expose.
        const auto poll = [&client]() -> QVariantList {
            const std::optional<QByteArray> reply = client.request(Tavlo::Protocol::GetAbstractArchiveSignals);
            QVariantList list;
            if (reply) {
                QDataStream stream(*reply);
                stream >> list;
            }
            return list;
        };
        const QString target = rootOnlyFolder(m_cases.fresh() + QStringLiteral("/target"));
        const QByteArray extract = Tavlo::encodePayload(target, quint64(1));
        const QVariantList requested { QStringLiteral("AbstractArchive::dataBlockRequested") };

        QCOMPARE(create(), ServerTest::defaultReply());
        // A new archive has nothing recorded yet.
        QCOMPARE(client.request(Tavlo::Protocol::GetAbstractArchiveSignals), Tavlo::encodePayload(QVariantList()));
        // Answered at once: the worker has no byte yet.
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveExtract, extract), ServerTest::defaultReply());
        QVariantList first;
        // The worker runs beside the connection, so its first request may take a moment to be
        // recorded.
        QVERIFY(QTest::qWaitFor([&] { first = poll(); return !first.isEmpty(); }, 5000));
        QCOMPARE(first, requested);
        // The worker asks once and then waits. A second request during this pause, with the first
        // still unanswered, would appear in the next poll.
        QTest::qWait(600);
        QCOMPARE(poll(), QVariantList());
        // Accepted although the worker asked for data and not for a seek.
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveSetFilePosition, Tavlo::encodePayload(qint64(0))),
                 ServerTest::defaultReply());

        // A new archive drops what the old one recorded and nobody took.
        QCOMPARE(create(), ServerTest::defaultReply());
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveExtract, extract), ServerTest::defaultReply());
        // Long enough for the worker to record its request, which is deliberately not polled.
        // Creating an archive now has to drop it.
        QTest::qWait(800);
        QCOMPARE(create(), ServerTest::defaultReply());
        QTest::qWait(600);
        QCOMPARE(poll(), QVariantList());
        // Here 3 is the status of an archive whose worker was never started.
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveWorkerStatus), Tavlo::encodePayload(qint32(3)));
    }

    // The raw hand-over: the server takes one regular file open for reading
    // and reads it itself; anything else is refused and nothing extracted.
    void descriptorHandOver_data()
    {
        // Only the first row is accepted. The others vary the access mode, the type of file, the
        // number of descriptors, and whether anything is sent at all.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a file open for reading") << "read" << true;
        QTest::newRow("a file open for writing only") << "write" << false;
        QTest::newRow("a path handle") << "path" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a pipe") << "pipe" << false;
        QTest::newRow("two files") << "two" << false;
        QTest::newRow("the byte alone") << "none" << false;
        QTest::newRow("nothing in time") << "silent" << false;
    }
    void descriptorHandOver()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        const QString archivePath = m_archives + QStringLiteral("/tree.tar.gz");
        const QString base = m_cases.fresh();
        const QByteArray file = QFile::encodeName(archivePath);
        const QByteArray scratch = QFile::encodeName(base + QStringLiteral("/scratch"));
        QList<int> descriptors;
        // The two files case gets its first descriptor here and its second from the next
        // condition.
        if (kind == QLatin1String("read") || kind == QLatin1String("two"))
            descriptors.append(::open(file.constData(), O_RDONLY | O_CLOEXEC));
        if (kind == QLatin1String("two"))
            descriptors.append(::open(file.constData(), O_RDONLY | O_CLOEXEC));
        if (kind == QLatin1String("write"))
            descriptors.append(::open(scratch.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        // O_PATH gives a descriptor that names the file but cannot be read from.
        if (kind == QLatin1String("path"))
            descriptors.append(::open(file.constData(), O_PATH | O_CLOEXEC));
        if (kind == QLatin1String("folder"))
            descriptors.append(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Stays at -1 unless the row needs a pipe. The read end joins the list and is closed with
        // it; the write end is closed separately after the answer, so the pipe is a live one when
        // the server looks at it.
        int pipe[2] = { -1, -1 };
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
            descriptors.append(pipe[0]);
        }
        // A failed open would give -1, and the row would then test something other than its name
        // says.
        for (int descriptor : std::as_const(descriptors))
            QVERIFY(descriptor >= 0);

        ServerTest::RawClient client;
        QVERIFY(client.connectTo(m_server.socket()));
        QVERIFY(client.authorize(QLatin1String(ElevatedFixture::Key)));
        QCOMPARE(client.request(Tavlo::Protocol::Create, Tavlo::encodePayload(QStringLiteral("AbstractArchive"))),
                 ServerTest::defaultReply());
        const QString target = rootOnlyFolder(base + QStringLiteral("/target"));
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveExtractFromDescriptor,
                                Tavlo::encodePayload(target + QStringLiteral("/out"), quint64(1))),
                 Tavlo::encodePayload(true));
        // In the silent case nothing follows the command, so the server has to stop waiting by
        // itself and still answer.
        if (kind != QLatin1String("silent"))
            QVERIFY(sendWithDescriptors(client.socket().socketDescriptor(), descriptors));
        QCOMPARE(client.reply(), Tavlo::encodePayload(taken));
        // Closed only after the server's answer. The server holds descriptors of its own, so the
        // extraction still running is not affected.
        for (int descriptor : std::as_const(descriptors))
            ::close(descriptor);
        if (pipe[1] >= 0)
            ::close(pipe[1]);

        if (!taken) {
            // Nothing started, and the connection goes on.
            QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveWorkerStatus), Tavlo::encodePayload(qint32(3)));
            // The output folder must not even have been created.
            QVERIFY(!QFileInfo::exists(target + QStringLiteral("/out")));
            return;
        }
        const QVariantList recorded = pollUntilFinished(client);
        QVERIFY(recorded.contains(QStringLiteral("AbstractArchive::workerFinished")));
        // Neither request was recorded, so the server read the archive through the descriptor
        // without asking the client for anything.
        QVERIFY(!recorded.contains(QStringLiteral("AbstractArchive::dataBlockRequested")));
        QVERIFY(!recorded.contains(QStringLiteral("AbstractArchive::seekRequested")));
        QCOMPARE(client.request(Tavlo::Protocol::AbstractArchiveWorkerStatus), Tavlo::encodePayload(qint32(0)));
        QVERIFY(extractThroughLoopback(archivePath, base + QStringLiteral("/reference")));
        QCOMPARE(snapshot(target + QStringLiteral("/out")), snapshot(base + QStringLiteral("/reference")));
        QCOMPARE(owners(target + QStringLiteral("/out")), QList<uint> { serverUser() });
    }

    // The client's side of the exchange against a stand-in: blocks of at
    // most 1 MiB, no empty block, and -30 for a seek it cannot do.
    void dataPumpAndSeeks()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("fake"));
        FakeRemoteServer fake(socket, QStringLiteral("fake-key"));
        QVERIFY(fake.isListening());
        Tavlo::RemoteClient::destroy();
        Tavlo::RemoteClient::instance().init(socket, QStringLiteral("fake-key"),
            Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::SuperUser);
        Tavlo::RemoteClient::instance().setActive(true);

        const QString block = QStringLiteral("AbstractArchive::dataBlockRequested");
        const QString seek = QStringLiteral("AbstractArchive::seekRequested");
        // Each poll gets the next list, with a seek followed by its offset and origin. The file
        // has two blocks, so the third block request is answered with the end. The seek from
        // origin 3 fails, and offset 10 from the start gives 10. Offset -1 from the end gives
        // 2097151, where one byte is left for the last request.
        fake.script(Tavlo::Protocol::GetAbstractArchiveSignals, {
            Tavlo::encodePayload(QVariantList { block, block }),
            Tavlo::encodePayload(QVariantList { block, seek, qint64(10), 3, seek, qint64(10), 0 }),
            Tavlo::encodePayload(QVariantList { seek, qint64(-1), 2, block,
                                                QStringLiteral("AbstractArchive::workerFinished") }),
            Tavlo::encodePayload(QVariantList()) });
        // The final status tells the client that the extraction succeeded once workerFinished has
        // been seen.
        fake.script(Tavlo::Protocol::AbstractArchiveWorkerStatus, { Tavlo::encodePayload(qint32(0)) });
        // A server that does not take the open file gets the blocks.
        fake.script(Tavlo::Protocol::AbstractArchiveExtractFromDescriptor, { Tavlo::encodePayload(false) });
        fake.script(Tavlo::Protocol::AbstractArchiveSetProtectedPaths, { Tavlo::encodePayload(true) });
        fake.script(Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize, { Tavlo::encodePayload(true) });
        for (const char *command : { Tavlo::Protocol::AbstractArchiveSetFilename, Tavlo::Protocol::AbstractArchiveExtract,
                                     Tavlo::Protocol::AbstractArchiveAddDataBlock,
                                     Tavlo::Protocol::AbstractArchiveSetClientDataAtEnd,
                                     Tavlo::Protocol::AbstractArchiveSetFilePosition }) {
            fake.script(command, { ServerTest::defaultReply() });
        }

        LibArchiveWrapper archive(m_archives + QStringLiteral("/exact.tar"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QVERIFY(archive.extract(dir.filePath(QStringLiteral("target")), 1));

        // Turns the packets into short words, so one comparison checks both the order and the
        // sizes. Packets of other kinds, such as the polls, are left out.
        QStringList exchange;
        for (const FakeRemoteServer::Packet &packet : fake.packets()) {
            QDataStream stream(packet.second);
            if (packet.first == Tavlo::Protocol::AbstractArchiveAddDataBlock) {
                QByteArray data;
                stream >> data;
                exchange.append(QStringLiteral("block %1").arg(data.size()));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveSetFilePosition) {
                qint64 position = 0;
                stream >> position;
                exchange.append(QStringLiteral("position %1").arg(position));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveSetClientDataAtEnd) {
                exchange.append(QStringLiteral("end"));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveExtract) {
                exchange.append(QStringLiteral("extract"));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveExtractFromDescriptor) {
                exchange.append(QStringLiteral("hand-over"));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveSetProtectedPaths) {
                QStringList paths;
                stream >> paths;
                exchange.append(QStringLiteral("protected %1").arg(paths.size()));
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize) {
                quint64 bytes = 1;
                stream >> bytes;
                exchange.append(QStringLiteral("maximum %1").arg(bytes));
            }
        }
        // Settings never set are sent as the defaults, before the extraction.
        QCOMPARE(exchange, (QStringList { "protected 0", "maximum 0", "hand-over", "extract", "block 1048576", "block 1048576", "end",
                                          "position -30", "position 10",
                                          QStringLiteral("position %1").arg(TwoMiB - 1), "block 1" }));
        Tavlo::RemoteClient::destroy();
    }

    // A server that does not take the settings is given no extraction.
    void refusedSettingsStopExtraction_data()
    {
        QTest::addColumn<QByteArray>("pathsAnswer");
        QTest::addColumn<QByteArray>("sizeAnswer");
        // Only an encoded true counts as consent. The last row answers with the default reply, as
        // a server would that does not know these commands, and must be treated like a refusal.
        const QByteArray yes = Tavlo::encodePayload(true);
        const QByteArray no = Tavlo::encodePayload(false);
        QTest::newRow("paths refused") << no << yes;
        QTest::newRow("size refused") << yes << no;
        QTest::newRow("a server without the commands") << ServerTest::defaultReply() << ServerTest::defaultReply();
    }
    void refusedSettingsStopExtraction()
    {
        QFETCH(QByteArray, pathsAnswer);
        QFETCH(QByteArray, sizeAnswer);
        FakeServerClient fake;
        QVERIFY(fake.start());
        fake.server->script(Tavlo::Protocol::AbstractArchiveSetFilename, { ServerTest::defaultReply() });
        fake.server->script(Tavlo::Protocol::AbstractArchiveSetProtectedPaths, { pathsAnswer });
        fake.server->script(Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize, { sizeAnswer });

        LibArchiveWrapper archive(m_archives + QStringLiteral("/exact.tar"));
        // Two paths and an uneven number are used, so that default values sent by mistake could
        // not pass for them.
        const QStringList protectedPaths { QStringLiteral("/opt/sdk/maintenancetool"), QStringLiteral("/opt/sdk/components.xml") };
        archive.setProtectedPaths(protectedPaths);
        archive.setMaximumExtractedSize(12345);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // No answer is prepared for the extraction commands, as the client must stop before it
        // sends one.
        QVERIFY(!archive.extract(fake.dir.filePath(QStringLiteral("target")), 1));
        QCOMPARE(archive.errorString(),
                 QStringLiteral("The elevated-rights server did not take the extraction's safety settings."));

        QStringList sent;
        // The content is checked for the settings that were sent. A refusal of the first may keep
        // the second from being sent, so its absence is not an error.
        for (const FakeRemoteServer::Packet &packet : fake.server->packets()) {
            QDataStream stream(packet.second);
            if (packet.first == Tavlo::Protocol::AbstractArchiveSetProtectedPaths) {
                QStringList paths;
                stream >> paths;
                QCOMPARE(paths, protectedPaths);
            } else if (packet.first == Tavlo::Protocol::AbstractArchiveSetMaximumExtractedSize) {
                quint64 bytes = 0;
                stream >> bytes;
                QCOMPARE(bytes, quint64(12345));
            }
            // The archive's commands share this prefix, so the list leaves out the general ones
            // and serves as the message of a failed check.
            if (packet.first.startsWith("AbstractArchive::"))
                sent.append(QString::fromLatin1(packet.first));
        }
        // Both routes are looked for, since the extraction could start with an open file as well
        // as with streaming.
        QVERIFY2(!sent.contains(QLatin1String(Tavlo::Protocol::AbstractArchiveExtract)), qPrintable(sent.join(u',')));
        QVERIFY2(!sent.contains(QLatin1String(Tavlo::Protocol::AbstractArchiveExtractFromDescriptor)),
                 qPrintable(sent.join(u',')));
    }

private:
    // Declared first and so destroyed last, after the folders and paths the tests use.
    ElevatedFixture::Server m_server;
    // Each call to fresh() gives a test row its own folder.
    ArchiveFixture::CaseFolders m_cases;
    // Set in initTestCase and below the server's folder; a test that adds an archive here needs a
    // name that does not clash with the shared ones.
    QString m_archives;
};

// Written out in place of a Qt Test macro because the same program is also started as the child
// that runs as nobody.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child's call is recognized by its first argument and leaves before the test object
    // exists. The size check only makes that argument readable; nobodyClient() checks the exact
    // count.
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String(ElevatedFixture::NobodyClientOption))
        return nobodyClient(arguments);
    tst_RemoteArchive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remotearchive.moc"
