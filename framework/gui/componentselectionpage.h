#ifndef TAVLO_COMPONENTSELECTIONPAGE_H
#define TAVLO_COMPONENTSELECTIONPAGE_H

#include "packagemanagerpage.h"

#include <QtCore/QSet>

#include <memory>

namespace Tavlo {

class Component;
class ComponentSelectionPagePrivate;

// The component tree to check and search, the repository categories, local
// archives added as repositories and, in an installer, the choice to write
// an offline installer instead. Next needs a selection the core resolved.
class ComponentSelectionPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentSelectionPage)
    Q_DECLARE_PRIVATE(ComponentSelectionPage)
    Q_MOC_INCLUDE("component.h")

public:
    explicit ComponentSelectionPage(PackageManagerCore *core);
    ~ComponentSelectionPage() override;

    bool validatePage() override;
    bool isComplete() const override;
    void entering() override;
    void leaving() override;

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();
    Q_INVOKABLE void selectDefault();
    Q_INVOKABLE void selectComponent(const QString &id);
    Q_INVOKABLE void deselectComponent(const QString &id);
    Q_INVOKABLE bool addVirtualComponentToUninstall(const QString &name);

    void setAllowCreateOfflineInstaller(bool allow);

Q_SIGNALS:
    void componentsSelected(const QSet<Tavlo::Component *> &components);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void setModified(bool modified);

private:
    friend class ComponentSelectionPagePrivate;
    std::unique_ptr<ComponentSelectionPagePrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTSELECTIONPAGE_H
