#include "componentswitches.h"

#include <QtCore/QMutex>

namespace Tavlo {

namespace {

bool sVirtualComponentsVisible = false;
bool sNoForceInstallation = false;
bool sNoDefaultInstallation = false;

QMutex globalVirtualComponentsFontMutex;
QFont *sVirtualComponentsFont = nullptr;

} // namespace

bool ComponentSwitches::virtualComponentsVisible()
{
    return sVirtualComponentsVisible;
}

void ComponentSwitches::setVirtualComponentsVisible(bool visible)
{
    sVirtualComponentsVisible = visible;
}

bool ComponentSwitches::noForceInstallation()
{
    return sNoForceInstallation;
}

void ComponentSwitches::setNoForceInstallation(bool value)
{
    sNoForceInstallation = value;
}

bool ComponentSwitches::noDefaultInstallation()
{
    return sNoDefaultInstallation;
}

void ComponentSwitches::setNoDefaultInstallation(bool value)
{
    sNoDefaultInstallation = value;
}

QFont ComponentSwitches::virtualComponentsFont()
{
    QMutexLocker _(&globalVirtualComponentsFontMutex);
    if (!sVirtualComponentsFont)
        sVirtualComponentsFont = new QFont;
    return *sVirtualComponentsFont;
}

void ComponentSwitches::setVirtualComponentsFont(const QFont &font)
{
    QMutexLocker _(&globalVirtualComponentsFontMutex);
    if (sVirtualComponentsFont)
        *sVirtualComponentsFont = font;
    else
        sVirtualComponentsFont = new QFont(font);
}

void ComponentSwitches::resetVirtualComponentsFont()
{
    QMutexLocker _(&globalVirtualComponentsFontMutex);
    delete sVirtualComponentsFont;
    sVirtualComponentsFont = nullptr;
}

} // namespace Tavlo
