#include "inputenumclasses.h"

#include "enum.h"
#include "inputconstants.h"
#include "inspector.h"

#include <vector>

namespace Wexel {

namespace {
// The enum of the class's own first slot, from a table ended by a null
// name; the items live as long as the enum, that is for the process.
Enum *constantsEnum(const Class *owner, int index, const char *name, const NamedConstant *constants)
{
    if (index != owner->superClassOffset(Class::EnumOffset))
        return nullptr;
    auto *items = new std::vector<Enum::Item>;
    for (const NamedConstant *c = constants; c->name; ++c)
        items->push_back(Enum::Item{c->name, c->value});
    items->push_back(Enum::Item{nullptr, 0});
    return new Enum(owner, QString::fromLatin1(name), items->data(), index);
}
} // namespace

MouseButtonClass::MouseButtonClass() : Class("MouseButton", Inspector::self()->globalNamespace(), true)
{
    setNumEnums(1);
}

MouseButtonClass::~MouseButtonClass() = default;

Enum *MouseButtonClass::createEnum(int index) const
{
    return constantsEnum(this, index, "ButtonValue", MouseButton::constants());
}

KeyboardModifierClass::KeyboardModifierClass() : Class("KeyboardModifier", Inspector::self()->globalNamespace(), true)
{
    setNumEnums(1);
}

KeyboardModifierClass::~KeyboardModifierClass() = default;

Enum *KeyboardModifierClass::createEnum(int index) const
{
    return constantsEnum(this, index, "Key", Modifier::constants());
}

} // namespace Wexel
