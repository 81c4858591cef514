#ifndef TAVLO_FORMLOADER_H
#define TAVLO_FORMLOADER_H

#include <QtCore/qglobal.h>

#include <functional>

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
    // The loader is made when a form is first loaded: most runs load none,
    // and making one loads the designer's plugins.
    static void setLoaderFactory(const std::function<QUiLoader *()> &factory);
    static QUiLoader *loader();
};

} // namespace Tavlo

#endif // TAVLO_FORMLOADER_H
