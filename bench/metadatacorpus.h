#ifndef TAVLO_BENCH_METADATACORPUS_H
#define TAVLO_BENCH_METADATACORPUS_H

// The large repositories of the metadata benchmarks: packages in trees of
// 100 under a parent, every tenth depending on the one before it, each with
// a meta archive holding its licence and every tenth a script. The largest
// count is written once; smaller repositories link to its folders.

#include "benchutils.h"
#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace MetadataCorpus {

inline QString groupName(int group)
{
    return QStringLiteral("sdk.g%1").arg(group, 3, 10, QLatin1Char('0'));
}

inline QString packageName(int index)
{
    return QStringLiteral("%1.p%2").arg(groupName(index / 100)).arg(index, 5, 10, QLatin1Char('0'));
}

inline TestSupport::RepositoryPackage makePackage(const QString &name, const QStringList &dependencies,
                                                 bool withScript)
{
    TestSupport::RepositoryPackage package;
    package.name = name;
    package.displayName = QStringLiteral("Package %1").arg(name);
    package.description = QStringLiteral("The %1 part of the SDK, with its headers and tools.").arg(name);
    package.dependencies = dependencies;
    package.archives = {};
    // A licence makes the meta archive part of the fetch; every tenth
    // package has a script as well.
    package.licenses = { { QStringLiteral("SDK License"), QStringLiteral("license.txt"),
                           "Permission to use " + name.toUtf8() + " is granted.\n" } };
    if (withScript) {
        package.scriptFile = QStringLiteral("installscript.qs");
        package.scriptText = "function Component()\n{\n}\n";
    }
    return package;
}

// Every package of the largest count, written once; the smaller
// repositories list the first packages and link to their folders.
inline bool writeAll(const QString &directory, int packages, QByteArray *head, QList<QByteArray> *entries,
              QString *error)
{
    TestSupport::RepositorySpec spec;
    spec.applicationName = QStringLiteral("Sample SDK");
    for (int i = 0; i < packages; ++i) {
        if (i % 100 == 0)
            spec.packages.append(makePackage(groupName(i / 100), {}, false));
        QStringList dependencies;
        if (i % 10 == 1)
            dependencies.append(packageName(i - 1));
        spec.packages.append(makePackage(packageName(i), dependencies, i % 10 == 5));
    }
    if (!TestSupport::RepositoryBuilder::write(spec, directory, error))
        return false;
    QFile updates(directory + QStringLiteral("/Updates.xml"));
    if (!updates.open(QIODevice::ReadOnly))
        return false;
    const QByteArray xml = updates.readAll();
    qsizetype from = xml.indexOf("<PackageUpdate>");
    *head = xml.left(from);
    while (from >= 0) {
        const qsizetype end = xml.indexOf("</PackageUpdate>", from) + qstrlen("</PackageUpdate>");
        entries->append(xml.mid(from, end - from));
        from = xml.indexOf("<PackageUpdate>", end);
    }
    return true;
}

// The repository of the first count packages (and their parents).
inline bool writeSubset(const QString &all, const QString &directory, int count, const QByteArray &head,
                 const QList<QByteArray> &entries, QStringList *names)
{
    QDir().mkpath(directory);
    const int listed = count + (count + 99) / 100;
    QByteArray xml = head;
    for (int i = 0; i < listed && i < entries.size(); ++i) {
        const QByteArray &entry = entries.at(i);
        const qsizetype from = entry.indexOf("<Name>") + 6;
        const QString name = QString::fromUtf8(entry.mid(from, entry.indexOf("</Name>") - from));
        if (!QFile::link(all + QLatin1Char('/') + name, directory + QLatin1Char('/') + name))
            return false;
        names->append(name);
        xml += ' ' + entry + '\n';
    }
    xml += "</Updates>\n";
    QFile file(directory + QStringLiteral("/Updates.xml"));
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

inline bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A process run whose output must contain a text; its exit code may be
// anything (a refused question ends as a cancel).
inline Bench::Run runExpecting(const QStringList &command, const QByteArray &expected, const QString &log)
{
    const QStringList shell = { QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("\"$0\" \"$@\" </dev/null >'%1' 2>&1; true").arg(log) };
    Bench::Run run = Bench::runProcess(shell + command);
    QFile file(log);
    run.ok = run.ok && file.open(QIODevice::ReadOnly) && file.readAll().contains(expected);
    return run;
}

} // namespace MetadataCorpus

#endif // TAVLO_BENCH_METADATACORPUS_H
