#pragma once

namespace Wexel {

// Registers the script classes of the Qt API: every header's classes first,
// then every header's free functions. Runs once, before the first class is
// made from a meta-object.
void wexelqtwrapper_init();

// The hand-written registration of a header's classes and functions; the
// generated function of the header calls it first.
namespace Hand {
void wexelinit_qnamespace();
void wexelinit_qlist();
} // namespace Hand

} // namespace Wexel
