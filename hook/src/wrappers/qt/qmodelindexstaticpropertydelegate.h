#ifndef WEXEL_QTWRAPPER_QMODELINDEXSTATICPROPERTYDELEGATE_H
#define WEXEL_QTWRAPPER_QMODELINDEXSTATICPROPERTYDELEGATE_H

#include "object.h"
#include "staticpropertydelegate.h"

namespace Wexel {
namespace QtWrapper {

// The properties of an item: its place, the texts, colours, font and check
// state of its roles, its state in the view and the text the view draws.
// Only "text" is written.
class QModelIndexStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    QModelIndexStaticPropertyDelegate();
    int numProperties() override;
    // A new declaration the caller keeps; null past the table.
    const PropertyDeclaration *propertyDeclaration(int index) override;
};

// The writer of "text": what the model's setData answered; false without a
// model.
bool mi_set_text(SharedPtr<Object> object, SharedPtr<Object> value);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QMODELINDEXSTATICPROPERTYDELEGATE_H
