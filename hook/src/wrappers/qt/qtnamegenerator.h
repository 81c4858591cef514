#ifndef WEXEL_QTWRAPPER_QTNAMEGENERATOR_H
#define WEXEL_QTWRAPPER_QTNAMEGENERATOR_H

#include "namegenerator.h"

#include <QtCore/QMap>

class QAbstractItemView;
class QLabel;
class QObject;
class QWidget;

namespace Wexel {
namespace QtWrapper {

struct WidgetProperty
{
    enum Type { Plain = 0 };
    Type type = Plain;
    QString name;
};

// The values of real-name properties of Qt objects: texts from the widgets
// themselves, and for properties naming another object (window, container,
// buddy label, neighbours) that object's real name.
class QtNameGenerator : public NameGenerator
{
public:
    explicit QtNameGenerator(Wrapper *wrapper = nullptr);
    ~QtNameGenerator() override;

    QString getPropertyValue(const QString &name, SharedPtr<Object> object, bool isObjectProperty) const override;
    QList<QString> extraObjectProperties(SharedPtr<Object> object) const override;
    QList<QString> getTypeNames(SharedPtr<Object> object) const override;

    // The real name of an object a property refers to, the object map's
    // text of it preferred.
    QString getAndCacheRealName(SharedPtr<Object> object) const;
    // The ancestor serving as container: mode 2008 in a window, checked by
    // finding it again; 2009 inside a graphics scene, unchecked.
    QObject *containerForWidget(QWidget *widget, int mode) const;
    static QLabel *findLabelBuddy(QWidget *widget);
    // Null while the label's own name is being made.
    QString nonRecursiveLabelName(QLabel *label) const;
    void setupPropertyMap() const;

    void parseDescriptorData(const QByteArray &data);
    bool objectDescriptorDataParsed() const { return m_descriptorDataParsed; }

private:
    QString qobjectPropertyValue(const QString &name, SharedPtr<Object> object, QObject *qobject,
                                 bool isObjectProperty) const;
    QString fallbackValue(const QString &name, SharedPtr<Object> object, bool isObjectProperty) const;
    QString hasUniqueProperty(SharedPtr<Object> object, QObject *qobject) const;
    QString neighbourValue(QWidget *widget, bool left) const;
    // The "container" of a widget; null when it has none.
    QString widgetContainerValue(QWidget *widget, SharedPtr<Object> object) const;

    Wrapper *m_wrapper;
    mutable QMap<QString, QList<WidgetProperty>> m_uniqueProperties;
    mutable bool m_propertyMapBuilt = false;
    bool m_descriptorDataParsed = false;
};

// The object name; "unnamed" counts as none.
QString normalizedObjectName(QObject *object);
// The cell that holds the widget as index or cell widget.
bool positionInItemView(QWidget *widget, QAbstractItemView *view, int *row, int *column);
// The window of a widget for "window": none for windows and parentless menus.
QWidget *windowForWidget(QWidget *widget);

} // namespace QtWrapper

namespace FWidget {
bool isPopup(QWidget *widget);
}

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTNAMEGENERATOR_H
