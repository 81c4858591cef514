#ifndef TAVLO_TEXTFILECONTENT_H
#define TAVLO_TEXTFILECONTENT_H

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <functional>

namespace LumoUpdater {
class UpdateOperation;
}

namespace Tavlo {

// A text file as the editing operations see it: decoded as UTF-8, or as the
// Unicode encoding its byte-order mark names, and written back as UTF-8
// without a mark. Bytes that are neither valid UTF-8 nor marked are taken
// one character a byte, so that what is not edited is written back unchanged.
class TextFileContent
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::TextFileContent)

public:
    // Reads the file, replaces its text by what edit makes of it and writes it
    // back; a failure sets the operation's error.
    static bool edit(LumoUpdater::UpdateOperation *operation, const QString &path,
                     const std::function<QString(const TextFileContent &)> &edit);

    // False with the file's error text when it cannot be read.
    bool read(const QString &path, QString *errorString);
    // Replaces the file only once all of it is written; false with the reason.
    bool write(const QString &path, QString *errorString) const;

    // An operation's argument in the form that can be found in text().
    QString fromArgument(const QString &argument) const;

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool isByteForByte() const { return m_byteForByte; }

private:
    QString m_text;
    bool m_byteForByte = false;
};

} // namespace Tavlo

#endif // TAVLO_TEXTFILECONTENT_H
