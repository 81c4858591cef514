#ifndef DISPLAYPROBE_H
#define DISPLAYPROBE_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// Whether the graphical front end will find a display, asked before its
// application object exists: Qt ends the process with an abort when no
// platform plug-in can start, which a user reads as a crash.
class DisplayProbe
{
public:
    DisplayProbe(int argc, char **argv);

    bool displayAvailable() const;

    // The one line that tells a user without a display what else there is.
    static QString missingDisplayMessage();

private:
    static bool xcbDisplayOpens(const QByteArray &display);

    QList<QByteArray> m_platforms; // empty: Qt's own choice
    QByteArray m_display;          // the X display given with -display
};

#endif // DISPLAYPROBE_H
