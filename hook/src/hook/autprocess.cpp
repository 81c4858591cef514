#include "autprocess.h"

#include "environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

#include <sys/utsname.h>
#include <unistd.h>

namespace Wexel {

namespace {
QString procRoot = QStringLiteral("/proc");
quint64 cachedStartTime = 0;
quint64 cachedBootTime = 0;

// Field numbers of a stat line, counted from 1 as the kernel documents them.
constexpr int UserTimeField = 14;
constexpr int SystemTimeField = 15;
constexpr int StartTimeField = 22;
constexpr int FirstFieldAfterName = 3;

QByteArray firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readLine();
}

bool field(const QList<QByteArray> &fields, int number, quint64 *value)
{
    const int index = number - FirstFieldAfterName;
    if (index < 0 || index >= fields.size())
        return false;
    bool ok = false;
    *value = fields.at(index).toULongLong(&ok, 10);
    return ok;
}

QFile *openCaptured(const char *variable)
{
    const QString path = Environment::getVariableAsQString(variable);
    if (path.isEmpty())
        return nullptr;
    QFile *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

quint64 bootTime()
{
    if (cachedBootTime)
        return cachedBootTime;
    QFile file(procRoot + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report no size, so read until a line comes back empty.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        unsigned long seconds = 0;
        if (std::sscanf(line.constData(), "btime %lu", &seconds) == 1) {
            cachedBootTime = seconds;
            break;
        }
    }
    return cachedBootTime;
}
}

AUTProcess::AUTProcess()
    : m_stdout(openCaptured("WEXEL_LOG_AUTSTDOUT_FILE")), m_stderr(openCaptured("WEXEL_LOG_AUTSTDERR_FILE"))
{
}

AUTProcess::~AUTProcess()
{
    delete m_stdout;
    delete m_stderr;
}

QString AUTProcess::name()
{
    const QStringList args = arguments();
    return args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
}

QStringList AUTProcess::arguments()
{
    return QCoreApplication::arguments();
}

QList<QByteArray> AUTProcess::statFields(const QByteArray &line)
{
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 1).simplified().split(' ');
}

quint64 AUTProcess::startTime()
{
    if (cachedStartTime)
        return cachedStartTime;
    quint64 ticks = 0;
    if (!field(statFields(firstLine(procRoot + QStringLiteral("/self/stat"))), StartTimeField, &ticks))
        return 0;
    const long rate = ::sysconf(_SC_CLK_TCK);
    const quint64 boot = bootTime();
    if (!boot)
        return 0;
    const quint64 r = rate > 0 ? quint64(rate) : 0;
    cachedStartTime = (boot + (r ? ticks / r : 0)) * 1000 + (r ? (ticks % r) * 1000 / r : 0);
    return cachedStartTime;
}

qint64 AUTProcess::totalTime()
{
    const QList<QByteArray> fields = statFields(firstLine(procRoot + QStringLiteral("/self/stat")));
    quint64 user = 0;
    quint64 system = 0;
    if (!field(fields, UserTimeField, &user) || !field(fields, SystemTimeField, &system))
        return -1;
    const long rate = ::sysconf(_SC_CLK_TCK);
    if (rate <= 0)
        return 0;
    return qint64(user * 1000 / quint64(rate) + system * 1000 / quint64(rate));
}

int AUTProcess::processId()
{
    return int(::getpid());
}

QString AUTProcess::workingDirectory()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

qint64 AUTProcess::residentBytes(const QByteArray &status)
{
    const QString text = QString::fromUtf8(status);
    const qsizetype start = text.indexOf(QLatin1String("VmRSS:"));
    if (start < 0)
        return 0;
    const qsizetype from = start + 6;
    const qsizetype end = text.indexOf(QLatin1String("kB"), from);
    const QString number = (end < 0 ? text.mid(from) : text.mid(from, end - from)).simplified();
    return number.toLongLong() * 1024;
}

qint64 AUTProcess::usedMemory()
{
    QFile file(procRoot + QStringLiteral("/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return residentBytes(file.readAll());
}

// Pieces of at most 4094 bytes, each up to its first zero byte; what the
// application still buffers is flushed to the files first.
QString AUTProcess::readCaptured(QFile *file)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (!file)
        return QString();
    QString text(QLatin1String(""));
    char buffer[4096];
    for (;;) {
        const qint64 n = file->readLine(buffer, 4095);
        if (n <= 0)
            break;
        text += QString::fromLocal8Bit(buffer, qsizetype(qstrnlen(buffer, size_t(n))));
    }
    return text;
}

QString AUTProcess::readStdout()
{
    return readCaptured(m_stdout);
}

QString AUTProcess::readStderr()
{
    return readCaptured(m_stderr);
}

QString AUTProcess::osName()
{
    struct utsname info;
    if (::uname(&info) != 0)
        return QStringLiteral("Unknown");
    return QString::fromLocal8Bit(info.sysname);
}

QString AUTProcess::environmentVariable(const QString &name)
{
    return QString::fromUtf8(Environment::getVariable(name.toUtf8().toStdString()).c_str());
}

void AUTProcess::setProcRoot(const QString &root)
{
    procRoot = root;
}

void AUTProcess::clearCachedTimes()
{
    cachedStartTime = 0;
    cachedBootTime = 0;
}

} // namespace Wexel
