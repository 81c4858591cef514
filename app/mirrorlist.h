#ifndef TAVLO_MIRRORLIST_H
#define TAVLO_MIRRORLIST_H

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace Tavlo {
class Settings;
}

// The installer's list of repository mirrors (mirrors.json: headings of
// titled groups of {"Organization", "Address"} records) and the move of the
// default repositories to one of them. Both read what the vendor shipped or
// the user typed, so neither trusts it.
class MirrorList
{
public:
    // The list in the file; empty when there is none, it is too large or it
    // is not a JSON object.
    static QJsonObject read(const QString &path);

    // Points the default repositories at a mirror: its scheme, host and
    // port replace theirs, and its path goes in front of theirs. False, with
    // the reason, for an address that is not an absolute URL.
    static bool use(Tavlo::Settings &settings, const QString &address, QString *error = nullptr);
};

#endif // TAVLO_MIRRORLIST_H
