#include "qtlogger.h"

#include "inspector.h"
#include "wrapperlog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace Wexel {

QtLogger::QtLogger() : m_log(WrapperLog::createWrapperLog(qtWrapperLogPrefix())) {}

QtLogger::~QtLogger() = default;

void QtLogger::info(const IString &text)
{
    m_log->log(1, "%s", text.utf8());
}

void QtLogger::warning(const IString &text)
{
    m_log->log(0, "%s", text.utf8());
}

void QtLogger::error(const IString &text)
{
    m_log->log(0, "%s", text.utf8());
    Inspector::self()->setError(QString::fromUtf8(text.utf8()));
}

void QtLogger::systemError(const IString &text)
{
    m_log->log(0, "%s", text.utf8());
}

std::string qtWrapperLogPrefix()
{
    QString name;
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QString::fromLocal8Bit(program_invocation_short_name);
    return name.toStdString() + '[' + std::to_string(::getpid()) + ']';
}

std::string qtWrapperLogPrefix(const QString &applicationPath, long long pid)
{
    return QFileInfo(applicationPath).fileName().toStdString() + '[' + std::to_string(pid) + ']';
}

} // namespace Wexel
