#ifndef COMPONENTFIXTURE_H
#define COMPONENTFIXTURE_H

#include "binarymarker.h"
#include "component.h"
#include "fileio.h"
#include "localpackagehub.h"
#include "packagemanagercore.h"
#include "update.h"
#include "updatesinfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <memory>
#include <vector>

// Cores in each run mode, and components made from the package records of a
// real Updates.xml in a temporary repository directory.
namespace ComponentFixture {

inline std::unique_ptr<Tavlo::PackageManagerCore> makeCore(
    qint64 marker = Tavlo::BinaryMarker::Installer,
    const QHash<QString, QString> &values = QHash<QString, QString>())
{
    return std::make_unique<Tavlo::PackageManagerCore>(marker, QList<Tavlo::OperationBlob>(),
        QString(), QString(), QString(), Tavlo::Protocol::Mode(1), values);
}

// An installed-package registry in the directory, one line per package:
// "name|dependencies|automatic dependencies|flags" (flags: v virtual,
// f forced installation).
inline bool writeRegistry(const QString &directory, const QStringList &lines)
{
    LumoUpdater::LocalPackageHub hub;
    hub.setFileName(directory + QLatin1String("/components.xml"));
    hub.setApplicationName(QStringLiteral("Sample SDK"));
    hub.setApplicationVersion(QStringLiteral("1.0.0"));
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'|');
        const auto list = [&fields](int index) {
            return fields.value(index).split(QLatin1String(", "), Qt::SkipEmptyParts);
        };
        const QString flags = fields.value(3);
        hub.addPackage(fields.value(0), QStringLiteral("1.0"), fields.value(0), { QString(), false },
                       QString(), 0, list(1), list(2), flags.contains(u'f'), flags.contains(u'v'),
                       0, QString(), true, false, QString());
    }
    return hub.writeToDisk();
}

// The metadata directory of a repository: Updates.xml and one folder per
// package with its licences, forms and translations.
class MetadataRepository
{
public:
    MetadataRepository() = default;

    QString path() const { return m_dir.path(); }

    void addFile(const QString &relativePath, const QByteArray &content)
    {
        const QString filePath = m_dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    // The package records, each the inner XML of one PackageUpdate element.
    std::vector<LumoUpdater::Update> updates(const QStringList &packages)
    {
        QByteArray xml = "<Updates><ApplicationName>{AnyApplication}</ApplicationName>"
                         "<ApplicationVersion>1.0.0</ApplicationVersion>";
        for (const QString &package : packages)
            xml += "<PackageUpdate>" + package.toUtf8() + "</PackageUpdate>";
        xml += "</Updates>";
        addFile(QStringLiteral("Updates.xml"), xml);

        LumoUpdater::UpdatesInfo info;
        info.setFileName(m_dir.filePath(QStringLiteral("Updates.xml")));
        info.parseFile();
        std::vector<LumoUpdater::Update> result;
        if (!info.isValid())
            return result;
        const Tavlo::PackageSource source(QUrl::fromLocalFile(m_dir.path()), 0);
        for (int i = 0; i < info.updateInfoCount(); ++i)
            result.emplace_back(source, info.updateInfo(i));
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// A package record with the elements every record needs.
inline QString package(const QString &name, const QString &more = QString(),
                       const QString &version = QStringLiteral("1.0.0"))
{
    return QStringLiteral("<Name>%1</Name><DisplayName>%1</DisplayName><Version>%2</Version>"
                          "<ReleaseDate>2024-01-01</ReleaseDate>%3")
        .arg(name, version, more);
}

// A component with the given values, set the way scripts set them.
inline Tavlo::Component *makeComponent(Tavlo::PackageManagerCore *core, const QString &name,
                                       const QHash<QString, QString> &values = {})
{
    auto *component = new Tavlo::Component(core);
    component->setValue(QStringLiteral("Name"), name);
    component->setValue(QStringLiteral("DisplayName"), name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        component->setValue(it.key(), it.value());
    return component;
}

// Hangs the component below the one named by its dotted prefix, or makes it
// a root of the core.
inline void addToTree(Tavlo::PackageManagerCore *core, QHash<QString, Tavlo::Component *> &byName,
                      QList<Tavlo::Component *> &roots, Tavlo::Component *component)
{
    const QString name = component->name();
    const QString parent = name.section(u'.', 0, -2);
    if (byName.contains(parent)) {
        byName.value(parent)->appendComponent(component);
    } else {
        roots.append(component);
        core->appendRootComponent(component);
    }
    byName.insert(name, component);
}

} // namespace ComponentFixture

#endif // COMPONENTFIXTURE_H
