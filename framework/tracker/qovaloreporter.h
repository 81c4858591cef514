#ifndef TAVLO_QOVALOREPORTER_H
#define TAVLO_QOVALOREPORTER_H

#include "ovalotrackertypes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>
#include <optional>

class QOvaloConfigurationPrivate;
class QOvaloStorage;

// The tracker's worker-thread half: builds the events, keeps them in the
// event cache and uploads them in batches; fetches the remote configuration.
// Every call runs on the thread the reporter lives on.
class QOvaloReporter : public QObject
{
    Q_OBJECT

public:
    QOvaloReporter();
    ~QOvaloReporter() override;

    void init(QOvaloConfigurationPrivate *configuration);
    void startNewSession();
    void clearCache();

    void trackScreenView(const QString &name,
                         const std::optional<OvaloTracker::ContextData<double>> &value = std::nullopt);
    void trackClickEvent(const QString &name, const QString &category,
                         const std::optional<OvaloTracker::ContextData<double>> &value = std::nullopt);
    void trackEvent(const QString &type, const QString &object, const QString &objectName,
                    const std::optional<OvaloTracker::EventCoordinates> &position = std::nullopt,
                    const std::optional<QString> &data = std::nullopt);
    void trackContextData(const OvaloTracker::ContextData<QString> &pair);
    void trackDimensionData(const OvaloTracker::ContextData<QString> &pair);
    void trackDeviceAndAppInfo();

    QJsonObject createUnstructuredEvent(const QJsonArray &contexts);
    void addEvent(const QJsonArray &contexts);
    void sync();
    void sendToBackend(const QSet<quint64> &ids, const QByteArray &body);
    void fetchRemoteConfig();

    // The host test of the self-signed exception: "localhost", with or
    // without a port.
    static bool isLocalHost(const QString &server);

private:
    void setUpStorage();
    void armSync();
    void armRemoteConfig();
    int retryInterval() const;
    QNetworkRequest jsonRequest(const QUrl &url) const;

    QString appId;
    QString sessionId;
    QUrl collectorUrl;
    QUrl configUrl;
    QNetworkAccessManager *network;
    QOvaloConfigurationPrivate *configuration = nullptr;
    std::unique_ptr<QOvaloStorage> storage;
    QString currentScreen;
    QTimer *syncTimer;
    QTimer *remoteConfigTimer;
};

#endif // TAVLO_QOVALOREPORTER_H
