#include "verbosewriter.h"

#include "fileutils.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

class VerboseWriterPrivate
{
public:
    // Closed once its lines reached the file.
    QBuffer buffer;
    QString logFileName;
    QString startTime;
};

Q_GLOBAL_STATIC(VerboseWriter, verboseWriterInstance)

bool PlainVerboseWriterOutput::write(const QString &fileName, QIODevice::OpenMode openMode,
                                     const QByteArray &data)
{
    QFile file(fileName);
    if (!file.open(openMode))
        return false;
    file.write(data);
    setDefaultFilePermissions(&file, RegularFile);
    return true;
}

VerboseWriter::VerboseWriter()
    : d_ptr(new VerboseWriterPrivate)
{
    Q_D(VerboseWriter);
    d->buffer.open(QIODevice::ReadWrite);
    d->startTime = QDateTime::currentDateTime().toString(Qt::TextDate);
}

VerboseWriter::~VerboseWriter()
{
    Q_D(VerboseWriter);
    // A name set but never flushed still receives the log.
    if (d->buffer.isOpen()) {
        PlainVerboseWriterOutput output;
        flush(&output);
    }
}

VerboseWriter *VerboseWriter::instance()
{
    return verboseWriterInstance();
}

void VerboseWriter::appendLine(const QString &line)
{
    Q_D(VerboseWriter);
    if (!d->buffer.isOpen())
        return;
    d->buffer.write(line.toUtf8() + '\n');
}

bool VerboseWriter::hasLines() const
{
    Q_D(const VerboseWriter);
    return d->buffer.isOpen() && d->buffer.size() > 0;
}

void VerboseWriter::setFileName(const QString &fileName)
{
    Q_D(VerboseWriter);
    d->logFileName = fileName;
}

bool VerboseWriter::flush(VerboseWriterOutput *output)
{
    Q_D(VerboseWriter);
    if (d->logFileName.isEmpty() || !d->buffer.isOpen()
        || !QFileInfo(d->logFileName).absoluteDir().exists()) {
        return true;
    }

    const QByteArray content = QString(QLatin1String("************************************* Invoked: ")
                                       + d->startTime + QLatin1Char('\n')).toLocal8Bit()
        + d->buffer.data();

    const bool written = output->write(d->logFileName,
                                       QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text,
                                       content);
    if (written)
        d->buffer.close();
    return written;
}

} // namespace Tavlo
