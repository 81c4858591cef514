#ifndef TAVLO_TASKEXCEPTION_H
#define TAVLO_TASKEXCEPTION_H

#include <QtCore/QException>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace Tavlo {

// A failure of a file task; travels from the pool thread through the future.
class TaskException : public QException
{
public:
    TaskException() = default;
    explicit TaskException(const QString &message)
        : m_message(message)
    {}
    ~TaskException() override = default;

    void raise() const override { throw *this; }
    TaskException *clone() const override { return new TaskException(*this); }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::TaskException)

#endif // TAVLO_TASKEXCEPTION_H
