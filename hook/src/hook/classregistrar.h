#ifndef WEXEL_CLASSREGISTRAR_H
#define WEXEL_CLASSREGISTRAR_H

namespace Wexel {

// Held while a batch of script classes is made: when the outermost scope
// closes, the classes the runner (and a spy) have not seen go out in one
// "registerClasses" each.
class ClassRegistrar
{
public:
    ClassRegistrar();
    ~ClassRegistrar();
    ClassRegistrar(const ClassRegistrar &) = delete;
    ClassRegistrar &operator=(const ClassRegistrar &) = delete;

    enum Peer { Runner = 0, Spy = 1 };

    // Open scopes; a push also holds one, so classes made while it
    // serialises wait for it.
    static int depth;
    // By peer: the first class index it has not received.
    static int firstId[2];
};

} // namespace Wexel

#endif // WEXEL_CLASSREGISTRAR_H
