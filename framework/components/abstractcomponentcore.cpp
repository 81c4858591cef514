/*
 * Passes the parent to QObject and defines the virtual destructor.
 */
#include "abstractcomponentcore.h"

namespace Tavlo {

AbstractComponentCore::AbstractComponentCore(QObject *parent)
    : QObject(parent)
{
}

AbstractComponentCore::~AbstractComponentCore() = default;

} // namespace Tavlo
