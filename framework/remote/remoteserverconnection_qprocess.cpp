// The process commands of a connection: one process per connection, made by
// "Create" of type "QProcess"; the program runs with the server's rights.
#include "remoteserverconnection.h"

#include "globals.h"
#include "remoteserverreply.h"
#include "replypayload.h"
#include "utils.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QProcess>

#include <utility>

namespace Tavlo {

namespace {

enum class ProcessCommand {
    WorkingDirectory, SetWorkingDirectory, SetProcessChannelMode, SetReadChannel, Start2, Start3,
    SetEnvironment, CloseWriteChannel, Kill, Terminate, ErrorString, WaitForStarted,
    WaitForFinished, Write, State, ReadChannel, ExitCode, ExitStatus, ProcessChannelMode,
    ReadAll, ReadAllStandardError, ReadAllStandardOutput, Environment, StartDetached,
    StartDetached2
};

const QHash<QString, ProcessCommand> &processCommands()
{
    static const QHash<QString, ProcessCommand> commands {
        { QStringLiteral("QProcess::workingDirectory"), ProcessCommand::WorkingDirectory },
        { QStringLiteral("QProcess::setWorkingDirectory"), ProcessCommand::SetWorkingDirectory },
        { QStringLiteral("QProcess::setProcessChannelMode"), ProcessCommand::SetProcessChannelMode },
        { QStringLiteral("QProcess::setReadChannel"), ProcessCommand::SetReadChannel },
        { QStringLiteral("QProcess::start2"), ProcessCommand::Start2 },
        { QStringLiteral("QProcess::start3"), ProcessCommand::Start3 },
        { QStringLiteral("QProcess::setEnvironment"), ProcessCommand::SetEnvironment },
        { QStringLiteral("QProcess::closeWriteChannel"), ProcessCommand::CloseWriteChannel },
        { QStringLiteral("QProcess::kill"), ProcessCommand::Kill },
        { QStringLiteral("QProcess::terminate"), ProcessCommand::Terminate },
        { QStringLiteral("QProcess::errorString"), ProcessCommand::ErrorString },
        { QStringLiteral("QProcess::waitForStarted"), ProcessCommand::WaitForStarted },
        { QStringLiteral("QProcess::waitForFinished"), ProcessCommand::WaitForFinished },
        { QStringLiteral("QProcess::write"), ProcessCommand::Write },
        { QStringLiteral("QProcess::state"), ProcessCommand::State },
        { QStringLiteral("QProcess::readChannel"), ProcessCommand::ReadChannel },
        { QStringLiteral("QProcess::exitCode"), ProcessCommand::ExitCode },
        { QStringLiteral("QProcess::exitStatus"), ProcessCommand::ExitStatus },
        { QStringLiteral("QProcess::processChannelMode"), ProcessCommand::ProcessChannelMode },
        { QStringLiteral("QProcess::readAll"), ProcessCommand::ReadAll },
        { QStringLiteral("QProcess::readAllStandardError"), ProcessCommand::ReadAllStandardError },
        { QStringLiteral("QProcess::readAllStandardOutput"), ProcessCommand::ReadAllStandardOutput },
        { QStringLiteral("QProcess::environment"), ProcessCommand::Environment },
        { QStringLiteral("QProcess::startDetached"), ProcessCommand::StartDetached },
        { QStringLiteral("QProcess::startDetached2"), ProcessCommand::StartDetached2 },
    };
    return commands;
}

// The sizes that the arguments claim, checked before they are read.
bool argumentsFit(ProcessCommand command, const QByteArray &payload)
{
    switch (command) {
    case ProcessCommand::SetWorkingDirectory:
        return ReplyPayload::fits<QString>(payload);
    case ProcessCommand::Start2:
        return ReplyPayload::fitsAll<QString, qint32>(payload);
    case ProcessCommand::Start3:
        return ReplyPayload::fitsAll<QString, QStringList, qint32>(payload);
    case ProcessCommand::SetEnvironment:
        return ReplyPayload::fits<QStringList>(payload);
    case ProcessCommand::Write:
        return ReplyPayload::fits<QByteArray>(payload);
    case ProcessCommand::StartDetached:
    case ProcessCommand::StartDetached2:
        return ReplyPayload::fitsAll<QString, QStringList, QString>(payload);
    default:
        return true; // numbers or nothing
    }
}

// Values outside an enumeration reach no Qt call.
template<typename Enum>
bool inRange(qint32 value, Enum first, Enum last)
{
    return value >= qint32(first) && value <= qint32(last);
}

} // namespace

void RemoteServerConnection::handleQProcess(RemoteServerReply &reply, const QString &command,
                                            QDataStream &data, const QByteArray &payload)
{
    const auto found = processCommands().constFind(command);
    if (found == processCommands().cend()) {
        qCDebug(lcServer) << "Unknown QProcess command:" << command;
        return;
    }
    if (!argumentsFit(found.value(), payload)) {
        qCDebug(lcServer) << "Malformed arguments for QProcess command:" << command;
        return;
    }

    QString program;
    QStringList arguments;
    QString directory;
    qint32 number = 0;
    // A detached start does not need the connection's process.
    if (found.value() == ProcessCommand::StartDetached
        || found.value() == ProcessCommand::StartDetached2) {
        data >> program >> arguments >> directory;
        qint64 pid = -1;
        const bool started = found.value() == ProcessCommand::StartDetached
            ? Tavlo::startDetached(program, arguments, directory, &pid)
            : QProcess::startDetached(program, arguments, directory, &pid);
        if (!started)
            pid = -1;
        reply.send(std::make_pair(started, pid));
        return;
    }
    QProcess *process = m_process.get();
    if (!process)
        return;

    switch (found.value()) {
    case ProcessCommand::WorkingDirectory:
        reply.send(process->workingDirectory());
        break;
    case ProcessCommand::SetWorkingDirectory:
        data >> directory;
        process->setWorkingDirectory(directory);
        break;
    case ProcessCommand::SetProcessChannelMode:
        data >> number;
        if (inRange(number, QProcess::SeparateChannels, QProcess::ForwardedErrorChannel))
            process->setProcessChannelMode(QProcess::ProcessChannelMode(number));
        break;
    case ProcessCommand::SetReadChannel:
        data >> number;
        if (inRange(number, QProcess::StandardOutput, QProcess::StandardError))
            process->setReadChannel(QProcess::ProcessChannel(number));
        break;
    case ProcessCommand::Start2:
        data >> program >> number;
        process->start(program, QStringList(), QIODevice::OpenMode(number));
        break;
    case ProcessCommand::Start3:
        data >> program >> arguments >> number;
        process->start(program, arguments, QIODevice::OpenMode(number));
        break;
    case ProcessCommand::SetEnvironment:
        data >> arguments;
        process->setEnvironment(arguments);
        break;
    case ProcessCommand::CloseWriteChannel:
        process->closeWriteChannel();
        break;
    case ProcessCommand::Kill:
        process->kill();
        break;
    case ProcessCommand::Terminate:
        process->terminate();
        break;
    case ProcessCommand::ErrorString:
        reply.send(process->errorString());
        break;
    case ProcessCommand::WaitForStarted:
        data >> number;
        reply.send(process->waitForStarted(number));
        break;
    case ProcessCommand::WaitForFinished:
        data >> number;
        reply.send(process->waitForFinished(number));
        break;
    case ProcessCommand::Write: {
        QByteArray bytes;
        data >> bytes;
        reply.send(qint64(process->write(bytes)));
        break;
    }
    case ProcessCommand::State:
        reply.send(qint32(process->state()));
        break;
    case ProcessCommand::ReadChannel:
        reply.send(qint32(process->readChannel()));
        break;
    case ProcessCommand::ExitCode:
        reply.send(qint32(process->exitCode()));
        break;
    case ProcessCommand::ExitStatus:
        reply.send(qint32(process->exitStatus()));
        break;
    case ProcessCommand::ProcessChannelMode:
        reply.send(qint32(process->processChannelMode()));
        break;
    case ProcessCommand::ReadAll:
        reply.send(process->readAll());
        break;
    case ProcessCommand::ReadAllStandardError:
        reply.send(process->readAllStandardError());
        break;
    case ProcessCommand::ReadAllStandardOutput:
        reply.send(process->readAllStandardOutput());
        break;
    case ProcessCommand::Environment:
        reply.send(process->environment());
        break;
    case ProcessCommand::StartDetached:
    case ProcessCommand::StartDetached2:
        break;
    }
}

} // namespace Tavlo
