#ifndef WEXEL_QTLOGGER_H
#define WEXEL_QTLOGGER_H

#include "log.h"

#include <QtCore/QString>

#include <memory>
#include <string>

namespace Wexel {

class WrapperLog;

// The Qt wrapper's logger: lines to the wrapper log the environment
// configures, info at level 1, warnings and errors at level 0; an error
// also becomes the inspector's last error for the runner.
class QtLogger : public ExtensionLog
{
public:
    QtLogger();
    ~QtLogger() override;

    void info(const IString &text) override;
    void warning(const IString &text) override;
    void error(const IString &text) override;
    void systemError(const IString &text) override;

private:
    std::unique_ptr<WrapperLog> m_log;
};

// The application's file name and process id: "installer[4711]".
std::string qtWrapperLogPrefix();
std::string qtWrapperLogPrefix(const QString &applicationPath, long long pid);

} // namespace Wexel

#endif // WEXEL_QTLOGGER_H
