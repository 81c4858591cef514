#ifndef WEXEL_FHOSTRESOLVER_H
#define WEXEL_FHOSTRESOLVER_H

struct addrinfo;

// Name resolution behind FHostAddress::lookupHost, with getaddrinfo's
// contract. The system's resolver is the default; tests install their own so
// that no name ever goes to a name server.
class FHostResolver
{
public:
    virtual ~FHostResolver();

    // 0 and a list that freeAddressInfo releases, or an EAI_ code.
    virtual int getAddressInfo(const char *host, const addrinfo *hints, addrinfo **result) = 0;
    virtual void freeAddressInfo(addrinfo *list) = 0;

    // The resolver in use; never null.
    static FHostResolver *current();
    // Null restores the system's resolver. Not owned.
    static void setCurrent(FHostResolver *resolver);
};

#endif // WEXEL_FHOSTRESOLVER_H
