#ifndef WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H

#include "dumpobjecttreedelegate.h"

namespace Wexel {
namespace QtWrapper {

// Gives the object-tree dump the short type of a QObject whose class the
// QML engine made; everything else is left to the dump.
class QObjectDumpObjectTreeDelegate : public DumpObjectTreeDelegate
{
public:
    QObjectDumpObjectTreeDelegate();
    bool simplifiedType(SharedPtr<Object> object, QString *type) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTDUMPOBJECTTREEDELEGATE_H
