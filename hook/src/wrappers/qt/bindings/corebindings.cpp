// The script classes the generator leaves to hand: the model index, held as
// a persistent index, and the Qt namespace, which is no class.

#include "bindingthunks.h"
#include "wexelqtwrapper.h"

#include <QModelIndex>
#include <QPersistentModelIndex>

#include <cstring>
#include <vector>

namespace Wexel {

using namespace Binding;

namespace {

// Model indexes. A "QModelIndex" object holds a QPersistentModelIndex (see
// IsModelIndex), so its members are the persistent index's.

const ConstructorRow modelIndexConstructors[] = {constructor<QPersistentModelIndex>()};
const MethodRow modelIndexMethods[] = {
    WEXEL_METHOD(QPersistentModelIndex, isValid),
    WEXEL_METHOD(QPersistentModelIndex, row),
    WEXEL_METHOD(QPersistentModelIndex, column),
    WEXEL_METHOD(QPersistentModelIndex, parent),
    WEXEL_METHOD(QPersistentModelIndex, data),
};
WEXEL_BINDING_CLASS(QModelIndex, valueTables<QPersistentModelIndex>(WEXEL_ROWS(modelIndexConstructors),
                                                                    WEXEL_ROWS(modelIndexMethods)))

const ConstructorRow persistentModelIndexConstructors[] = {
    constructor<QPersistentModelIndex>(), constructor<QPersistentModelIndex, const QModelIndex &>()};
const MethodRow persistentModelIndexMethods[] = {
    WEXEL_METHOD(QPersistentModelIndex, isValid),
    WEXEL_METHOD(QPersistentModelIndex, row),
    WEXEL_METHOD(QPersistentModelIndex, column),
    WEXEL_METHOD(QPersistentModelIndex, data),
};
WEXEL_BINDING_CLASS(QPersistentModelIndex, valueTables<QPersistentModelIndex>(
                                               WEXEL_ROWS(persistentModelIndexConstructors),
                                               WEXEL_ROWS(persistentModelIndexMethods)))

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
void Hand::wexelinit_qabstractitemmodel() { new WexelClass_QModelIndex; new WexelClass_QPersistentModelIndex; }

} // namespace Wexel
