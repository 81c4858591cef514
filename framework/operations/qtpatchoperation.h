#ifndef TAVLO_QTPATCHOPERATION_H
#define TAVLO_QTPATCHOPERATION_H

#include "updateoperation.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace Tavlo {

// The path fields of a build's binaries paired with their new values under
// newPath. Fields whose qmake value is unknown are left out.
QHash<QByteArray, QByteArray> generatePatchValueHash(const QByteArray &newPath,
                                                     const QHash<QString, QByteArray> &qmakeValues,
                                                     const QString &type);

// "QtPatch": points the install paths that a relocated build carries in its
// binaries and text files to the directory it was extracted into. Only files
// written by the owning component's extract operations are touched.
class QtPatchOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::QtPatchOperation)

public:
    explicit QtPatchOperation(AbstractPackageManager *core = nullptr);
    ~QtPatchOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

private:
    bool initializeFileList();
    void addFilesToPatch(const QStringList &files);
    bool initializeQmakeOutputInstallerKey(QString &key, QString &type, QStringList &args);
    bool initializeQmakeValueHash(QHash<QString, QByteArray> &values, const QString &key,
                                  const QString &qmakePath);
    void initializeOldQtPath(QByteArray &oldPath, QStringList &args,
                             const QHash<QString, QByteArray> &values);
    QString filesToPatchFile(const QString &type, const QStringList &args) const;
    void getFilesToPatch(bool oldPathIsEmpty, QFile &file, QStringList &patterns,
                         QStringList &binaries, QStringList &textFiles) const;
    QStringList getFilteredContent(const QStringList &files, const QStringList &patterns) const;
    bool listContainsPath(const QStringList &list, const QString &path) const;
    bool patchBinaryFiles(const QStringList &binaries, const QString &prefix,
                          const QByteArray &newPath, const QHash<QString, QByteArray> &values,
                          const QString &type);
    void patchTextFiles(const QString &newDir, const QByteArray &oldPath,
                        const QStringList &patterns, const QStringList &textFiles,
                        const QString &prefix);

    QStringList m_filesToPatch;
    AbstractPackageManager *m_core = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_QTPATCHOPERATION_H
