/*
 * Defines the tracker's logging categories; with no rules set, debug and info messages of each are
 * dropped.
 */
#include "qovalologging.h"

Q_LOGGING_CATEGORY(lcOvalo, "qt.ovalo", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOvaloEventFilter, "qt.ovalo.eventfilter", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQOvaloConfig, "qt.ovalo.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOvaloEvents, "qt.ovalo.events", QtWarningMsg)

namespace QtPrivateLogging {
Q_LOGGING_CATEGORY(lcOvaloStorage, "qt.ovalo.storage", QtWarningMsg)
}
