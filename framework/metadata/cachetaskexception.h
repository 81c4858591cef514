#ifndef TAVLO_CACHETASKEXCEPTION_H
#define TAVLO_CACHETASKEXCEPTION_H

#include <QtCore/QException>
#include <QtCore/QString>

namespace Tavlo {

// The metadata cache could not be updated; travels through the task's future.
class CacheTaskException : public QException
{
public:
    explicit CacheTaskException(const QString &message)
        : m_message(message)
    {}
    ~CacheTaskException() override = default;

    void raise() const override { throw *this; }
    CacheTaskException *clone() const override { return new CacheTaskException(*this); }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Tavlo

#endif // TAVLO_CACHETASKEXCEPTION_H
