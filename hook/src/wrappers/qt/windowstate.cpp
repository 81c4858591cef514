#include "windowstate.h"

#include "enum.h"
#include "inspector.h"

#include <vector>

namespace Wexel {
namespace QtWrapper {

const int *WindowState::values()
{
    static const int table[] = {None, Normal, Maximize, Minimize, Fullscreen, -1};
    return table;
}

const char *WindowState::valueAsString(Value value)
{
    switch (value) {
    case None:
        return "None";
    case Normal:
        return "Normal";
    case Maximize:
        return "Maximize";
    case Minimize:
        return "Minimize";
    case Fullscreen:
        return "Fullscreen";
    }
    return nullptr;
}

WindowStateClass::WindowStateClass() : Class("WindowState", Inspector::self()->globalNamespace(), true)
{
    setNumEnums(1);
}

WindowStateClass::~WindowStateClass() = default;

Enum *WindowStateClass::createEnum(int index) const
{
    if (index != superClassOffset(EnumOffset))
        return nullptr;
    // Lives as long as the enum, that is for the process.
    auto *items = new std::vector<Enum::Item>;
    for (const int *value = WindowState::values(); *value != -1; ++value)
        items->push_back(Enum::Item{WindowState::valueAsString(WindowState::Value(*value)), *value});
    items->push_back(Enum::Item{nullptr, 0});
    return new Enum(this, QStringLiteral("WindowStateValue"), items->data(), index);
}

} // namespace QtWrapper
} // namespace Wexel
