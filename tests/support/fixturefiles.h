#ifndef FIXTUREFILES_H
#define FIXTUREFILES_H

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

// The fixture headers' one file writer: test programs compiled together see
// a single definition. Makes the file's folder first.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

#endif // FIXTUREFILES_H
