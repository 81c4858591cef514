#ifndef UPDATEOPERATION_H
#define UPDATEOPERATION_H

#include <QtCore/QFlags>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtXml/QDomDocument>

namespace Tavlo {
class AbstractPackageManager;

// Stands for the installation directory in stored operations.
static constexpr QLatin1String scRelocatable("@RELOCATABLE_PATH@");
} // namespace Tavlo

namespace LumoUpdater {

class UpdateOperationPrivate;

// One step of an installation: a named object with string arguments, values
// it records for its undo, an error, and its stored XML form.
class UpdateOperation
{
    Q_DISABLE_COPY(UpdateOperation)
    Q_DECLARE_PRIVATE_D(m_d, UpdateOperation)

public:
    enum Error {
        NoError = 0,
        InvalidArguments = 1,
        UserDefinedError = 128
    };

    // The same codes under the names the file operations use.
    enum ErrorCode {
        NoFailure = NoError,
        ArgumentError = InvalidArguments,
        StepFailure = UserDefinedError
    };

    enum OperationType {
        Backup,
        Perform,
        Undo
    };

    enum OperationGroup {
        Unpack = 0x1,
        Install = 0x2,
        All = Unpack | Install
    };
    Q_DECLARE_FLAGS(OperationGroups, OperationGroup)

    explicit UpdateOperation(Tavlo::AbstractPackageManager *core);
    virtual ~UpdateOperation();

    virtual void backup() = 0;
    virtual bool performOperation() = 0;
    virtual bool undoOperation() = 0;
    virtual bool testOperation() = 0;

    virtual QDomDocument toXml() const;
    virtual bool fromXml(const QString &xml);
    virtual bool fromXml(const QDomDocument &doc);

    virtual quint64 sizeHint();

    QString name() const;
    void setName(const QString &name);

    OperationGroup group() const;
    void setGroup(const OperationGroup &group);

    QStringList arguments() const;
    void setArguments(const QStringList &args);
    void clear();

    QString operationCommand() const;
    QStringList parsePerformOperationArguments() const;
    bool skipUndoOperation() const;
    QString argumentKeyValue(const QString &key, const QString &defaultValue = QString()) const;

    QString errorString() const;
    void setErrorString(const QString &errorString);
    int error() const;
    void setError(int error, const QString &errorString = QString());

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    bool hasValue(const QString &name) const;
    void clearValue(const QString &name);
    QVariantMap values() const;

    QStringList filesForDelayedDeletion() const;
    void registerForDelayedDeletion(const QStringList &files);

    Tavlo::AbstractPackageManager *packageManager() const;

    bool requiresUnreplacedVariables() const;
    void setRequiresUnreplacedVariables(bool isRequired);

protected:
    bool checkArgumentCount(int minArgCount, int maxArgCount,
                            const QString &argDescription = QString());
    bool checkArgumentCount(int argCount);
    bool variableReplacement(QString *variableValue);
    bool deleteFileNowOrLater(const QString &file, QString *errorString = nullptr);
    // File steps shared by the copying operations; on failure they set
    // StepFailure with the file's own error text.
    bool copyFile(const QString &source, const QString &destination);
    bool removeExistingFile(const QString &path);

    // A free name beside the file: the path, a dot and six random characters.
    static QString backupFileName(const QString &path);
    // Moves an existing file to a backup name kept in the value; clears the
    // value when there is no file. False when the move failed.
    bool moveToBackup(const QString &path, const QString &valueName);
    // Moves the backup kept in the value, if there is one, back to the path.
    bool restoreBackup(const QString &valueName, const QString &path, QString *errorString);
    // The stored form without one value (backups that only this process can use).
    QDomDocument toXmlWithout(const QString &valueName) const;

private:
    QScopedPointer<UpdateOperationPrivate> m_d;
};

} // namespace LumoUpdater

Q_DECLARE_OPERATORS_FOR_FLAGS(LumoUpdater::UpdateOperation::OperationGroups)

#endif // UPDATEOPERATION_H
