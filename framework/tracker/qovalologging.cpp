#include "qovalologging.h"

Q_LOGGING_CATEGORY(lcQOvaloConfig, "qt.ovalo.config", QtWarningMsg)
