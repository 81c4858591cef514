// The component's operations, the archives it carries or downloads, the
// processes to stop before an update and the paths to remove at uninstallation.
#include "component.h"

#include "abstractarchive.h"
#include "abstractcomponentcore.h"
#include "archivefactory.h"
#include "component_p.h"
#include "errors.h"
#include "globals.h"
#include "messageboxhandler.h"
#include "remoteclient.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <memory>

using LumoUpdater::UpdateOperation;
using LumoUpdater::UpdateOperationFactory;

namespace Tavlo {

namespace {

const QString scExtract = QStringLiteral("Extract");
const QString scComponent = QStringLiteral("component");
const QString scAdmin = QStringLiteral("admin");
const QString scVersion = QStringLiteral("Version");
const QLatin1String scInstallerScheme("installer://");

} // namespace

bool Component::isChecksumOfExistingArchive(const QString &path)
{
    const QFileInfo info(path);
    return info.suffix() == QLatin1String("sha1")
        && QFileInfo::exists(info.dir().filePath(info.completeBaseName()));
}

void Component::createOperations()
{
    if (!callScriptMethod(QStringLiteral("createOperations")).isUndefined()) {
        d->m_operationsCreated = true;
        return;
    }

    loadXMLExtractOperations();
    const QStringList componentArchives = archives();
    for (const QString &archive : componentArchives)
        createOperationsForArchive(archive);
    loadXMLOperations();
    d->m_operationsCreated = true;
}

void Component::createOperationsForArchive(const QString &archive)
{
    if (isChecksumOfExistingArchive(archive))
        return;
    if (!callScriptMethod(QStringLiteral("createOperationsForArchive"), { QJSValue(archive) })
             .isUndefined()) {
        return;
    }

    const std::unique_ptr<AbstractArchive> handler(ArchiveFactory::instance().create(archive));
    if (handler && handler->open(QIODevice::ReadOnly) && handler->isSupported()) {
        addOperation(scExtract, { archive, m_archivesTargets.value(archive,
                                                                    m_defaultArchiveTarget) });
        return;
    }
    createOperationsForPath(archive);
}

void Component::createOperationsForPath(const QString &path)
{
    if (isChecksumOfExistingArchive(path))
        return;
    if (!callScriptMethod(QStringLiteral("createOperationsForPath"), { QJSValue(path) })
             .isUndefined()) {
        return;
    }

    const QFileInfo info(path);
    const QString target = QStringLiteral("@TargetDir@%1")
        .arg(path.mid(scInstallerScheme.size() + name().size()));
    if (info.isFile()) {
        addOperation(QStringLiteral("Copy"), { info.filePath(), target });
    } else if (info.isDir()) {
        QCoreApplication::processEvents();
        addOperation(QStringLiteral("Mkdir"), { target });
        QDirIterator it(info.filePath());
        while (it.hasNext()) {
            const QString entry = it.next();
            const QString fileName = QFileInfo(entry).fileName();
            if (fileName == QLatin1String(".") || fileName == QLatin1String(".."))
                continue;
            createOperationsForPath(entry);
        }
    }
}

void Component::loadXMLExtractOperations()
{
    for (const auto &operation : std::as_const(m_operationsData)) {
        if (operation.first != scExtract)
            continue;
        const QStringList arguments = operation.second.toStringList();
        if (arguments.size() == 2) {
            const QString archive = QStringLiteral("installer://%1/%2")
                .arg(name(), value(scVersion) + arguments.at(1));
            m_archivesTargets.insert(archive, arguments.at(0));
        } else if (arguments.size() == 1) {
            m_defaultArchiveTarget = arguments.at(0);
        }
    }
}

void Component::loadXMLOperations()
{
    for (const auto &operation : std::as_const(m_operationsData)) {
        if (operation.first != scExtract)
            addOperation(operation.first, operation.second.toStringList());
    }
}

UpdateOperation *Component::createOperation(const QString &operationName,
                                            const QStringList &parameters)
{
    UpdateOperation *operation = UpdateOperationFactory::instance().create(operationName,
                                                                           d->m_core);
    if (!operation) {
        const QMessageBox::StandardButton button = MessageBoxHandler::critical(
            MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("OperationDoesNotExistError"), tr("Error"),
            tr("Error: Operation %1 does not exist.").arg(operationName),
            QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Abort);
        if (button == QMessageBox::Abort)
            d->m_operationsCreatedSuccessfully = false;
        return nullptr;
    }

    if (operation->requiresUnreplacedVariables() || !d->m_core)
        operation->setArguments(parameters);
    else
        operation->setArguments(d->m_core->replaceVariables(parameters));
    operation->setValue(scComponent, name());
    return operation;
}

UpdateOperation *Component::createOperation(const QString &operationName,
    const QString &parameter1, const QString &parameter2, const QString &parameter3,
    const QString &parameter4, const QString &parameter5, const QString &parameter6,
    const QString &parameter7, const QString &parameter8, const QString &parameter9,
    const QString &parameter10)
{
    QStringList parameters;
    for (const QString *parameter : { &parameter1, &parameter2, &parameter3, &parameter4,
                                      &parameter5, &parameter6, &parameter7, &parameter8,
                                      &parameter9, &parameter10 }) {
        if (!parameter->isNull())
            parameters.append(*parameter);
    }
    return createOperation(operationName, parameters);
}

void Component::addOperation(UpdateOperation *operation)
{
    d->m_operations.append(operation);
    if (RemoteClient::instance().isActive())
        operation->setValue(scAdmin, true);
}

void Component::addElevatedOperation(UpdateOperation *operation)
{
    addOperation(operation);
    operation->setValue(scAdmin, true);
}

bool Component::addOperation(const QString &operation, const QStringList &parameters)
{
    UpdateOperation *created = createOperation(operation, parameters);
    if (!created)
        return false;
    addOperation(created);
    return true;
}

bool Component::addElevatedOperation(const QString &operation, const QStringList &parameters)
{
    UpdateOperation *created = createOperation(operation, parameters);
    if (!created)
        return false;
    addElevatedOperation(created);
    return true;
}

namespace {

// The script call's name and parameters; false with fewer than two arguments.
bool scriptOperationArguments(const QJSValueList &arguments, QString *name,
                              QStringList *parameters)
{
    if (arguments.size() < 2)
        return false;
    *name = arguments.first().toString();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QJSValue &argument = arguments.at(i);
        if (argument.isArray()) {
            const int length = argument.property(QStringLiteral("length")).toInt();
            for (int j = 0; j < length; ++j)
                parameters->append(argument.property(quint32(j)).toString());
        } else {
            parameters->append(argument.toString());
        }
    }
    return true;
}

} // namespace

bool Component::addOperation(const QJSValueList &arguments)
{
    QString operation;
    QStringList parameters;
    return scriptOperationArguments(arguments, &operation, &parameters)
        && addOperation(operation, parameters);
}

bool Component::addElevatedOperation(const QJSValueList &arguments)
{
    QString operation;
    QStringList parameters;
    return scriptOperationArguments(arguments, &operation, &parameters)
        && addElevatedOperation(operation, parameters);
}

namespace {

// The arguments a script gave: the engine fills the ones it left out with
// undefined, so trailing undefined values are dropped.
QJSValueList givenArguments(const QJSValueList &all)
{
    QJSValueList given = all;
    while (!given.isEmpty() && given.last().isUndefined())
        given.removeLast();
    return given;
}

} // namespace

bool Component::addOperation(const QJSValue &operation,
    const QJSValue &a1, const QJSValue &a2, const QJSValue &a3, const QJSValue &a4,
    const QJSValue &a5, const QJSValue &a6, const QJSValue &a7, const QJSValue &a8,
    const QJSValue &a9, const QJSValue &a10, const QJSValue &a11, const QJSValue &a12,
    const QJSValue &a13, const QJSValue &a14, const QJSValue &a15, const QJSValue &a16,
    const QJSValue &a17, const QJSValue &a18, const QJSValue &a19, const QJSValue &a20)
{
    return addOperation(givenArguments({ operation,
        a1, a2, a3, a4, a5, a6, a7, a8, a9, a10,
        a11, a12, a13, a14, a15, a16, a17, a18, a19, a20 }));
}

bool Component::addElevatedOperation(const QJSValue &operation,
    const QJSValue &a1, const QJSValue &a2, const QJSValue &a3, const QJSValue &a4,
    const QJSValue &a5, const QJSValue &a6, const QJSValue &a7, const QJSValue &a8,
    const QJSValue &a9, const QJSValue &a10, const QJSValue &a11, const QJSValue &a12,
    const QJSValue &a13, const QJSValue &a14, const QJSValue &a15, const QJSValue &a16,
    const QJSValue &a17, const QJSValue &a18, const QJSValue &a19, const QJSValue &a20)
{
    return addElevatedOperation(givenArguments({ operation,
        a1, a2, a3, a4, a5, a6, a7, a8, a9, a10,
        a11, a12, a13, a14, a15, a16, a17, a18, a19, a20 }));
}

QList<UpdateOperation *> Component::operations(
    const QFlags<UpdateOperation::OperationGroup> &groups) const
{
    if (d->m_autoCreateOperations && !d->m_operationsCreated) {
        const_cast<Component *>(this)->createOperations();

        if (!d->m_minimumProgressOperation) {
            d->m_minimumProgressOperation = UpdateOperationFactory::instance().create(
                QStringLiteral("MinimumProgress"), d->m_core);
            if (d->m_minimumProgressOperation) {
                d->m_minimumProgressOperation->setValue(scComponent, name());
                d->m_operations.append(d->m_minimumProgressOperation);
            }
        }

        if (!d->m_licenses.isEmpty()) {
            const QString failure = d->readLicenseTexts();
            if (!failure.isEmpty())
                throw Error(failure);
            d->m_licenseOperation = UpdateOperationFactory::instance().create(
                QStringLiteral("License"), d->m_core);
            if (d->m_licenseOperation) {
                d->m_licenseOperation->setValue(scComponent, name());
                QVariantMap licenses;
                for (const QVariantMap &license : std::as_const(d->m_licenses)) {
                    licenses.insert(license.value(QStringLiteral("file")).toString(),
                                    license.value(QStringLiteral("content")));
                }
                d->m_licenseOperation->setValue(QStringLiteral("licenses"), licenses);
                d->m_operations.append(d->m_licenseOperation);
            }
        }
    }

    QList<UpdateOperation *> result;
    for (UpdateOperation *operation : std::as_const(d->m_operations)) {
        if (groups.testFlag(operation->group()))
            result.append(operation);
    }
    return result;
}

bool Component::operationsCreatedSuccessfully() const
{
    return d->m_operationsCreatedSuccessfully;
}

bool Component::autoCreateOperations() const
{
    return d->m_autoCreateOperations;
}

void Component::setAutoCreateOperations(bool autoCreateOperations)
{
    d->m_autoCreateOperations = autoCreateOperations;
}

void Component::addDownloadableArchives(const QString &names)
{
    d->m_downloadableArchivesVariable = names;
}

QStringList Component::downloadableArchives()
{
    const QStringList names = splitCommaList(d->m_downloadableArchivesVariable);
    for (const QString &name : names)
        addDownloadableArchive(name);
    return d->m_downloadableArchives;
}

void Component::addDownloadableArchive(const QString &path)
{
    qCDebug(lcDeveloperBuild) << "addDownloadable" << path;
    d->m_downloadableArchives.append(value(scVersion) + path);
}

void Component::removeDownloadableArchive(const QString &path)
{
    d->m_downloadableArchives.removeAll(path);
}

void Component::addStopProcessForUpdateRequest(const QString &process)
{
    d->m_stopProcessForUpdateRequests.append(process);
}

void Component::removeStopProcessForUpdateRequest(const QString &process)
{
    d->m_stopProcessForUpdateRequests.removeAll(process);
}

void Component::setStopProcessForUpdateRequest(const QString &process, bool requested)
{
    if (requested)
        addStopProcessForUpdateRequest(process);
    else
        removeStopProcessForUpdateRequest(process);
}

QStringList Component::stopProcessForUpdateRequests() const
{
    QStringList processes;
    for (const QString &process : std::as_const(d->m_stopProcessForUpdateRequests))
        processes.append(QDir::toNativeSeparators(QDir::cleanPath(process)));
    return processes;
}

void Component::registerPathForUninstallation(const QString &path, bool wipe)
{
    d->m_pathsForUninstallation.append({ path, wipe });
}

QList<std::pair<QString, bool>> Component::pathsForUninstallation() const
{
    return d->m_pathsForUninstallation;
}

} // namespace Tavlo
