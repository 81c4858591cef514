/*
 * Answers the tracker's uploads and configuration requests with programmed replies and keeps the
 * uploads, already decoded, for the test to read. The two route handlers and the setters and
 * getters of that state share it under one mutex.
 */
#include "collectorstandin.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMutexLocker>

CollectorStandIn::CollectorStandIn()
    : m_server(TestHttpServer::Https)
{
    m_server.route("/com.snowplowanalytics.snowplow/tp2", [this](const TestHttpServer::Request &request) {
        Upload upload;
        upload.contentType = request.header("Content-Type");
        upload.payload = QJsonDocument::fromJson(request.body).object();
        const QJsonArray events = upload.payload.value(QLatin1String("data")).toArray();
        // An event whose "co" is absent or not JSON adds an empty envelope, so events and
        // envelopes stay aligned by index.
        for (const QJsonValue &event : events) {
            upload.events.append(event.toObject());
            upload.envelopes.append(QJsonDocument::fromJson(
                event.toObject().value(QLatin1String("co")).toString().toUtf8()).object());
        }
        QMutexLocker locker(&m_mutex);
        // With {500, 503} set, three uploads get 500, 503 and 200. Taking the status and appending
        // under one lock keeps the recorded order equal to the answering order.
        upload.status = m_statuses.isEmpty() ? 200 : m_statuses.takeFirst();
        m_uploads.append(upload);
        return TestHttpServer::status(upload.status);
    });
    m_server.route("/config", [this](const TestHttpServer::Request &) {
        QMutexLocker locker(&m_mutex);
        return TestHttpServer::status(m_configStatus, m_configBody);
    });
}

bool CollectorStandIn::start()
{
    return m_server.start();
}

QString CollectorStandIn::host() const
{
    return QStringLiteral("localhost:%1").arg(port());
}

void CollectorStandIn::setUploadStatuses(const QList<int> &statuses)
{
    QMutexLocker locker(&m_mutex);
    m_statuses = statuses;
}

void CollectorStandIn::setRemoteConfig(int status, const QByteArray &body)
{
    QMutexLocker locker(&m_mutex);
    m_configStatus = status;
    m_configBody = body;
}

QList<CollectorStandIn::Upload> CollectorStandIn::uploads() const
{
    QMutexLocker locker(&m_mutex);
    return m_uploads;
}

QList<TestHttpServer::Request> CollectorStandIn::configRequests() const
{
    return m_server.requests("/config");
}
