#ifndef WEXEL_ATTACHENVIRONMENT_H
#define WEXEL_ATTACHENVIRONMENT_H

#include <QtCore/QString>

#include <map>
#include <string>

namespace Wexel {

using AttachEnvironment = std::map<std::string, std::string>;

// Starts every warning of the attach dialogue.
inline constexpr char LogPrefix[] = "AttachWatcher";

// Lines of KEY=VALUE separated by line feeds, the terminator already
// removed. A line without "=" makes the whole environment empty; a line with
// an empty key is skipped; a later key replaces an earlier one.
AttachEnvironment parseAttachEnvironment(const std::string &text);
// The runner must say where to connect back to.
bool verifyAttachEnvironment(const AttachEnvironment &environment);
// Sets every pair in the process environment, in key order; the
// WEXEL_WRAPPER_ keys name wrapper libraries to look up first.
void applyAttachEnvironment(const AttachEnvironment &environment);
// key is WEXEL_WRAPPER_ and a name, value a library's short name or path.
void findApplicationWrapper(const QString &key, const QString &value);

} // namespace Wexel

#endif // WEXEL_ATTACHENVIRONMENT_H
