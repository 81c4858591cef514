#ifndef TEXTFILEOPERATION_H
#define TEXTFILEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

#include <QtCore/QString>

#include <functional>

namespace LumoUpdater {

// What AppendFile and PrependFile share: a copy of the file kept on disk as
// "backupOfFile" for an undo in a later process, and putting it back.
class TextFileOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::TextFileOperation)

public:
    ~TextFileOperation() override;

    void backup() override;
    bool undoOperation() override;
    bool testOperation() override;

protected:
    explicit TextFileOperation(Tavlo::AbstractPackageManager *core);

    QString filePath() const;
    QByteArray textBytes() const;
    // The bytes the file holds right after perform, given what it held before.
    virtual QByteArray editedContent(const QByteArray &before) const = 0;
    // The message when undo finds that the backup has gone; empty: skip with a warning.
    virtual QString missingBackupError() const = 0;

    // Opens the device through open(); when that fails, replaces the file by
    // a copy of itself and tries once more.
    bool openForWriting(const std::function<bool()> &open,
                        const std::function<QString()> &errorString);
    void setWriteError(const QString &reason);
};

} // namespace LumoUpdater

#endif // TEXTFILEOPERATION_H
