#ifndef LUMOUPDATER_UPDATESINFO_H
#define LUMOUPDATER_UPDATESINFO_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "updateinfotable.h"

namespace LumoUpdater {

// One package record of an Updates.xml: element name to value.
struct UpdateInfo
{
    UpdateInfoTable data;
};

class UpdatesInfoData;

// The package part of one repository's Updates.xml. Implicitly shared.
class UpdatesInfo
{
public:
    explicit UpdatesInfo(bool postLoadComponentScript = false);
    UpdatesInfo(const UpdatesInfo &other);
    UpdatesInfo &operator=(const UpdatesInfo &other);
    ~UpdatesInfo();

    bool isValid() const;
    QString errorString() const;

    QString fileName() const;
    void setFileName(const QString &updateXmlFile);
    void parseFile();

    QString applicationName() const;
    QString applicationVersion() const;

    int updateInfoCount() const;
    UpdateInfo updateInfo(int index) const;
    QList<UpdateInfo> updatesInfo() const;

private:
    QSharedDataPointer<UpdatesInfoData> d;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_UPDATESINFO_H
