#ifndef TAVLO_ADMINAUTHORIZATION_H
#define TAVLO_ADMINAUTHORIZATION_H

namespace Tavlo {

class AdminAuthorization
{
public:
    // True when the process's real user is the super-user.
    static bool hasAdminRights();
};

} // namespace Tavlo

#endif // TAVLO_ADMINAUTHORIZATION_H
