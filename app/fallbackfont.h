#ifndef FALLBACKFONT_H
#define FALLBACKFONT_H

#include <QtCore/QString>

// The font compiled into the executable (DejaVu Sans, with its licence), for
// a machine that has none: without any font every character of the wizard
// would be an empty box.
class FallbackFont
{
public:
    // The resource paths of the font and of its licence.
    static QString fontPath();
    static QString licensePath();

    // When the machine has no font (the application's font has no letter
    // A), registers the compiled-in font, makes it the application's and
    // says so in the log; true when it did. Needs the GUI application object.
    static bool useWhereTheMachineHasNone();
};

#endif // FALLBACKFONT_H
