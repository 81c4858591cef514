#ifndef WEXEL_QTWRAPPER_WINDOWPROPERTYVALUEDELEGATE_H
#define WEXEL_QTWRAPPER_WINDOWPROPERTYVALUEDELEGATE_H

#include "propertyvaluedelegate.h"

class QWindow;
class QWindowContainer;

namespace Wexel {
namespace QtWrapper {

// A window's "container": the qualified name of the widget that embeds it.
class WindowPropertyValueDelegate : public PropertyValueDelegate
{
public:
    WindowPropertyValueDelegate();
    void getTypeNames(const NameGenerator *generator, SharedPtr<Object> object,
                      QList<QString> &names) const override;
    bool getPropertyValue(const NameGenerator *generator, const QString &name, SharedPtr<Object> object,
                          bool isObjectProperty, QString &value) const override;
    QList<QString> extraObjectProperties(SharedPtr<Object> object) const override;
};

// The container widget that embeds the window; null for a top-level or
// unembedded window.
QWindowContainer *findWindowContainer(QWindow *window);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWPROPERTYVALUEDELEGATE_H
