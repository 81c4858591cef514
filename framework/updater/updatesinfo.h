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

// The files a package record names beside its archives, read by the rules
// of the package's metadata directory: the last Name and Version texts, and
// whether one of Script, Licenses, UserInterfaces or Translations is there;
// files holds every Script text, then the file attribute of each License of
// the first Licenses element.
struct PackageMetaFiles
{
    QString name;
    QString version;
    QStringList files;

    bool operator==(const PackageMetaFiles &other) const
    {
        return name == other.name && version == other.version && files == other.files;
    }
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

    // Whether parseFile also keeps the meta files of the packages that have
    // any (off by default).
    void setRecordMetaFiles(bool record);
    // The packages with a meta element and their files, in document order.
    // False unless the description was valid and plain enough for one
    // reading to tell them: every text read whole from characters, each
    // element where its tag says, no type declaration and no prefixed name.
    bool metaFiles(QList<PackageMetaFiles> *packages) const;
    // A valid result of parsing fileName with the postLoad flag given, in
    // the locale now in effect: what parsing it again would give while the
    // file is the same.
    bool isParsedAs(const QString &fileName, bool postLoadComponentScript) const;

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
