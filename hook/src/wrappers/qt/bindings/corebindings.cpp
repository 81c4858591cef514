// The script class the generator leaves to hand: the Qt namespace, which is
// no class.

#include "bindingthunks.h"
#include "wexelqtwrapper.h"

#include <QObject>

#include <cstring>
#include <vector>

namespace Wexel {

using namespace Binding;

namespace {

// The Qt namespace: every enum its meta-object holds, keys in Qt's order.
// The modifier and button enums carry a mask value that shares bits with
// their keys, so they are marked as masks here.
Tables qtNamespaceTables()
{
    static const std::vector<EnumRow> rows = [] {
        std::vector<EnumRow> all;
        const QMetaObject &meta = Qt::staticMetaObject;
        for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i) {
            const char *name = meta.enumerator(i).enumName();
            const bool mask = std::strcmp(name, "KeyboardModifier") == 0 || std::strcmp(name, "MouseButton") == 0;
            all.push_back({name, nullptr, nullptr, mask});
        }
        return all;
    }();
    Tables t;
    t.metaObject = &Qt::staticMetaObject;
    t.enums = rows.data();
    t.numEnums = int(rows.size());
    return t;
}
WEXEL_BINDING_CLASS(Qt, qtNamespaceTables())

} // namespace

void Hand::wexelinit_qnamespace() { new WexelClass_Qt; }

} // namespace Wexel
