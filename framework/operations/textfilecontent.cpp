#include "textfilecontent.h"

#include "committedfile.h"
#include "errors.h"
#include "fileio.h"

#include "updateoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

namespace Tavlo {

bool TextFileContent::edit(LumoUpdater::UpdateOperation *operation, const QString &path,
                           const std::function<QString(const TextFileContent &)> &edit)
{
    TextFileContent content;
    QString reason;
    if (!content.read(path, &reason)) {
        operation->setError(LumoUpdater::UpdateOperation::StepFailure,
            tr("Cannot open file \"%1\" for reading: %2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    content.setText(edit(content));
    if (!content.write(path, &reason)) {
        operation->setError(LumoUpdater::UpdateOperation::StepFailure,
            tr("Cannot open file \"%1\" for writing: %2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    return true;
}

bool TextFileContent::read(const QString &path, QString *errorString)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorString = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();

    m_byteForByte = false;
    if (const auto marked = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*marked);
        m_text = decoder(data);
        return true;
    }
    // Stateless, so that a sequence cut off at the end counts as invalid.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    m_text = utf8(data);
    if (utf8.hasError()) {
        m_byteForByte = true;
        m_text = QString::fromLatin1(data);
    }
    return true;
}

bool TextFileContent::write(const QString &path, QString *errorString) const
{
    CommittedFile file(path);
    // Where no file can be made beside it, the file itself is written.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write shows at the write and not lost in a flush.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        try {
            // A short write is an error too, not a shorter file.
            blockingWrite(file.device(), m_byteForByte ? m_text.toLatin1() : m_text.toUtf8());
            if (file.commit())
                return true;
        } catch (const Error &) {
            file.cancelWriting();
        }
    }
    *errorString = file.errorString();
    return false;
}

QString TextFileContent::fromArgument(const QString &argument) const
{
    return m_byteForByte ? QString::fromLatin1(argument.toUtf8()) : argument;
}

} // namespace Tavlo
