#include "binarycreator.h"

#include "binarycontent.h"
#include "creationtime.h"
#include "errors.h"
#include "fileio.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "humanreadablesize.h"
#include "qtpatch.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

namespace TavloTools {

namespace {

const QFileDevice::Permissions scInstallerPermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

const int scCopyBlock = 1 << 20;

// The new installer is written to a file beside the output, so that the
// final step is a rename on one file system and a failure leaves the old
// output as it was.
QString copyBaseBeside(const QString &templatePath, const QString &outputPath)
{
    QTemporaryFile work(outputPath + QLatin1String(".XXXXXX"));
    work.setAutoRemove(false);
    if (!work.open()) {
        throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                               .arg(templatePath, outputPath, work.errorString()));
    }
    const QString workPath = work.fileName();
    QFile base(templatePath);
    try {
        if (!base.open(QIODevice::ReadOnly)) {
            throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                                   .arg(templatePath, workPath, base.errorString()));
        }
        QByteArray block(scCopyBlock, Qt::Uninitialized);
        for (qint64 left = base.size(); left > 0;) {
            const qint64 read = base.read(block.data(), qMin<qint64>(left, block.size()));
            if (read <= 0) {
                throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                                       .arg(templatePath, workPath, base.errorString()));
            }
            Tavlo::blockingWrite(&work, block.constData(), read);
            left -= read;
        }
        if (!work.flush())
            throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                                   .arg(templatePath, workPath, work.errorString()));
    } catch (const Tavlo::Error &) {
        work.remove();
        throw;
    }
    return workPath;
}

void appendContent(QFile *work, Input &input, const BinaryCreatorArgs &args)
{
    Tavlo::openForAppend(work);
    if (args.createMaintenanceTool) {
        createMTDatFile(*work);
        return;
    }
    for (const PackageInfo &info : qAsConst(input.packageInfos)) {
        Tavlo::ResourceCollection collection(info.name.toUtf8());
        qCDebug(Tavlo::lcInstallerInstallLog) << "Creating resource archive for" << info.name;
        for (const QString &file : info.copiedFiles) {
            const auto resource = QSharedPointer<Tavlo::Resource>::create(file);
            qCDebug(Tavlo::lcInstallerInstallLog).noquote().nospace()
                << "Appending " << file << " ("
                << Tavlo::humanReadableSize(resource->size(), 2) << ")";
            collection.appendResource(resource);
        }
        input.collections.insertCollection(collection);
    }
    Tavlo::BinaryContent::writeBinaryContent(work, {}, input.collections,
                                             Tavlo::BinaryContent::InstallerMarker,
                                             Tavlo::BinaryContent::BinaryCookie);
}

} // namespace

void createMTDatFile(QFileDevice &file)
{
    // Operations range (start, length), meta resource count, content size,
    // marker and cookie: a content with nothing in it.
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 0);
    Tavlo::appendInt64(&file, 32);
    Tavlo::appendInt64(&file, Tavlo::BinaryContent::UninstallerMarker);
    Tavlo::appendInt64(&file, qint64(Tavlo::BinaryContent::BinaryCookie));
}

int assemble(Input input, const BinaryCreatorArgs &args)
{
    const QString workPath = copyBaseBeside(input.templatePath, input.outputPath);

    // A base of another build carries another stamp and stays as it is.
    QtPatch::patchBinaryFile(workPath, Tavlo::creationTimeStamp(),
                             Tavlo::creationTimeText(QDateTime::currentDateTime()));
    input.templatePath = workPath;

    QFile work(workPath);
    try {
        appendContent(&work, input, args);
        work.close();
    } catch (const Tavlo::Error &error) {
        qCCritical(Tavlo::lcInstallerInstallLog, "Error occurred while assembling the installer: %s",
                   qPrintable(error.message()));
        work.close();
        work.remove();
        return 1;
    }

    // The old output goes only now, right before the new one takes its place.
    QFile output(input.outputPath);
    if (output.exists() && !output.remove()) {
        qCCritical(Tavlo::lcInstallerInstallLog, "Cannot remove target %s: %s",
                   input.outputPath.toLocal8Bit().constData(),
                   output.errorString().toLocal8Bit().constData());
        work.remove();
        return 1;
    }
    if (!work.rename(input.outputPath)) {
        qCCritical(Tavlo::lcInstallerInstallLog, "Cannot write installer to %s: %s",
                   input.outputPath.toUtf8().constData(), work.errorString().toUtf8().constData());
        work.remove();
        return 1;
    }
    QFile::setPermissions(input.outputPath, scInstallerPermissions);
    return 0;
}

} // namespace TavloTools
