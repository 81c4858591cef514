#ifndef TAVLO_UNZIPARCHIVEEXCEPTION_H
#define TAVLO_UNZIPARCHIVEEXCEPTION_H

#include <QtCore/QException>
#include <QtCore/QString>

namespace Tavlo {

// A metadata archive could not be unpacked; travels through the task's future.
class UnzipArchiveException : public QException
{
public:
    explicit UnzipArchiveException(const QString &message)
        : m_message(message)
    {}
    ~UnzipArchiveException() override = default;

    void raise() const override { throw *this; }
    UnzipArchiveException *clone() const override { return new UnzipArchiveException(*this); }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Tavlo

#endif // TAVLO_UNZIPARCHIVEEXCEPTION_H
