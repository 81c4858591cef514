#ifndef TAVLO_REMOTEFILEREPLACER_H
#define TAVLO_REMOTEFILEREPLACER_H

#include "committedfile.h"

namespace Tavlo {

// Puts committed files in place through the elevated-rights server while
// the client is active, as their temporaries were written there.
class RemoteFileReplacer : public CommittedFile::Route
{
public:
    bool isActive() const override;
    bool replace(const QString &from, const QString &to, QString *error) override;
};

} // namespace Tavlo

#endif // TAVLO_REMOTEFILEREPLACER_H
