#ifndef TAVLO_TESTS_GENERATORFIXTURE_H
#define TAVLO_TESTS_GENERATORFIXTURE_H

#include "fixturefiles.h"

#include "generatorarguments.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Package directories as a vendor writes them, and the real tools that read
// what the generator wrote.
namespace GeneratorFixture {

using ::writeFile;

inline QByteArray packageXml(const QString &name, const QString &version,
                             const QString &releaseDate = QStringLiteral("2024-05-01"),
                             const QString &dependencies = QString())
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Package>\n";
    if (!name.isNull())
        xml += "  <Name>" + name.toHtmlEscaped().toUtf8() + "</Name>\n";
    xml += "  <Version>" + version.toHtmlEscaped().toUtf8() + "</Version>\n";
    xml += "  <ReleaseDate>" + releaseDate.toUtf8() + "</ReleaseDate>\n";
    if (!dependencies.isEmpty())
        xml += "  <Dependencies>" + dependencies.toUtf8() + "</Dependencies>\n";
    return xml + "</Package>\n";
}

// <packagesDir>/<name>/meta/package.xml naming the package by its directory.
inline bool writePackage(const QString &packagesDir, const QString &name,
                         const QString &version = QStringLiteral("1.0"),
                         const QString &dependencies = QString())
{
    return writeFile(QStringLiteral("%1/%2/meta/package.xml").arg(packagesDir, name),
                     packageXml(name, version, QStringLiteral("2024-05-01"), dependencies));
}

// Runs a tool; false, with a warning naming it, when it fails.
inline bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The entries bsdtar lists, sorted.
inline QStringList archiveEntries(const QString &archive)
{
    QByteArray output;
    run(QStringLiteral("bsdtar"), { QStringLiteral("-tf"), archive }, &output);
    QStringList entries = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    return entries;
}

inline QByteArray sha1sum(const QString &file)
{
    QByteArray output;
    run(QStringLiteral("sha1sum"), { file }, &output);
    return output.left(40);
}

// Keeps the generator's progress lines out of the test log and gives each
// test the process arguments it sets.
inline void quietInit()
{
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=false"));
}

struct ArgumentsGuard
{
    explicit ArgumentsGuard(const QStringList &arguments)
    {
        TavloTools::GeneratorArguments::setArguments(arguments);
    }
    ~ArgumentsGuard() { TavloTools::GeneratorArguments::reset(); }
};

} // namespace GeneratorFixture

#endif // TAVLO_TESTS_GENERATORFIXTURE_H
