#pragma once

#include "guiobject.h"
#include "istring.h"

#include <vector>

namespace Wexel {

// What an extension's lookup may ask of a multi-property query.
class ObjectQuery
{
public:
    virtual ~ObjectQuery() = default;
    virtual bool hasProperty(const IString &key) const = 0;
    virtual IString getProperty(const IString &key) const = 0;
    virtual int matchingMode(const IString &key) const = 0;
    virtual bool matches(GUIObjectPtr candidate) = 0;
    virtual IString asString() const = 0;
};

class ObjectQuery2 : public ObjectQuery
{
public:
    virtual std::vector<IString> unmatchedProperties() const = 0;
};

} // namespace Wexel
