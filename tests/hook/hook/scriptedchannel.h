#ifndef TAVLO_TESTS_SCRIPTEDCHANNEL_H
#define TAVLO_TESTS_SCRIPTEDCHANNEL_H

#include "asyncipc.h"
#include "ipcmessage.h"
#include "recordingmessagechannel.h"

#include <QtCore/QDataStream>

// An open channel that records what the hook writes and hands it the
// frames queued in incoming, one per wait.
class ScriptedChannel : public RecordingMessageChannel
{
public:
    bool isOpen() const override { return open; }
    void close() override { open = false; }
    Wexel::FunctionCallResult<QByteArray> waitForSingleMessage(int) override
    {
        if (!open || incoming.isEmpty())
            return Wexel::FunctionCallResult<QByteArray>::error(QStringLiteral("Connection is closed"));
        const QByteArray frame = incoming.takeFirst();
        Q_EMIT messageArrived(frame);
        return Wexel::FunctionCallResult<QByteArray>::success(frame);
    }
    bool dispatchMessages() override
    {
        while (open && !incoming.isEmpty())
            Q_EMIT messageArrived(incoming.takeFirst());
        return open;
    }

    // A one-way message from peer 1 to the given peer, framed.
    static QByteArray sendFrame(quint32 to, const QString &name)
    {
        auto *channel = new ScriptedChannel;
        Wexel::IPCClientData runner;
        runner.id = 1;
        Wexel::AsyncIPC ipc(channel, runner);
        ipc.send(to, name, {});
        return channel->frames.value(0);
    }

    // Destination and function name of each recorded frame.
    QList<QPair<quint32, QString>> written() const
    {
        QList<QPair<quint32, QString>> result;
        for (const QByteArray &frame : frames) {
            Wexel::IPCMessage::Header header;
            Wexel::IPCMessage::readHeader(frame, &header);
            QDataStream body(frame.mid(Wexel::IPCMessage::HeaderSize));
            body.setVersion(Wexel::IPCMessage::StreamVersion);
            QString name;
            body >> name;
            result.append({header.destination, name});
        }
        return result;
    }

    bool open = true;
    QList<QByteArray> incoming;
};

#endif // TAVLO_TESTS_SCRIPTEDCHANNEL_H
