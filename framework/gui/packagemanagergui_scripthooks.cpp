// The control script and the core's requests that change the wizard's
// content.
#include "packagemanagergui.h"

#include "component.h"
#include "dynamicinstallerpage.h"
#include "errors.h"
#include "globals.h"
#include "labelwithpixmap.h"
#include "packagemanagergui_p.h"
#include "packagemanagerpage.h"
#include "scriptengine.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

void PackageManagerGui::loadControlScript(const QString &scriptPath)
{
    // A script that cannot be loaded throws to the caller; the old context stays.
    d->m_controlScriptContext = m_core->controlScriptEngine()->loadInContext(
        QLatin1String("Controller"), scriptPath, QString());
    qCDebug(lcInstallerInstallLog).noquote() << "Loaded control script" << scriptPath;
}

void PackageManagerGui::executeControlScript(int pageId)
{
    if (const auto *shown = qobject_cast<const PackageManagerPage *>(page(pageId)))
        callControlScriptMethod(shown->objectName() + QLatin1String("Callback"));
}

bool PackageManagerGui::isInControlScript() const
{
    return d->m_controlScriptDepth > 0;
}

void PackageManagerGui::callControlScriptMethod(const QString &methodName)
{
    if (d->m_controlScriptContext.isUndefined())
        return;
    ++d->m_controlScriptDepth;
    const auto done = qScopeGuard([this] { --d->m_controlScriptDepth; });
    try {
        // A callback that returns nothing is no missing callback.
        const bool present = d->m_controlScriptContext.property(methodName).isCallable();
        const QJSValue result = m_core->controlScriptEngine()->callScriptMethod(
            d->m_controlScriptContext, methodName);
        if (result.isUndefined() && !present) {
            qCDebug(lcDeveloperBuild).noquote() << "Control script callback" << methodName
                                                << "does not exist.";
        }
    } catch (const Error &error) {
        qCCritical(lcInstallerInstallLog).noquote() << error.message();
    }
}

namespace {

void publish(PackageManagerCore *core, QObject *object)
{
    core->controlScriptEngine()->addToGlobalObject(object);
    core->componentScriptEngine()->addToGlobalObject(object);
}

void withdraw(PackageManagerCore *core, QObject *object)
{
    core->controlScriptEngine()->removeFromGlobalObject(object);
    core->componentScriptEngine()->removeFromGlobalObject(object);
}

QString warningLabelName(const QString &id)
{
    return QLatin1String("LabelWithPixmap_") + id;
}

// Custom widgets follow the page's own content in the map's order: when a
// second one arrives, all of them are taken out and appended again.
void addCustomWidget(PackageManagerPage *page, QWidget *widget, int position)
{
    page->insertCustomWidget(position, widget);
    QLayout *layout = page->layout();
    if (!layout)
        layout = new QVBoxLayout(page);
    const QList<QWidget *> widgets = page->customWidgets().values();
    if (widgets.size() <= 1) {
        layout->addWidget(widget);
        return;
    }
    for (QWidget *custom : widgets)
        layout->removeWidget(custom);
    for (QWidget *custom : widgets)
        layout->addWidget(custom);
}

// Out of every registered page and off the scripts' global objects.
void detachCustomWidget(PackageManagerGui *wizard, QWidget *widget)
{
    const QList<int> ids = wizard->pageIds();
    for (const int id : ids) {
        if (auto *registered = qobject_cast<PackageManagerPage *>(wizard->page(id)))
            registered->removeCustomWidget(widget);
    }
    widget->setParent(nullptr);
    withdraw(wizard->packageManagerCore(), widget);
}

} // namespace

void PackageManagerGui::Private::releaseComponentWidgets()
{
    QList<QWizardPage *> pages = m_defaultPages.values();
    const QList<int> ids = q->pageIds();
    for (const int id : ids)
        pages.append(q->page(id));
    for (QWizardPage *each : std::as_const(pages)) {
        auto *registered = qobject_cast<PackageManagerPage *>(each);
        if (!registered)
            continue;
        const QList<QWidget *> widgets = registered->customWidgets().values();
        for (QWidget *widget : widgets) {
            // Warning labels are the wizard's own.
            if (!qobject_cast<LabelWithPixmap *>(widget) && widget->parent() == registered)
                widget->setParent(nullptr);
        }
    }
}

void PackageManagerGui::wizardPageInsertionRequested(QWidget *widget,
                                                     PackageManagerCore::WizardPage page)
{
    if (!widget)
        return;
    wizardPageRemovalRequested(widget);

    int id = int(page) - 1;
    while (this->page(id))
        --id;
    setPage(id, new DynamicInstallerPage(widget, m_core));
    updatePageListWidget();
}

void PackageManagerGui::wizardPageRemovalRequested(QWidget *widget)
{
    QList<DynamicInstallerPage *> removed;
    const QList<int> ids = pageIds();
    for (const int id : ids) {
        auto *dynamic = qobject_cast<DynamicInstallerPage *>(page(id));
        if (!dynamic || dynamic->widget() != widget)
            continue;
        removePage(id);
        d->m_defaultPages.remove(id);
        removed.append(dynamic);
    }
    // A hidden custom page of the widget goes as well: it would keep the
    // widget and come back when shown.
    for (auto it = d->m_defaultPages.begin(); it != d->m_defaultPages.end();) {
        auto *dynamic = qobject_cast<DynamicInstallerPage *>(it.value());
        if (dynamic && dynamic->widget() == widget && !page(it.key())) {
            removed.append(dynamic);
            it = d->m_defaultPages.erase(it);
        } else {
            ++it;
        }
    }
    for (DynamicInstallerPage *dynamic : std::as_const(removed)) {
        withdraw(m_core, dynamic);
        // The widget belongs to its component and outlives the page.
        dynamic->releaseWidget();
        dynamic->deleteLater();
    }
    updatePageListWidget();
}

void PackageManagerGui::wizardWidgetInsertionRequested(QWidget *widget,
                                                       PackageManagerCore::WizardPage page,
                                                       int position)
{
    auto *target = qobject_cast<PackageManagerPage *>(this->page(page));
    if (!target || !widget)
        return;
    addCustomWidget(target, widget, position);
    publish(m_core, target);
}

void PackageManagerGui::wizardWidgetRemovalRequested(QWidget *widget)
{
    // Hidden, not destroyed: its component owns it.
    if (widget)
        detachCustomWidget(this, widget);
}

void PackageManagerGui::wizardPageWarningInsertionRequested(const QString &message,
                                                            PackageManagerCore::WizardPage page,
                                                            const QString &id, int position)
{
    const QString name = warningLabelName(id);
    if (findChild<LabelWithPixmap *>(name)) {
        qCDebug(lcInstallerInstallLog).noquote() << "Warning label with id" << id
                                                 << "already added";
        return;
    }
    auto *target = qobject_cast<PackageManagerPage *>(this->page(page));
    if (!target)
        return;
    auto *label = new LabelWithPixmap(message, QLatin1String(":/warning.png"));
    label->setObjectName(name);
    addCustomWidget(target, label, position);
    publish(m_core, label);
}

void PackageManagerGui::wizardPageWarningRemovalRequested(const QString &id)
{
    auto *label = findChild<LabelWithPixmap *>(warningLabelName(id));
    if (!label)
        return;
    detachCustomWidget(this, label);
    label->deleteLater();
}

// A hidden page stays alive in the hash, so showing it again puts back the
// same object under its id.
void PackageManagerGui::wizardPageVisibilityChangeRequested(bool visible, int page)
{
    if (visible && !this->page(page)) {
        if (QWizardPage *hidden = d->m_defaultPages.value(page))
            setPage(page, hidden);
    } else if (!visible && this->page(page)) {
        d->m_defaultPages[page] = this->page(page);
        removePage(page);
    }
    updatePageListWidget();
}

void PackageManagerGui::setValidatorForCustomPageRequested(Component *component,
                                                           const QString &name,
                                                           const QString &callbackName)
{
    if (!component)
        return;
    component->setValidatorCallbackName(callbackName);
    const QString pageName = QLatin1String("Dynamic") + name;
    const QList<int> ids = pageIds();
    for (const int id : ids) {
        auto *registered = qobject_cast<PackageManagerPage *>(page(id));
        if (registered && registered->objectName() == pageName) {
            registered->setValidatePageComponent(component);
            return;
        }
    }
}

void PackageManagerGui::setAutomatedPageSwitchEnabled(bool request)
{
    d->m_autoSwitchPage = request;
}

} // namespace Tavlo
