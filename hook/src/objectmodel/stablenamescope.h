#pragma once

#include <QtCore/QtGlobal>

namespace Wexel {

// Marks work that serves no events and changes no object, such as a
// snapshot walk: names worked out inside it stay valid until it ends or is
// renewed, so the toolkit's name model may reuse them. Objects may still
// be destroyed meanwhile; the name model drops what it kept of them.
class StableNamesScope
{
public:
    // Only the outermost of nested scopes opens a generation.
    StableNamesScope();
    ~StableNamesScope();
    StableNamesScope(const StableNamesScope &) = delete;
    StableNamesScope &operator=(const StableNamesScope &) = delete;

    // Events were served (a screenshot waits for them): starts a new
    // generation when a scope is open.
    static void renew();
    // Zero while no scope is open; otherwise unique to this stretch.
    static quint64 generation();

private:
    bool m_owner = false;
};

} // namespace Wexel
