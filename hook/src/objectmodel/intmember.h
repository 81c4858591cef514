#pragma once

#include "argument.h"
#include "inspector.h"
#include "property.h"

namespace Wexel {

// Plain int members of the small value classes of "UiTypes".
inline Argument intArgument(const char *name)
{
    return Argument(QString::fromLatin1(name), Inspector::self()->type(Inspector::Int), ObjectAttribute::Value(),
                    nullptr);
}

inline Property *createIntProperty(const Class *cls, const char *name, int index)
{
    return new Property(cls, Argument(Inspector::self()->type(Inspector::Int), ObjectAttribute::Value()),
                        QString::fromLatin1(name), Property::Readable | Property::Writable, index);
}

} // namespace Wexel
