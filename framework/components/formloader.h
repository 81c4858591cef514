#ifndef TAVLO_FORMLOADER_H
#define TAVLO_FORMLOADER_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QUiLoader;
QT_END_NAMESPACE

namespace Tavlo {

// The process-wide loader of the components' forms. Graphical start-ups
// register the application's own loader, which knows widget classes of the
// front end; without one the components use the standard loader.
class FormLoader
{
public:
    FormLoader() = delete;

    // Not owned; null goes back to the standard loader.
    static void setLoader(QUiLoader *loader);
    static QUiLoader *loader();
};

} // namespace Tavlo

#endif // TAVLO_FORMLOADER_H
