#ifndef LUMOUPDATER_UPDATESINFO_P_H
#define LUMOUPDATER_UPDATESINFO_P_H

#include "updatesinfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSharedData>

QT_BEGIN_NAMESPACE
class QFile;
class QXmlStreamReader;
QT_END_NAMESPACE

namespace LumoUpdater {

class UpdatesInfoData : public QSharedData
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::UpdatesInfoData)

public:
    enum Error {
        NoError = 0,
        NotYetReadError = 1,
        CouldNotReadUpdateInfoFileError = 2,
        InvalidContentError = 4
    };

    explicit UpdatesInfoData(bool postLoad);

    void parseFile();
    bool readDocument(QXmlStreamReader &reader, bool toEnd);
    bool parseInParts(QFile &file);
    bool parsePackageUpdate(QXmlStreamReader &reader);
    void setInvalidContentError(const QString &detail);

    int error = NotYetReadError;
    QString errorMessage;
    QString updateXmlFile;
    // The file the last parse read whole and found valid.
    QString parsedFileName;
    QString applicationName;
    QString applicationVersion;
    QList<UpdateInfo> updateInfoList;
    bool postLoadComponentScript;
    QString localeName;

    bool recordMetaFiles = false;
    // Cleared by anything that a reading by element structure alone could
    // take differently.
    bool metaFilesExact = false;
    QList<PackageMetaFiles> metaFileList;

    // A file of at least two parts of this size is read in parts.
    static constexpr qsizetype PartBytes = 512 * 1024;
    static constexpr qsizetype MaxParts = 8;

private:
    bool sawApplicationName = false;
    bool sawApplicationVersion = false;
    bool processLocalizedTag(QXmlStreamReader &reader, UpdateInfoTable &info);
    void readLicenses(QXmlStreamReader &reader, UpdateInfoTable &info, QStringList *files);
    struct TablePart { QString name; QString value; QString extra; };
    QVariant sharedTable(const QList<TablePart> &parts, bool licences);
    void readOperations(QXmlStreamReader &reader, UpdateInfoTable &info);
    QString sharedKey(QStringView name);
    QString readText(QXmlStreamReader &reader);
    QString sharedText(QStringView text);
    // A start tag where a child's end tag was due, or with a prefix.
    void checkStartTag(QXmlStreamReader &reader, bool open, bool passedEnd);

    // Whether the last text read was characters only, none of them white
    // space alone.
    bool plainText = true;
    // One copy of each element name for all records of a file.
    QStringList keys;
    // Short texts that recur across records (dates, flags, archive names),
    // kept once: by hash of the text, a few thousand at most.
    QHash<size_t, QString> texts;
    QString scratch;
    // The entries of the script and licence tables being read.
    QList<TablePart> scriptParts;
    QList<TablePart> licenceParts;
    QString tableKey;
    QHash<QString, QVariant> tables;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_UPDATESINFO_P_H
