#pragma once

#include "objectlist.h"

#include <vector>

namespace Wexel {

class Class;
class Signature;

// The data pointers of the arguments of a call of cls's member index, each
// through its own class, for the member's signature. False, with the
// inspector's error set, when an argument has none to give: the call is
// refused before it is made.
bool argumentData(const char *operation, const Class *cls, int index, const ObjectList &args,
                  std::vector<void *> *data, const Signature *signature);

} // namespace Wexel
