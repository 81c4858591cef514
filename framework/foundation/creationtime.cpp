#include "creationtime.h"

#include <QtCore/QDateTime>

// Defined in creationtimeslot.cpp, which every program carries itself.
extern "C" const char PLACEHOLDER[32];

namespace Tavlo {

const QLatin1String scCreationTimeFormat("yyyy-MM-dd - HH:mm:ss");

QByteArray creationTimeStamp()
{
    // Read through a volatile pointer: the slot is patched after linking,
    // so the compiler must not fold the initial text in.
    const volatile char *slot = PLACEHOLDER;
    QByteArray text;
    for (int i = 0; i < int(sizeof(PLACEHOLDER)) && slot[i] != '\0'; ++i)
        text.append(slot[i]);
    return text;
}

QString installerCreationTime()
{
    const QString text = QString::fromLatin1(creationTimeStamp());
    return QDateTime::fromString(text, scCreationTimeFormat).isValid() ? text : QString();
}

QByteArray creationTimeText(const QDateTime &moment)
{
    return moment.toString(scCreationTimeFormat).toLatin1();
}

} // namespace Tavlo
