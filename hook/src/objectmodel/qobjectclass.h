#pragma once

namespace Wexel {

class Class;

// A class at or below QObject: its objects hold a QObject's address.
bool isQObjectClass(const Class *cls);

} // namespace Wexel
