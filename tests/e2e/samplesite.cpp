/*
 * Builds the folder tree for one end-to-end case and runs the tools that make its installer.
 * Everything lives below one temporary directory: prepare() fills it, makeInstaller() adds the
 * configuration and the executable, and installRun() bundles that executable with arguments and an
 * environment pointing back into the tree. prepare() comes first, since the others expect its
 * folders. The steps that return false on failure share one error text, which a later failure
 * overwrites.
 */
#include "samplesite.h"

#include "installerundertest.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <string.h>

// QFile::copy does not overwrite, so the destination must not hold these files yet; preparing the
// same site twice with the sample fails here. Hidden files are not copied, as the filter does not
// ask for them.
bool SampleSite::copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString destination = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(destination).path()) || !QFile::copy(source, destination)) {
            m_error = QStringLiteral("cannot copy %1 to %2").arg(source, destination);
            return false;
        }
    }
    return true;
}

// The order is whatever the directory iterator yields, so sort before comparing with a fixed list.
QStringList SampleSite::filesBelow(const QString &directory)
{
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(directory).relativeFilePath(it.next()));
    return files;
}

bool SampleSite::prepare(bool withSample)
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    // The environment names tmp and home, so they must exist before a program runs; served must
    // exist even without the sample, as a web server's root.
    for (const char *name : { "tmp", "home", "served" })
        QDir(m_dir.path()).mkpath(QLatin1String(name));
    if (!withSample)
        return true;
    // Version 2 waits beside served/, not in it, so a server on servedRoot() cannot hand it out
    // before switchToVersion2() moves it in.
    return copyTree(QStringLiteral(TAVLO_SAMPLE_DIR "/repository"), repository())
        && copyTree(QStringLiteral(TAVLO_SAMPLE_DIR "/repository-v2"),
                    m_dir.filePath(QStringLiteral("version2")));
}

// Two renames within the temporary directory: repository becomes version1, then version2 becomes
// repository. This works once per site, because version2 is gone afterwards.
bool SampleSite::switchToVersion2()
{
    const QString old = m_dir.filePath(QStringLiteral("version1"));
    if (!QDir().rename(repository(), old)
        || !QDir().rename(m_dir.filePath(QStringLiteral("version2")), repository())) {
        m_error = QStringLiteral("cannot switch the served repository");
        return false;
    }
    return true;
}

bool SampleSite::runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() is false both when the program did not start and when 60 seconds ran out.
    // The exit code only means something after a normal exit, so the status is tested first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // One arg() call fills all places in a single pass, so a "%1" within the tool's output
        // stays as it is.
        m_error = QStringLiteral("%1 failed: %2%3").arg(program, process.errorString(),
                                                         QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool SampleSite::makeInstaller(const QUrl &url)
{
    // Making the inner folder also makes config/, where the qrc file goes. The qrc names its file
    // relative to itself, hence installer-config/config.xml has to lie right below it.
    const QString config = m_dir.filePath(QStringLiteral("config/installer-config"));
    QDir().mkpath(config);
    QFile xml(config + QStringLiteral("/config.xml"));
    QFile qrc(m_dir.filePath(QStringLiteral("config/config.qrc")));
    if (!xml.open(QIODevice::WriteOnly) || !qrc.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the installer configuration");
        return false;
    }
    xml.write(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Installer>\n"
        "    <Name>Sample SDK</Name>\n"
        "    <Version>1.0.0</Version>\n"
        "    <Title>Sample SDK Installer</Title>\n"
        "    <Publisher>Sample Publisher</Publisher>\n"
        "    <TargetDir>@HomeDir@/SampleSDK</TargetDir>\n"
        "    <RemoteRepositories>\n"
        "        <Repository><Url>%1</Url></Repository>\n"
        "    </RemoteRepositories>\n"
        "</Installer>\n").arg(url.toString()).toUtf8());
    qrc.write("<RCC><qresource prefix=\"/\"><file>installer-config/config.xml</file>"
              "</qresource></RCC>\n");
    // Closing flushes both files; the resource compiler is another process and would otherwise
    // read them incomplete.
    xml.close();
    qrc.close();
    const QString rcc = m_dir.filePath(QStringLiteral("config/config.rcc"));
    return runTool(QStringLiteral(TAVLO_RCC), { QStringLiteral("--binary"), qrc.fileName(),
                                                QStringLiteral("-o"), rcc })
        && runTool(QStringLiteral(TAVLO_MAKE_INSTALLER),
                   { InstallerUnderTest::executable(), installer(), rcc });
}

QStringList SampleSite::installArguments() const
{
    return { QStringLiteral("--root"), target(), QStringLiteral("--cache-path"), cache(),
             QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command"),
             QStringLiteral("--verbose") };
}

// The result is the caller's own copy: answers or variables can be added to it before it runs.
ConsoleRun SampleSite::installRun() const
{
    ConsoleRun run;
    run.program = installer();
    run.arguments = QStringList { QStringLiteral("install") } + installArguments();
    run.environment = environment();
    return run;
}

QProcessEnvironment SampleSite::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A proxy set on the host would come between the installer and a local test server. Names are
    // case-sensitive, so both spellings go; a test that wants a proxy inserts it afterwards.
    for (const char *name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                              "all_proxy", "ALL_PROXY", "ftp_proxy", "no_proxy", "NO_PROXY" }) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    // Inherited XDG folders would take precedence over HOME and lead out of the site.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("home/.cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local/share")));
    return environment;
}

QStringList SampleSite::filesContaining(const QList<QByteArray> &texts) const
{
    QStringList found;
    // Hidden entries count because HOME's .cache, .config and .local lie below this directory.
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The executables are large: map them once and search every text.
        const qint64 size = file.size();
        // An empty file cannot be mapped; it, like a file whose mapping fails, is read into copy
        // instead.
        const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
        const QByteArray copy = bytes ? QByteArray() : file.readAll();
        const void *data = bytes ? static_cast<const void *>(bytes) : copy.constData();
        const size_t length = bytes ? size_t(size) : size_t(copy.size());
        for (const QByteArray &text : texts) {
            // The search goes by length, so zero bytes in executables do not end it. One match is
            // enough: the file is listed once, however many texts it holds.
            if (memmem(data, length, text.constData(), size_t(text.size()))) {
                found.append(QDir(m_dir.path()).relativeFilePath(file.fileName()));
                break;
            }
        }
    }
    return found;
}
