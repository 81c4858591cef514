// The XML listings of check-updates, list and search.

#include "loggingutils.h"

#include "localpackagehub.h"
#include "update.h"
#include "xmllisting.h"

#include <utility>

namespace Tavlo {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString packageText(const LumoUpdater::Update *update, const QString &key)
{
    return update->data(key).toString();
}

} // namespace

void LoggingHandler::printLocalPackageInformation(const QList<LumoUpdater::LocalPackage> &packages) const
{
    XmlListing listing(QStringLiteral("localpackages"));
    QXmlStreamWriter &writer = listing.writer();
    const bool detailed = verboseLevel() == Detailed;
    for (const LumoUpdater::LocalPackage &package : packages) {
        writer.writeEmptyElement(QStringLiteral("package"));
        writer.writeAttribute(QStringLiteral("name"), package.name);
        writer.writeAttribute(QStringLiteral("displayname"), package.title);
        writer.writeAttribute(QStringLiteral("version"), package.version);
        // Being changed by a run that was interrupted.
        if (package.pending)
            writer.writeAttribute(QStringLiteral("partchanged"), QStringLiteral("true"));
        if (!detailed)
            continue;
        writer.writeAttribute(QStringLiteral("description"), package.description);
        writer.writeAttribute(QStringLiteral("sortingPriority"), QString::number(package.sortingPriority));
        writer.writeAttribute(QStringLiteral("treeName"), package.treeName.first);
        writer.writeAttribute(QStringLiteral("moveChildren"), boolText(package.treeName.second));
        writer.writeAttribute(QStringLiteral("dependencies"), package.dependencies.join(QLatin1Char(',')));
        writer.writeAttribute(QStringLiteral("autoDependencies"),
                              package.autoDependencies.join(QLatin1Char(',')));
        writer.writeAttribute(QStringLiteral("virtual"), boolText(package.isVirtual));
        writer.writeAttribute(QStringLiteral("forcedInstallation"), boolText(package.forcedInstallation));
        writer.writeAttribute(QStringLiteral("checkable"), boolText(package.checkable));
        writer.writeAttribute(QStringLiteral("uncompressedSize"), QString::number(package.uncompressedSize));
        writer.writeAttribute(QStringLiteral("installDate"), package.installDate.toString(Qt::TextDate));
        writer.writeAttribute(QStringLiteral("lastUpdateDate"), package.lastUpdateDate.toString(Qt::TextDate));
    }
    listing.print();
}

void LoggingHandler::printPackageInformation(const QList<LumoUpdater::Update *> &updates,
                                             const QMap<QString, LumoUpdater::LocalPackage> &installed) const
{
    // Element name and package data key of the detailed attributes after the
    // tree name; licences and scripts are tables without a text form and
    // stay empty.
    static const std::pair<const char *, const char *> detailedKeys[] = {
        { "dependencies", "Dependencies" }, { "autoDependencies", "AutoDependOn" },
        { "virtual", "Virtual" }, { "forcedInstallation", "ForcedInstallation" },
        { "checkable", "Checkable" }, { "default", "Default" }, { "essential", "Essential" },
        { "forcedUpdate", "ForcedUpdate" }, { "compressedsize", "CompressedSize" },
        { "uncompressedsize", "UncompressedSize" }, { "releaseDate", "ReleaseDate" },
        { "downloadableArchives", "DownloadableArchives" }, { "licenses", nullptr },
        { "script", nullptr }, { "sortingPriority", "SortingPriority" },
        { "replaces", "Replaces" }, { "requiresAdminRights", "RequiresAdminRights" },
    };

    XmlListing listing(QStringLiteral("availablepackages"));
    QXmlStreamWriter &writer = listing.writer();
    const bool detailed = verboseLevel() == Detailed;
    for (const LumoUpdater::Update *update : updates) {
        const QString name = packageText(update, QStringLiteral("Name"));
        writer.writeEmptyElement(QStringLiteral("package"));
        writer.writeAttribute(QStringLiteral("name"), name);
        writer.writeAttribute(QStringLiteral("displayname"), packageText(update, QStringLiteral("DisplayName")));
        writer.writeAttribute(QStringLiteral("version"), packageText(update, QStringLiteral("Version")));
        const auto local = installed.constFind(name);
        if (local != installed.constEnd())
            writer.writeAttribute(QStringLiteral("installedVersion"), local->version);
        if (!detailed)
            continue;
        writer.writeAttribute(QStringLiteral("description"), packageText(update, QStringLiteral("Description")));
        const auto treeName = update->data(QStringLiteral("TreeName"))
                                  .value<std::pair<QString, bool>>();
        writer.writeAttribute(QStringLiteral("treeName"), treeName.first);
        writer.writeAttribute(QStringLiteral("moveChildren"), boolText(treeName.second));
        for (const auto &entry : detailedKeys) {
            writer.writeAttribute(QLatin1String(entry.first),
                                  entry.second ? packageText(update, QLatin1String(entry.second))
                                               : QString());
        }
    }
    listing.print();
}

} // namespace Tavlo
