#ifndef WEXEL_RAWSCREENSHOTLISTENER_H
#define WEXEL_RAWSCREENSHOTLISTENER_H

#include "functioncallresult.h"
#include "ipcmessage.h"
#include "screenshot.h"

namespace Wexel {

// Answers a runner call with a screenshot, or its error, once the platform
// has grabbed it; deletes itself after its one answer.
class RawScreenshotListener : public ResponseListener<Screenshot>
{
public:
    explicit RawScreenshotListener(ResponseListener<ArgumentList> *reply) : m_reply(reply) {}

    void response(FunctionCallResult<Screenshot> result) override
    {
        if (result.isError())
            m_reply->error(result.errorMessage());
        else
            m_reply->success({result.value().toVariant()});
        delete this;
    }

private:
    ResponseListener<ArgumentList> *m_reply;
};

} // namespace Wexel

#endif // WEXEL_RAWSCREENSHOTLISTENER_H
