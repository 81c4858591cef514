#include "fhostresolver.h"

#include <netdb.h>

namespace {

class SystemResolver : public FHostResolver
{
public:
    int getAddressInfo(const char *host, const addrinfo *hints, addrinfo **result) override
    {
        return ::getaddrinfo(host, nullptr, hints, result);
    }
    void freeAddressInfo(addrinfo *list) override { ::freeaddrinfo(list); }
};

SystemResolver s_system;
FHostResolver *s_current = nullptr;

} // namespace

FHostResolver::~FHostResolver() = default;

FHostResolver *FHostResolver::current()
{
    return s_current ? s_current : &s_system;
}

void FHostResolver::setCurrent(FHostResolver *resolver)
{
    s_current = resolver;
}
