#include "qtnamegenerator.h"

#include "menuitem.h"
#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "matchtext.h"
#include "objecthierarchydelegate.h"
#include "objectnamecache.h"
#include "property.h"
#include "propertypath.h"
#include "propertyvaluedelegate.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectfilter.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "wrapperconfig.h"

#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBox>

#include <algorithm>

namespace Wexel {
namespace QtWrapper {

namespace {

// Labels whose real names are being made, innermost first.
QList<QLabel *> &labelGuard()
{
    static QList<QLabel *> guard;
    return guard;
}

const Class *qobjectClass()
{
    return Inspector::self()->type(QStringLiteral("QObject"));
}

bool inheritsAny(const QObject *object, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [object](const char *name) { return object->inherits(name); });
}

bool listsExactClass(const WrapperConfig::StringList &names, const char *className)
{
    return std::any_of(names.cbegin(), names.cend(), [className](const std::string &n) { return n == className; });
}

const WrapperConfig *config()
{
    const Application *application = Application::self();
    return application ? application->wrapperConfig() : nullptr;
}

} // namespace

QtNameGenerator::QtNameGenerator(Wrapper *wrapper) : NameGenerator(wrapper), m_wrapper(wrapper)
{
}

QtNameGenerator::~QtNameGenerator() = default;

QString QtNameGenerator::getPropertyValue(const QString &name, SharedPtr<Object> object, bool isObjectProperty) const
{
    if (!object || !object->type())
        return QString();
    const PropertyValueDelegate *asked = nullptr;
    for (const Class *cls = object->type(); cls; cls = cls->super()) {
        const PropertyValueDelegate *delegate = propertyValueDelegate(cls);
        if (!delegate || delegate == asked)
            continue;
        asked = delegate;
        QString value;
        if (delegate->getPropertyValue(this, name, object, isObjectProperty, value))
            return value;
    }
    const Class *qobject = qobjectClass();
    if (!qobject || !object->isA(qobject)) {
        if (name == QLatin1String("type"))
            return object->className();
        if (name == QLatin1String("container") && isObjectProperty) {
            if (auto *hierarchy = getDelegate<ObjectHierarchyDelegate>(object->type())) {
                SharedPtr<Object> parent = hierarchy->parent(object);
                return parent ? parent->qualifiedName() : QString();
            }
        }
        return fallbackValue(name, object, false);
    }
    QObject *native = retrieveQObject(object);
    if (!native)
        return QString();
    return qobjectPropertyValue(name, object, native, isObjectProperty);
}

QString QtNameGenerator::qobjectPropertyValue(const QString &name, SharedPtr<Object> object, QObject *native,
                                              bool isObjectProperty) const
{
    QWidget *widget = native->isWidgetType() ? static_cast<QWidget *>(native) : nullptr;
    if (name == QLatin1String("hasUniqueProperty"))
        return hasUniqueProperty(object, native);
    if (name == QLatin1String("type"))
        return QString::fromLatin1(native->metaObject()->className());
    if (name == QLatin1String("name")) {
        const QString value = normalizedObjectName(native);
        return value.isEmpty() ? QString() : value;
    }
    if (name == QLatin1String("unnamed") && normalizedObjectName(native).isEmpty())
        return QStringLiteral("1");
    if (name == QLatin1String("visible") && widget)
        return widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0");
    if (name == QLatin1String("buddy") && isObjectProperty && widget) {
        if (QLabel *label = findLabelBuddy(widget))
            return nonRecursiveLabelName(label);
    }
    if (name == QLatin1String("title") && widget) {
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            return removeMnemonic(box->title());
        if (auto *menu = qobject_cast<QMenu *>(widget))
            return removeMnemonic(menu->title());
    }
    if (name == QLatin1String("window") && isObjectProperty && widget) {
        if (QWidget *window = windowForWidget(widget))
            return getAndCacheRealName(wrapQObject(window));
    }
    if (name == QLatin1String("container") && isObjectProperty) {
        if (auto *action = qobject_cast<QAction *>(native)) {
            if (QObject *parent = parentForAction(action, false))
                return getAndCacheRealName(wrapQObject(parent));
        } else if (widget) {
            const QString container = widgetContainerValue(widget, object);
            if (!container.isNull())
                return container;
        }
    }
    if (name == QLatin1String("parentWidget") && isObjectProperty && qobject_cast<QComboBox *>(native->parent()))
        return getAndCacheRealName(wrapQObject(native->parent()));
    if (isObjectProperty && widget
        && (name == QLatin1String("leftWidget") || name == QLatin1String("aboveWidget"))) {
        const QString value = neighbourValue(widget, name == QLatin1String("leftWidget"));
        if (!value.isNull())
            return value;
    }
    if (name == QLatin1String("text") && widget) {
        const QString text = removeMnemonic(widgetText(widget));
        if (!text.isEmpty())
            return text;
    }
    const bool row = name == QLatin1String("row") || name == QLatin1String("rowIndex");
    const bool column = name == QLatin1String("column") || name == QLatin1String("columnIndex");
    if (widget && (row || column) && widget->parent() && widget->parent()->parent()) {
        int r = -1;
        int c = -1;
        auto *view = qobject_cast<QAbstractItemView *>(widget->parent()->parent());
        if (view && positionInItemView(widget, view, &r, &c))
            return QString::number(row ? r : c);
    }
    return fallbackValue(name, object, isObjectProperty);
}

QString QtNameGenerator::fallbackValue(const QString &name, SharedPtr<Object> object, bool isObjectProperty) const
{
    if (isObjectProperty) {
        const Property *property = object->type()->property(name);
        if (!property)
            return QString();
        SharedPtr<Object> value = property->get(object);
        if (!value || value->isNull() || !getDelegate<ObjectHierarchyDelegate>(value->type()))
            return QString();
        return getAndCacheRealName(value);
    }
    // A property the class lacks is no value, not an empty one.
    SharedPtr<Object> value = getWexelProperty(object, name);
    if (!value || value->isNull())
        return QString();
    return value->toString();
}

QString QtNameGenerator::neighbourValue(QWidget *widget, bool left) const
{
    QWidget *leftWidget = nullptr;
    QWidget *aboveWidget = nullptr;
    leftAndAboveNeighbor(widget, &leftWidget, &aboveWidget);
    QWidget *neighbour = left ? leftWidget : aboveWidget;
    if (!neighbour)
        return QString();
    SharedPtr<Object> wrapped = wrapQObject(neighbour);
    if (getPropertyValue(QStringLiteral("hasUniqueProperty"), wrapped, false) != QLatin1String("true"))
        return QString();
    return getAndCacheRealName(wrapped);
}

QString QtNameGenerator::widgetContainerValue(QWidget *widget, SharedPtr<Object> object) const
{
    QGraphicsProxyWidget *proxy = nullptr;
    QGraphicsView *view = nullptr;
    if (const auto *embedded = dynamic_cast<EmbeddedWidgetData *>(object->userData())) {
        proxy = embedded->proxy;
        view = embedded->view;
    } else {
        for (QWidget *w = widget; w && !proxy; w = w->parentWidget())
            proxy = w->graphicsProxyWidget();
        const QList<QGraphicsView *> views =
            proxy && proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView *>();
        view = views.isEmpty() ? nullptr : views.first();
    }
    if (!proxy || !view) {
        QObject *container = containerForWidget(widget, 2008);
        return container ? getAndCacheRealName(wrapQObject(container)) : QString();
    }
    // Inside a scene the container is the proxy's item, or the view the
    // proxy is shown in.
    QGraphicsItem *item = proxy->parentItem();
    if (proxy->widget() == widget)
        return getAndCacheRealName(item ? wrapGraphicsItem(item, view) : wrapQObject(view));
    QWidget *container = qobject_cast<QWidget *>(containerForWidget(widget, 2009));
    if (!container && item)
        return getAndCacheRealName(wrapGraphicsItem(item, view));
    if (!container)
        container = proxy->widget();
    return getAndCacheRealName(wrapEmbeddedWidget(proxy, view, container));
}

QString QtNameGenerator::hasUniqueProperty(SharedPtr<Object> object, QObject *native) const
{
    setupPropertyMap();
    const QString yes = QStringLiteral("true");
    if (native->isWidgetType()) {
        for (auto it = m_uniqueProperties.cbegin(); it != m_uniqueProperties.cend(); ++it) {
            if (!native->inherits(it.key().toUtf8().constData()))
                continue;
            for (const WidgetProperty &property : it.value()) {
                if (property.type == WidgetProperty::Plain && !getPropertyValue(property.name, object, false).isNull())
                    return yes;
            }
        }
    }
    if (!getPropertyValue(QStringLiteral("buddy"), object, true).isNull())
        return yes;
    if (!getPropertyValue(QStringLiteral("name"), object, false).isNull())
        return yes;
    QObject *parent = native->parent();
    if (native->isWidgetType() && parent && parent->parent() && qobject_cast<QAbstractItemView *>(parent->parent()))
        return yes;
    return QStringLiteral("false");
}

void QtNameGenerator::setupPropertyMap() const
{
    if (m_propertyMapBuilt)
        return;
    const Inspector *inspector = Inspector::self();
    for (const QString &cls : inspector->uniquePropertyClasses()) {
        const QString property = inspector->uniqueProperty(cls);
        if (!property.isEmpty())
            m_uniqueProperties.insert(cls, { WidgetProperty{ WidgetProperty::Plain, property } });
    }
    m_propertyMapBuilt = true;
}

QList<QString> QtNameGenerator::getTypeNames(SharedPtr<Object> object) const
{
    QList<QString> names = NameGenerator::getTypeNames(object);
    if (object && object->type()) {
        if (const PropertyValueDelegate *delegate = propertyValueDelegate(object->type()))
            delegate->getTypeNames(this, object, names);
    }
    return names;
}

QList<QString> QtNameGenerator::extraObjectProperties(SharedPtr<Object> object) const
{
    if (!object || !object->type())
        return QList<QString>();
    const PropertyValueDelegate *delegate = propertyValueDelegate(object->type());
    return delegate ? delegate->extraObjectProperties(object) : QList<QString>();
}

QString QtNameGenerator::getAndCacheRealName(SharedPtr<Object> object) const
{
    if (!object || object->isNull())
        return QString();
    QString result = realName(object, true);
    Wrapper *wrapper = m_wrapper ? m_wrapper : Application::self();
    if (wrapper) {
        const QString existing = wrapper->getExistingRealName(object, result);
        if (!existing.isEmpty())
            result = existing;
    }
    if (ObjectNameCache *cache = ObjectNameCacheHolder::cache()) {
        if (!result.isEmpty())
            cache->addEntry(ObjectName(result), object);
    }
    return result;
}

QObject *QtNameGenerator::containerForWidget(QWidget *widget, int mode) const
{
    if (!widget || widget->isWindow() || FWidget::isPopup(widget) || !widget->parentWidget())
        return nullptr;
    const WrapperConfig *settings = config();
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        QString name;
        QString label;
        QObject *grandparent = p->parent() ? p->parent()->parent() : nullptr;
        QObject *greatGrandparent = grandparent ? grandparent->parent() : nullptr;
        if (auto *box = qobject_cast<QGroupBox *>(p)) {
            name = box->objectName();
            label = box->title();
        } else if (auto *tabs = qobject_cast<QTabWidget *>(grandparent)) {
            name = tabs->objectName();
            label = tabs->tabText(tabs->indexOf(p));
        } else if (auto *toolBox = qobject_cast<QToolBox *>(greatGrandparent)) {
            name = toolBox->objectName();
            label = toolBox->itemText(toolBox->indexOf(p));
        } else if (p->inherits("QAbstractItemView")) {
            label = QStringLiteral("allow");
        } else if (inheritsAny(p, { "QDockWindow", "Q3DockWindow", "QDockWidget", "QWorkspaceChild" })) {
            name = p->objectName();
            label = p->windowTitle();
        } else if (p->inherits("QFrame")
                   || (inheritsAny(p, { "QWidgetStack", "QStackedWidget" })
                       && (!p->parent() || !p->parent()->inherits("QTabWidget")))) {
            name = normalizedObjectName(p);
        } else if (settings && listsExactClass(settings->containerTypeNames(), p->metaObject()->className())) {
            return p;
        } else if (settings && inheritsAnyOf(p, settings->containerTypes())) {
            return p;
        }
        label = removeMnemonic(label);
        if (name.isEmpty() && label.isEmpty())
            continue;
        if (mode > 2008)
            return p;
        // Only a container its own name finds again names the widget.
        const Application *application = Application::self();
        const QString realName = NameGenerator::realName(wrapQObject(p), true);
        SharedPtr<Object> found = application && !realName.isEmpty() ? application->findObject(realName)
                                                                     : SharedPtr<Object>();
        if (found && retrieveQObject(found) == p)
            return p;
    }
    return nullptr;
}

QLabel *QtNameGenerator::findLabelBuddy(QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QList<QLabel *> labels = widget->window()->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy() == widget)
            return label;
    }
    return nullptr;
}

QString QtNameGenerator::nonRecursiveLabelName(QLabel *label) const
{
    QList<QLabel *> &guard = labelGuard();
    if (guard.contains(label))
        return QString();
    guard.prepend(label);
    const QString name = getAndCacheRealName(wrapQObject(label));
    guard.removeFirst();
    return name;
}

void QtNameGenerator::parseDescriptorData(const QByteArray &data)
{
    parseMarkup(data);
    m_descriptorDataParsed = true;
}

QString normalizedObjectName(QObject *object)
{
    if (!object)
        return QString();
    const QString name = object->objectName();
    return name == QLatin1String("unnamed") ? QString() : name;
}

bool positionInItemView(QWidget *widget, QAbstractItemView *view, int *row, int *column)
{
    if (!widget || !view)
        return false;
    const QModelIndex index = view->indexAt(widget->pos());
    if (index.isValid() && view->indexWidget(index) == widget) {
        if (!view->model() || !view->model()->data(index, Qt::DisplayRole).isValid())
            return false;
        if (row)
            *row = index.row();
        if (column)
            *column = index.column();
        return true;
    }
    if (auto *table = qobject_cast<QTableWidget *>(view)) {
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (table->cellWidget(r, c) == widget) {
                    if (row)
                        *row = r;
                    if (column)
                        *column = c;
                    return true;
                }
            }
        }
    }
    return false;
}

QWidget *windowForWidget(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *candidate = nullptr;
    if (qobject_cast<QMenu *>(widget))
        candidate = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    else
        candidate = widget->window();
    return candidate == widget ? nullptr : candidate;
}

} // namespace QtWrapper

bool FWidget::isPopup(QWidget *widget)
{
    return widget && widget->windowType() == Qt::Popup;
}

} // namespace Wexel
