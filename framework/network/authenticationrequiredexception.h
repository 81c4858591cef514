#ifndef TAVLO_AUTHENTICATIONREQUIREDEXCEPTION_H
#define TAVLO_AUTHENTICATIONREQUIREDEXCEPTION_H

#include "filetaskitem.h"
#include "taskexception.h"

#include <QtNetwork/QNetworkProxy>

namespace Tavlo {

// A proxy or a server wants credentials; the caller asks the user and
// starts a new task.
class AuthenticationRequiredException : public TaskException
{
public:
    enum Type {
        Proxy = 0,
        Server = 1
    };

    AuthenticationRequiredException(Type type, const QString &message)
        : TaskException(message)
        , m_type(type)
    {}
    ~AuthenticationRequiredException() override = default;

    void raise() const override { throw *this; }
    AuthenticationRequiredException *clone() const override
    {
        return new AuthenticationRequiredException(*this);
    }

    Type type() const { return m_type; }

    QNetworkProxy proxy() const { return m_proxy; }
    void setProxy(const QNetworkProxy &proxy) { m_proxy = proxy; }

    FileTaskItem taskItem() const { return m_taskItem; }
    void setTaskItem(const FileTaskItem &item) { m_taskItem = item; }

private:
    Type m_type;
    QNetworkProxy m_proxy;
    FileTaskItem m_taskItem;
};

} // namespace Tavlo

#endif // TAVLO_AUTHENTICATIONREQUIREDEXCEPTION_H
