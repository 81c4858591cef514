#ifndef TAVLO_GLOBALS_H
#define TAVLO_GLOBALS_H

#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

namespace Tavlo {

const QLoggingCategory &lcServer();
const QLoggingCategory &lcInstallerInstallLog();
const QLoggingCategory &lcProgressIndicator();
const QLoggingCategory &lcDeveloperBuild();

// The category names offered to the user for --logging-rules.
QStringList loggingCategories();

} // namespace Tavlo

#endif // TAVLO_GLOBALS_H
