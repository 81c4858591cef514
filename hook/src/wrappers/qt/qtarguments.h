#ifndef WEXEL_QTARGUMENTS_H
#define WEXEL_QTARGUMENTS_H

// Argument descriptors of the hand-written Qt classes and delegates: the
// primitives by id, the string class and the Qt text classes by name.

#include "argument.h"

#include <QString>

namespace Wexel {

Argument shortArg(const QString &name = QString());
Argument intArg(const QString &name = QString());
Argument longArg(const QString &name = QString());
Argument int64Arg(const QString &name = QString());
Argument boolArg(const QString &name = QString());
Argument doubleArg(const QString &name = QString());
Argument voidArg();

namespace QtWrapper {

// The script string class "char" with the given attribute flags.
Argument charArg(const QString &name, unsigned flags);
Argument qcharArg(const QString &name, unsigned flags);
Argument qstringArg(const QString &name, unsigned flags);
// The constant-reference form of the generated wrappers.
Argument qstringConstRefArg(const QString &name);
// An argument of the class of that name, looked up now.
Argument classArg(const char *className, const QString &name, unsigned flags);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTARGUMENTS_H
