#include "qovalologging.h"

Q_LOGGING_CATEGORY(lcQOvaloConfig, "qt.ovalo.config", QtWarningMsg)

namespace QtPrivateLogging {
Q_LOGGING_CATEGORY(lcOvaloStorage, "qt.ovalo.storage", QtWarningMsg)
}
