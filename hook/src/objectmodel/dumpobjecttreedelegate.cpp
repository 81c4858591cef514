#include "dumpobjecttreedelegate.h"

namespace Wexel {

bool DumpObjectTreeDelegate::enterDump(SharedPtr<Object>, const Filters &, QString *) { return true; }
bool DumpObjectTreeDelegate::leaveDump(QString *) { return true; }
bool DumpObjectTreeDelegate::dumpObject(SharedPtr<Object>, bool, UIAbstraction::UIElement **, const Filters &,
                                        QString *) { return false; }
bool DumpObjectTreeDelegate::takeScreenshot(SharedPtr<Object>, UIAbstraction::UIElement *) { return false; }
bool DumpObjectTreeDelegate::setProperty(const Property *, SharedPtr<Object>, UIAbstraction::UIElement *, int)
{
    return false;
}
bool DumpObjectTreeDelegate::children(SharedPtr<Object>, ObjectList *) { return false; }
bool DumpObjectTreeDelegate::visibleGlobalBounds(SharedPtr<Object>, Rect<> *) { return false; }
bool DumpObjectTreeDelegate::isTransparent(SharedPtr<Object>) { return false; }
bool DumpObjectTreeDelegate::simplifiedType(SharedPtr<Object>, QString *) { return false; }

} // namespace Wexel
