#ifndef TEMPORARYFILES_H
#define TEMPORARYFILES_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// Fixture files, each under a new name in one temporary folder that goes
// with the object.
class TemporaryFiles
{
public:
    // A name not used before; nothing is created.
    QString newPath(const QString &suffix = QStringLiteral(".ini"))
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder: %s", qPrintable(m_dir.errorString()));
        return m_dir.filePath(QStringLiteral("file%1%2").arg(++m_count).arg(suffix));
    }

    QString write(const QByteArray &content)
    {
        const QString path = newPath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }

    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

#endif // TEMPORARYFILES_H
