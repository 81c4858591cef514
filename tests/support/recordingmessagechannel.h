#ifndef TAVLO_TESTS_RECORDINGMESSAGECHANNEL_H
#define TAVLO_TESTS_RECORDINGMESSAGECHANNEL_H

#include "nullmessagechannel.h"

#include <QtCore/QList>
#include <QtCore/QtEndian>

// A message channel that records what it is given, with the length word
// filled in as the real channels do, and refuses every message after the
// first acceptCount.
class RecordingMessageChannel : public Wexel::NullMessageChannel
{
public:
    bool enqueueMessage(QByteArray message) override
    {
        if (frames.size() >= acceptCount)
            return false;
        qToBigEndian<quint32>(quint32(message.size()), message.data());
        frames.append(message);
        return true;
    }

    QList<QByteArray> frames;
    int acceptCount = 1 << 30;
};

#endif // TAVLO_TESTS_RECORDINGMESSAGECHANNEL_H
