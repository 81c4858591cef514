#pragma once

namespace Wexel {

// Extra data that an object carries and deletes with itself.
class UserData
{
public:
    virtual ~UserData() = default;
    // A copy for an object that shares the native data (interface views).
    virtual UserData *copy() const { return nullptr; }
};

} // namespace Wexel
