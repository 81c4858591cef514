#ifndef TAVLO_QTPATCH_H
#define TAVLO_QTPATCH_H

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QFile;
class QIODevice;
QT_END_NAMESPACE

// Rewrites the install paths that a relocated build carries in its binaries
// and text files, and reads the values its qmake reports for "-query".
namespace QtPatch {

// Key to value of each "key:value" line; "**Unknown**" values are left out.
QHash<QString, QByteArray> readQmakeOutput(const QByteArray &data);
// Runs qmake -query (up to three times) and parses what it prints; empty on
// failure, with the reason appended to *qmakeOutput.
QHash<QString, QByteArray> qmakeValues(const QString &qmakePath, QByteArray *qmakeOutput);

// Opens the file read-write, retrying while it is busy (a running program).
bool openFileForPatching(QFile *file);

// Replaces every occurrence of oldValue in place, padding a shorter newValue
// with NUL bytes. A longer newValue is only written over NUL bytes that follow
// the match; a match without that room is left alone and makes the result
// false. The device must be open exactly read-write.
bool patchBinaryFile(QIODevice *device, const QByteArray &oldValue, const QByteArray &newValue);
bool patchBinaryFile(const QString &fileName, const QByteArray &oldValue,
                     const QByteArray &newValue);
// The same on bytes in memory.
bool patchBinaryData(QByteArray *data, const QByteArray &oldValue, const QByteArray &newValue);

// Applies each search -> replacement pair to the whole file; false when the
// file cannot be read or replaced.
bool patchTextFile(const QString &fileName,
                   const QHash<QByteArray, QByteArray> &searchReplacePairs);

} // namespace QtPatch

#endif // TAVLO_QTPATCH_H
