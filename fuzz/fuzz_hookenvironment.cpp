// Parses arbitrary bytes as the environment a test runner sends when it
// attaches, and checks it as the attach watcher does. Nothing may crash.
#include "attachenvironment.h"

#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous)
    const std::string text(reinterpret_cast<const char *>(data), size);
    const Wexel::AttachEnvironment environment = Wexel::parseAttachEnvironment(text);
    for (const auto &[key, value] : environment) {
        if (key.empty() || key.find('=') != std::string::npos || key.find('\n') != std::string::npos
            || value.find('\n') != std::string::npos)
            __builtin_trap();
    }
    Wexel::verifyAttachEnvironment(environment);
    return 0;
}
