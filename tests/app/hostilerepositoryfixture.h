/*
 * Builds a throwaway installer and the local repository it reads, then runs the installer or an
 * installed maintenance tool against them. makeInstaller puts the repository's file URL into the
 * configuration packed with the installer, so writeRepository can swap the contents at that path
 * without building the installer again. makeInstaller must run first, because it sets the paths
 * that writeRepository and install rely on. Installer and repository live in m_fixture, while the
 * cache goes into the inherited m_dir.
 */
#ifndef TAVLO_TESTS_APP_HOSTILEREPOSITORYFIXTURE_H
#define TAVLO_TESTS_APP_HOSTILEREPOSITORYFIXTURE_H

#include "entrytestutils.h"

#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

// An installer whose one repository a case writes anew, from packages made
// to harm the installation.
class HostileRepositoryFixture : public EntryTest::Fixture
{
protected:
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // WriteOnly truncates an existing file, so a rewritten Updates.xml that is shorter than
        // before keeps no old tail. A short write counts as failure too.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static TestSupport::RepositoryPackage package(const QString &name,
                                                  const QList<TestSupport::RepositoryFile> &files)
    {
        TestSupport::RepositoryPackage result;
        result.name = name;
        // first() needs a non-empty list, so this relies on a default-constructed package already
        // holding an archive.
        result.archives.first().files = files;
        return result;
    }

    // Empty, or what went wrong.
    QString makeInstaller()
    {
        if (!m_fixture.isValid())
            return QStringLiteral("no temporary folder");
        m_repository = m_fixture.filePath(QStringLiteral("repository"));
        // QFile::open does not create parent folders, so this one must exist before config.xml is
        // written.
        QDir().mkpath(m_fixture.filePath(QStringLiteral("installer-config")));
        const QByteArray config = "<?xml version=\"1.0\"?>\n<Installer>\n<Name>Hostile</Name>\n"
            "<Version>1.0.0</Version>\n<TargetDir>@HomeDir@/Hostile</TargetDir>\n"
            "<RemoteRepositories><Repository><Url>" + QUrl::fromLocalFile(m_repository).toEncoded()
            + "</Url></Repository></RemoteRepositories>\n</Installer>\n";
        // rcc resolves the file entry relative to config.qrc, so the qrc has to sit in the folder
        // that holds installer-config.
        if (!writeFile(m_fixture.filePath(QStringLiteral("installer-config/config.xml")), config)
            || !writeFile(m_fixture.filePath(QStringLiteral("config.qrc")),
                          "<RCC><qresource prefix=\"/\"><file>installer-config/config.xml</file>"
                          "</qresource></RCC>\n")) {
            return QStringLiteral("cannot write the configuration");
        }
        const QString rcc = m_fixture.filePath(QStringLiteral("config.rcc"));
        EntryTest::Outcome made = EntryTest::runProgram(QStringLiteral(TAVLO_RCC),
            { QStringLiteral("--binary"), m_fixture.filePath(QStringLiteral("config.qrc")),
              QStringLiteral("-o"), rcc });
        if (made.exitCode != 0)
            return made.all();
        m_installer = m_fixture.filePath(QStringLiteral("setup"));
        made = EntryTest::runProgram(QStringLiteral(TAVLO_MAKE_INSTALLER),
                                     { InstallerUnderTest::executable(), m_installer, rcc });
        return made.exitCode == 0 ? QString() : made.all();
    }

    // A fresh repository; the text from is replaced by to in its Updates.xml.
    bool writeRepository(const QList<TestSupport::RepositoryPackage> &packages,
                         const QByteArray &from = {}, const QByteArray &to = {})
    {
        // Needs the path from makeInstaller: QDir takes an empty path as the working directory.
        QDir(m_repository).removeRecursively();
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Hostile");
        spec.packages = packages;
        QString error;
        if (!TestSupport::RepositoryBuilder::write(spec, m_repository, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (from.isEmpty())
            return true;
        const QString updates = m_repository + QLatin1String("/Updates.xml");
        QByteArray xml = EntryTest::fileBytes(updates);
        // A from that does not occur fails the call, so a case cannot pass on an unaltered index.
        // Otherwise each occurrence is replaced, so from should be specific enough to match just
        // the intended text.
        if (!xml.contains(from))
            return false;
        return writeFile(updates, xml.replace(from, to));
    }

    // By the installer into root, or by the installation's maintenance tool.
    EntryTest::Outcome install(const QString &program, const QString &root, const QStringList &names)
    {
        QStringList arguments{ QStringLiteral("install") };
        arguments << names;
        // The maintenance tool gets no --root, so root has no effect for it.
        if (program == m_installer)
            arguments << QStringLiteral("--root") << root;
        arguments << QStringLiteral("--cache-path") << m_dir->filePath(QStringLiteral("cache"))
                  << QStringLiteral("--accept-licenses") << QStringLiteral("--confirm-command");
        return EntryTest::runProgram(program, arguments, 50000);
    }

    QTemporaryDir m_fixture;
    QString m_installer;
    QString m_repository;
};

#endif // TAVLO_TESTS_APP_HOSTILEREPOSITORYFIXTURE_H
