#pragma once

class QObject;

namespace Wexel {
namespace QtWrapper {

// STAND-IN until the recorder's own password check comes: whether the
// object is a line edit that does not show what is typed.
bool isPasswordInput(const QObject *object);

} // namespace QtWrapper
} // namespace Wexel
