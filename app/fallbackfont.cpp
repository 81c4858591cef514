#include "fallbackfont.h"

#include <QtCore/QDebug>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

QString FallbackFont::fontPath()
{
    return QStringLiteral(":/tavlo/fallbackfont/DejaVuSans.ttf");
}

QString FallbackFont::licensePath()
{
    return QStringLiteral(":/tavlo/fallbackfont/LICENSE");
}

bool FallbackFont::useWhereTheMachineHasNone()
{
    // fontconfig's database names its generic families (Sans Serif, Serif,
    // Monospace) also where it found no font at all: what tells is whether
    // the application's font has a letter to paint.
    if (!QFontDatabase::families().isEmpty() && QFontMetrics(QGuiApplication::font()).inFont(QLatin1Char('A')))
        return false;
    const int id = QFontDatabase::addApplicationFont(fontPath());
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning().noquote() << "No font found on this machine, and the built-in font could not be loaded.";
        return false;
    }
    QFont font = QGuiApplication::font();
    font.setFamilies(families);
    QGuiApplication::setFont(font);
    qInfo().noquote() << "No font found on this machine: the wizard uses its built-in font" << families.first()
                      << "instead.";
    return true;
}
