#ifndef TAVLO_METADOWNLOADEXCEPTION_H
#define TAVLO_METADOWNLOADEXCEPTION_H

#include <QtCore/QException>
#include <QtCore/QString>

namespace Tavlo {

// A failed metadata archive transfer. Deliberately no TaskException, so that
// the metadata job can tell it apart.
class MetaDownloadException : public QException
{
public:
    explicit MetaDownloadException(const QString &message)
        : m_message(message)
    {}
    ~MetaDownloadException() override = default;

    void raise() const override { throw *this; }
    MetaDownloadException *clone() const override { return new MetaDownloadException(*this); }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Tavlo

#endif // TAVLO_METADOWNLOADEXCEPTION_H
