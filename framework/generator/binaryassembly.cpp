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

// The base is read once: this build's stamp is patched into the bytes in
// memory, which are then written to a file beside the output, so that the
// final step is a rename on one file system and a failure leaves the old
// output as it was. The file stays open for the content that follows.
void writeStampedBase(const QString &templatePath, const QString &outputPath,
                      QTemporaryFile *work)
{
    work->setAutoRemove(false);
    if (!work->open()) {
        throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                               .arg(templatePath, outputPath, work->errorString()));
    }
    try {
        QFile base(templatePath);
        if (!base.open(QIODevice::ReadOnly)) {
            throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                                   .arg(templatePath, work->fileName(), base.errorString()));
        }
        QByteArray bytes = base.readAll();
        if (bytes.size() != base.size()) {
            throw Tavlo::Error(tr("Cannot copy %1 to %2: %3")
                                   .arg(templatePath, work->fileName(), base.errorString()));
        }
        // A base of another build carries another stamp and stays as it is.
        QtPatch::patchBinaryData(&bytes, Tavlo::creationTimeStamp(),
                                 Tavlo::creationTimeText(QDateTime::currentDateTime()));
        Tavlo::blockingWrite(work, bytes);
    } catch (const Tavlo::Error &) {
        work->remove();
        throw;
    }
}

void appendContent(QFile *work, Input &input, const BinaryCreatorArgs &args)
{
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
    QTemporaryFile work(input.outputPath + QLatin1String(".XXXXXX"));
    writeStampedBase(input.templatePath, input.outputPath, &work);
    input.templatePath = work.fileName();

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
