#ifndef TAVLOTOOLS_GENERATORSTRINGS_P_H
#define TAVLOTOOLS_GENERATORSTRINGS_P_H

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

namespace TavloTools {

// The generation steps are free functions; their messages share one context.
inline QString tr(const char *text)
{
    return QCoreApplication::translate("TavloTools", text);
}

} // namespace TavloTools

#endif // TAVLOTOOLS_GENERATORSTRINGS_P_H
