#ifndef TAVLO_COLLECTORSTANDIN_H
#define TAVLO_COLLECTORSTANDIN_H

#include "testhttpserver.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMutex>

// An analytics collector for the tracker's tests, over HTTPS on 127.0.0.1
// (its certificate also names localhost). It records every upload and every
// remote-configuration request and answers what the test programmed.
class CollectorStandIn
{
    Q_DISABLE_COPY(CollectorStandIn)

public:
    struct Upload
    {
        int status = 0;              // what the stand-in answered
        QByteArray contentType;
        QJsonObject payload;
        QList<QJsonObject> events;   // the payload's events
        QList<QJsonObject> envelopes; // each event's "co", decoded
    };

    CollectorStandIn();

    bool start();
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.port(); }
    // The server setting that reaches the stand-in: "localhost:<port>".
    QString host() const;

    // Answers for the next uploads, in order; 200 once they are used up.
    void setUploadStatuses(const QList<int> &statuses);
    void setRemoteConfig(int status, const QByteArray &body);

    QList<Upload> uploads() const;
    QList<TestHttpServer::Request> configRequests() const;

private:
    TestHttpServer m_server;
    mutable QMutex m_mutex;
    QList<int> m_statuses;
    QList<Upload> m_uploads;
    int m_configStatus = 200;
    QByteArray m_configBody;
};

#endif // TAVLO_COLLECTORSTANDIN_H
