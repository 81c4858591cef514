#ifndef TAVLO_SAMPLESITE_H
#define TAVLO_SAMPLESITE_H

#include "consolerun.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

// One end-to-end case's ground: a temporary directory with copies of the
// sample repositories to serve (served/repository holds version 1), an
// installer made for a given repository URL, and the folders of the run
// (target, cache, TMPDIR, HOME).
class SampleSite
{
    Q_DISABLE_COPY(SampleSite)

public:
    SampleSite() = default;

    // Without the sample, served/ starts empty.
    bool prepare(bool withSample = true);
    QString errorString() const { return m_error; }

    QString servedRoot() const { return m_dir.filePath(QStringLiteral("served")); }
    QString repository() const { return servedRoot() + QStringLiteral("/repository"); }
    // Serves the second version of the sample under the same URL.
    bool switchToVersion2();

    // Writes an installer whose only repository is url.
    bool makeInstaller(const QUrl &url);
    QString installer() const { return m_dir.filePath(QStringLiteral("sample-installer")); }

    QString target() const { return m_dir.filePath(QStringLiteral("SampleSDK")); }
    QString cache() const { return m_dir.filePath(QStringLiteral("cache")); }
    QString maintenanceTool() const { return target() + QStringLiteral("/maintenancetool"); }
    // The install command's arguments after the command word.
    QStringList installArguments() const;
    // The installer's install command in the site's environment, to run.
    ConsoleRun installRun() const;

    // A clean environment for the executable: its own TMPDIR and HOME, no
    // proxy variables.
    QProcessEnvironment environment() const;

    // Every file below the directory whose bytes contain one of the texts,
    // relative.
    QStringList filesContaining(const QList<QByteArray> &texts) const;
    // Every file below the directory, hidden ones too, relative.
    static QStringList filesBelow(const QString &directory);

private:
    bool copyTree(const QString &from, const QString &to);
    bool runTool(const QString &program, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
};

#endif // TAVLO_SAMPLESITE_H
