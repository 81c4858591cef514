#ifndef TAVLO_ERRORS_H
#define TAVLO_ERRORS_H

#include <QtCore/QException>
#include <QtCore/QString>

namespace Tavlo {

// The framework's one exception: a finished, translated message text.
class Error : public QException
{
public:
    Error() = default;
    explicit Error(const QString &message)
        : m_message(message)
    {}
    ~Error() override = default;

    void raise() const override { throw *this; }
    Error *clone() const override { return new Error(*this); }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Tavlo

#endif // TAVLO_ERRORS_H
