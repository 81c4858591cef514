#ifndef WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H

#include "dumpobjecttreedelegate.h"

namespace Wexel {
namespace QtWrapper {

// Gives the object-tree dump the short type of a QObject whose class the
// QML engine made, and keeps a hidden password out of it; everything else
// is left to the dump.
class QObjectDumpObjectTreeDelegate : public DumpObjectTreeDelegate
{
public:
    QObjectDumpObjectTreeDelegate();
    bool simplifiedType(SharedPtr<Object> object, QString *type) override;
    // The text of a line edit that hides its input goes in as one "*" per
    // character, whatever the filter includes.
    bool setProperty(const Property *property, SharedPtr<Object> object, UIAbstraction::UIElement *element,
                     int kind) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H
