// Writing the maintenance tool: its executable, its data file with every
// performed operation, the stub data file and the configuration files.
//
// Each file is built beside its final name and put in place by rename(2),
// so a failed or interrupted write leaves the previous file as it was.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarycreator.h"
#include "committedfile.h"
#include "component.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "globals.h"
#include "graph.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercoredata.h"
#include "passwordprotector.h"
#include "progresscoordinator.h"
#include "remoteclient.h"
#include "selfrestarter.h"
#include "settings.h"
#include "updateoperation.h"
#include "verbosewriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace Tavlo {

using LumoUpdater::UpdateOperation;

namespace {

// Replaces an existing target in one step, which QFile::rename refuses to
// do; with the client active the server renames.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    return CommittedFile::replace(from, to, error);
}

// What the tool is made of is read with the user's own rights where they
// suffice: through the server every block would cross the connection.
// Opened so, the file has no name until the caller gives it back.
void openSourceForRead(QFile *file)
{
    if (!RemoteClient::instance().isActive() || !openForReadWithOwnRights(file))
        openForRead(file);
}

// The name for messages, also of a source opened by handle.
QString sourceName(const QFile *file)
{
    return file->fileName().isEmpty() ? file->objectName() : file->fileName();
}

void commitOrThrow(CommittedFile *file, const QString &message)
{
    if (!file->commit())
        throw Error(message.arg(file->fileName(), file->errorString()));
}

} // namespace

void PackageManagerCore::writeMaintenanceTool()
{
    Q_D(PackageManagerCore);
    if (d->m_disableWriteMaintenanceTool) {
        qCDebug(lcInstallerInstallLog) << "Maintenance tool writing disabled.";
        return;
    }
    if (!d->m_needToWriteMaintenanceTool)
        return;

    try {
        d->writeMaintenanceTool(d->m_performedOperationsOld + d->m_performedOperationsCurrentSession);
        if (d->directoryWritable(d->targetDir())) {
            d->m_localPackageHub->writeToDisk();
        } else {
            gainAdminRights();
            d->m_localPackageHub->writeToDisk();
            dropAdminRights();
        }
        d->m_needToWriteMaintenanceTool = false;
        d->m_packagesBeingReplaced.clear();
    } catch (const Error &error) {
        // The message quotes file names itself; quoted again, its quotes
        // would reach the user escaped.
        qCritical().noquote() << QLatin1String("Error writing Maintenance Tool: ") + error.message();
        d->noteCommandFailure(tr("Error writing Maintenance Tool") + QLatin1String(": ") + error.message());
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QStringLiteral("WriteError"), tr("Error writing Maintenance Tool"), error.message(),
            QMessageBox::Ok, QMessageBox::Ok);
    }
}

void PackageManagerCorePrivate::writeMaintenanceTool(QList<UpdateOperation *> performedOperations)
{
    if (m_disableWriteMaintenanceTool) {
        qCDebug(lcInstallerInstallLog) << "Maintenance tool writing disabled.";
        return;
    }

    bool gainedAdminRights = false;
    if (!directoryWritable(targetDir())) {
        m_core->gainAdminRights();
        gainedAdminRights = true;
    }

    try {
        const QString toolName = maintenanceToolName();
        const QString baseBinary = replaceVariables(m_tavloBaseBinaryUnreplaced);
        bool newBinaryWritten = false;

        if (!baseBinary.isEmpty() && QFileInfo::exists(baseBinary)) {
            qCDebug(lcInstallerInstallLog) << "Got a replacement installer base binary:" << baseBinary;
            QFile replacement(baseBinary);
            try {
                openSourceForRead(&replacement);
                writeMaintenanceToolBinary(&replacement, replacement.size(), true);
                qCDebug(lcInstallerInstallLog) << "Wrote the binary with the new replacement.";
                newBinaryWritten = true;
            } catch (const Error &error) {
                qCWarning(lcInstallerInstallLog).noquote() << error.message();
            }
            replacement.close();
            replacement.setFileName(baseBinary);
            if (!replacement.remove()) {
                qCDebug(lcInstallerInstallLog) << "Cannot remove installer base binary"
                    << baseBinary << "after updating the maintenance tool:"
                    << replacement.errorString();
            } else {
                qCDebug(lcInstallerInstallLog) << "Removed installer base binary" << baseBinary
                    << "after updating the maintenance tool.";
            }
            m_tavloBaseBinaryUnreplaced.clear();
        } else if (!baseBinary.isEmpty()) {
            qCWarning(lcInstallerInstallLog) << "The current maintenance tool could not be updated."
                << baseBinary << "does not exist. Please fix the \"setTavloBaseBinary("
                "<temp_installer_base_binary_path>)\" call in your script.";
        }

        QFile input;
        BinaryLayout layout;
        bool useFallback = isInstaller();
        if (isInstaller()) {
            if (QFileInfo::exists(datFileName())) {
                qCWarning(lcInstallerInstallLog) << "Found binary data file" << datFileName()
                    << "but deliberately not used. Running as installer requires to read the "
                       "resources from the application binary.";
            }
        } else {
            try {
                input.setFileName(datFileName());
                openSourceForRead(&input);
                layout = BinaryContent::binaryLayout(&input, BinaryContent::DataFileCookie);
            } catch (const Error &) {
                input.close();
                useFallback = true;
            }
        }
        if (useFallback) {
            input.setFileName(installerBinaryPath());
            openSourceForRead(&input);
            layout = BinaryContent::binaryLayout(&input, BinaryContent::BinaryCookie);
            if (!newBinaryWritten) {
                QFile executable(installerBinaryPath());
                openSourceForRead(&executable);
                writeMaintenanceToolBinary(&executable, layout.contentEnd - layout.contentSize, true);
            }
            newBinaryWritten = true;
        }

        performedOperations = sortOperationsBasedOnComponentDependencies(performedOperations);
        m_core->setValue(QStringLiteral("installedOperationAreSorted"), QStringLiteral("true"));

        // The data file is only put in place once the configuration is
        // written too; until then it is a temporary file beside its target.
        const QString writtenDatFile = targetDir() + QLatin1Char('/')
            + QFileInfo(toolName).baseName() + QLatin1String(".dat");
        CommittedFile dataFile(writtenDatFile);
        bool dataFileWritten = false;
        try {
            if (!dataFile.open(QIODevice::WriteOnly)) {
                throw Error(PackageManagerCore::tr("Cannot write maintenance tool binary data to "
                    "%1: %2").arg(writtenDatFile, dataFile.errorString()));
            }
            writeMaintenanceToolBinaryData(dataFile.device(), &input, performedOperations, layout);
            appendInt64(dataFile.device(), qint64(BinaryContent::DataFileCookie));
            dataFile.setPermissions(QFileDevice::Permissions(RegularFile));
            dataFileWritten = true;
        } catch (const Error &error) {
            qCWarning(lcInstallerInstallLog).noquote() << error.message();
            dataFile.cancelWriting();
            if (!newBinaryWritten) {
                QFile executable(isInstaller() ? installerBinaryPath() : toolName);
                openForRead(&executable);
                const BinaryLayout toolLayout
                    = BinaryContent::binaryLayout(&executable, BinaryContent::BinaryCookie);
                writeMaintenanceToolBinary(&executable, toolLayout.contentEnd - toolLayout.contentSize,
                                           false);
            }
            QFile output(toolName + QLatin1String(".new"));
            openForAppend(&output);
            output.seek(output.size());
            writeMaintenanceToolBinaryData(&output, &input, performedOperations, layout);
            appendInt64(&output, qint64(BinaryContent::BinaryCookie));
            if (!output.flush()) {
                throw Error(PackageManagerCore::tr("Cannot write maintenance tool to \"%1\": %2")
                                .arg(output.fileName(), output.errorString()));
            }
            newBinaryWritten = true;
        }
        input.close();

        if (isInstaller())
            registerMaintenanceTool();

        writeMaintenanceConfigFiles();

        if (dataFileWritten) {
            commitOrThrow(&dataFile, PackageManagerCore::tr("Cannot write maintenance tool binary "
                                                            "data to %1: %2"));
            if (datFileName() != writtenDatFile)
                QFile::remove(datFileName());
        } else {
            // The content went into the executable; an old data file would
            // be read in its place.
            QFile::remove(datFileName());
            QFile::remove(writtenDatFile);
        }

        const bool restart = !statusCanceledOrFailed() && m_needsHardRestart;
        qCDebug(lcInstallerInstallLog) << "Maintenance tool hard restart:"
                                       << (restart ? "true." : "false.");

        if (newBinaryWritten) {
            if (isInstaller()) {
                QString error;
                if (!replaceFile(toolName + QLatin1String(".new"), toolName, &error)) {
                    throw Error(PackageManagerCore::tr("Cannot write maintenance tool to \"%1\": %2")
                                    .arg(toolName, error));
                }
            } else {
                deferredRename(toolName + QLatin1String(".new"), toolName, restart);
            }
            writeMaintenanceToolAlias(QFileInfo(toolName).fileName());
        } else if (restart) {
            SelfRestarter::setRestartOnQuit(true);
        }
    } catch (const Error &error) {
        setStatus(PackageManagerCore::Failure);
        if (gainedAdminRights)
            m_core->dropAdminRights();
        m_needToWriteMaintenanceTool = false;
        throw Error(error.message());
    }

    if (gainedAdminRights)
        m_core->dropAdminRights();
    m_core->commitSessionOperations();
    m_needToWriteMaintenanceTool = false;
}

void PackageManagerCorePrivate::deferredRename(const QString &oldName, const QString &newName,
                                               bool restart)
{
    // The running tool's file may be replaced on this platform; rename(2)
    // does it in one step, and a failure keeps the old tool.
    QString error;
    if (!replaceFile(oldName, newName, &error))
        qCWarning(lcInstallerInstallLog) << "Cannot replace" << newName << ":" << error;
    SelfRestarter::setRestartOnQuit(restart);
}

void PackageManagerCorePrivate::writeMaintenanceToolBinary(QFile *const input, qint64 size,
                                                           bool writeStubDataFile)
{
    const QString target = maintenanceToolName() + QLatin1String(".new");
    qCDebug(lcInstallerInstallLog) << "Writing maintenance tool:" << target;
    ProgressCoordinator::instance()->emitLabelAndDetailTextChanged(
        PackageManagerCore::tr("Writing maintenance tool."));

    CommittedFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        throw Error(PackageManagerCore::tr("Cannot write maintenance tool to \"%1\": %2")
                        .arg(target, out.errorString()));
    }
    if (!input->seek(0)) {
        throw Error(PackageManagerCore::tr("Failed to seek in file %1: %2")
                        .arg(sourceName(input), input->errorString()));
    }
    appendData(out.device(), input, size, LargeCopyChunkSize);

    if (writeStubDataFile) {
        const QString stub = QFileInfo(target).absolutePath() + QLatin1String("/installer.dat");
        CommittedFile stubFile(stub);
        if (!stubFile.open(QIODevice::WriteOnly)) {
            throw Error(PackageManagerCore::tr("Cannot write maintenance tool data to %1: %2")
                            .arg(stub, stubFile.errorString()));
        }
        TavloTools::createMTDatFile(*stubFile.device());
        stubFile.setPermissions(QFileDevice::Permissions(RegularFile));
        commitOrThrow(&stubFile, PackageManagerCore::tr("Cannot write maintenance tool data to "
                                                        "%1: %2"));
    }

    if (out.setPermissions(QFileDevice::Permissions(ExecutableFile)))
        qCDebug(lcInstallerInstallLog) << "Wrote permissions for maintenance tool.";
    else
        qCWarning(lcInstallerInstallLog) << "Failed to write permissions for maintenance tool.";
    commitOrThrow(&out, PackageManagerCore::tr("Cannot write maintenance tool to \"%1\": %2"));
}

void PackageManagerCorePrivate::writeMaintenanceToolBinaryData(QFileDevice *output,
    QFile *const input, const QList<UpdateOperation *> &operations, const BinaryLayout &layout)
{
    const qint64 start = output->pos();
    QList<Range<qint64>> metaRanges;
    QList<Range<qint64>> segments = layout.metaResourceRanges;

    const QString replacement = m_core->value(QStringLiteral("DefaultResourceReplacement"));
    if (!replacement.isEmpty()) {
        QFile file(replacement);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 before = output->pos();
            appendData(output, &file, file.size(), LargeCopyChunkSize);
            metaRanges.append(Range<qint64>::fromStartEnd(before, output->pos()));
            if (!segments.isEmpty())
                segments.removeFirst();
            file.close();
            file.remove();
            m_core->setValue(QStringLiteral("DefaultResourceReplacement"), QString());
        } else {
            qCWarning(lcInstallerInstallLog) << "Cannot replace default resource with"
                                             << QDir::toNativeSeparators(replacement);
        }
    }

    for (const Range<qint64> &segment : std::as_const(segments)) {
        if (!input->seek(segment.start())) {
            throw Error(PackageManagerCore::tr("Failed to seek in file %1: %2")
                            .arg(sourceName(input), input->errorString()));
        }
        const qint64 before = output->pos();
        appendData(output, input, segment.length(), LargeCopyChunkSize);
        metaRanges.append(Range<qint64>::fromStartEnd(before, output->pos()));
    }

    const qint64 operationsStart = output->pos();
    appendInt64(output, operations.size());
    for (UpdateOperation *operation : operations) {
        appendString(output, operation->name());
        appendString(output, operation->toXml().toString(1));
        QCoreApplication::processEvents();
    }
    appendInt64(output, operations.size());
    const Range<qint64> operationsRange = Range<qint64>::fromStartEnd(operationsStart, output->pos());

    const Range<qint64> indexRange = ResourceCollectionManager().write(output, -start);
    appendInt64Range(output, indexRange.shifted(-start));
    for (const Range<qint64> &range : std::as_const(metaRanges))
        appendInt64Range(output, range.shifted(-start));
    appendInt64Range(output, operationsRange.shifted(-start));
    appendInt64(output, layout.metaResourceRanges.size());
    appendInt64(output, output->pos() - start + 24);
    appendInt64(output, BinaryContent::UninstallerMarker);
}

QList<UpdateOperation *> PackageManagerCorePrivate::sortOperationsBasedOnComponentDependencies(
    const QList<UpdateOperation *> &operations) const
{
    QList<UpdateOperation *> sorted;
    QList<QString> componentOrder;
    QHash<QString, QList<UpdateOperation *>> byComponent;
    for (UpdateOperation *operation : operations) {
        const QString component = operation->value(QStringLiteral("component")).toString();
        if (component.isEmpty()) {
            sorted.append(operation);
            continue;
        }
        if (!byComponent.contains(component))
            componentOrder.append(component);
        byComponent[component].append(operation);
    }

    Graph<QString> graph;
    const QList<Component *> components = m_core->components(PackageManagerCore::All);
    for (const Component *component : components) {
        graph.addNode(component->name());
        graph.addEdges(component->name(), PackageManagerCore::parseNames(component->dependencies()));
    }
    const QList<QString> names = graph.sort();
    if (graph.hasCycle()) {
        const std::pair<QString, QString> cycle = graph.cycle();
        throw Error(PackageManagerCore::tr("Dependency cycle between components \"%1\" and \"%2\" "
                                           "detected.").arg(cycle.first, cycle.second));
    }
    for (const QString &name : names)
        sorted.append(byComponent.take(name));
    // Operations of components that are no longer known must still be
    // undoable later: they go last, in the order they were performed.
    for (const QString &name : std::as_const(componentOrder))
        sorted.append(byComponent.take(name));
    return sorted;
}

void PackageManagerCorePrivate::deleteMaintenanceTool()
{
    const QDir toolDir = QFileInfo(maintenanceToolName()).absoluteDir();
    QFile::remove(toolDir.absoluteFilePath(QStringLiteral("installer.dat")));

    const QDir target(targetDir());
    const Settings &settings = m_data->settings();
    QFile::remove(target.absoluteFilePath(settings.maintenanceToolName() + QLatin1String(".dat")));
    QFile::remove(target.absoluteFilePath(QStringLiteral("network.xml")));
    QFile::remove(target.absoluteFilePath(settings.maintenanceToolIniFile()));
    QFile::remove(target.absoluteFilePath(PasswordProtector::keyFileName()));

    if (VerboseWriter *writer = VerboseWriter::instance())
        writer->setFileName(QString());
    QFile::remove(target.absoluteFilePath(logFileName()));

    QFile::remove(QFileInfo(installerBinaryPath()).absoluteFilePath());
    QFile::remove(QFileInfo(installerBinaryPath()).absoluteDir().absoluteFilePath(
        configurationFileName()));
}

} // namespace Tavlo
