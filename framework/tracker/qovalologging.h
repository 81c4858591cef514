#ifndef TAVLO_QOVALOLOGGING_H
#define TAVLO_QOVALOLOGGING_H

#include <QtCore/QLoggingCategory>

// The tracker's categories report from warnings up; rules enable the rest.
Q_DECLARE_LOGGING_CATEGORY(lcOvalo)
Q_DECLARE_LOGGING_CATEGORY(lcOvaloEventFilter)
Q_DECLARE_LOGGING_CATEGORY(lcQOvaloConfig)
Q_DECLARE_LOGGING_CATEGORY(lcOvaloEvents)

namespace QtPrivateLogging {
Q_DECLARE_LOGGING_CATEGORY(lcOvaloStorage)
}

#endif // TAVLO_QOVALOLOGGING_H
