#ifndef TAVLO_PACKAGEMANAGERPAGE_H
#define TAVLO_PACKAGEMANAGERPAGE_H

#include <QtCore/QMultiMap>
#include <QtWidgets/QWizardPage>

namespace Tavlo {

class Component;
class PackageManagerCore;
class PackageManagerGui;

// The base of every wizard page: the core it works on, the configured
// pixmaps and title colour, the hooks the wizard calls on every page change,
// its page-list entry, its completeness and the widgets scripts add to it.
class PackageManagerPage : public QWizardPage
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageManagerPage)

public:
    explicit PackageManagerPage(PackageManagerCore *core);

    PackageManagerCore *packageManagerCore() const { return m_core; }
    PackageManagerGui *gui() const;

    virtual QString productName() const;
    virtual QPixmap wizardPixmap(const QString &pixmapType) const;
    virtual bool isInterruptible() const { return false; }
    virtual void insertWidget(QWidget *widget, const QString &siblingName, int offset = 1);
    virtual QWidget *findWidget(const QString &objectName) const;
    virtual void entering() {}
    virtual void leaving() {}

    void setColoredTitle(const QString &title);
    void setColoredSubTitle(const QString &subTitle);

    void setComplete(bool complete);
    bool isComplete() const override { return m_complete; }

    void setPageListTitle(const QString &title) { m_pageListTitle = title; }
    QString pageListTitle() const { return m_pageListTitle; }
    void setShowOnPageList(bool show);
    bool showOnPageList() const { return m_showOnPageList; }

    void setValidatePageComponent(Component *component) { m_validatePageComponent = component; }
    bool validatePage() override;

    bool isSettingsButtonWanted() const { return m_settingsButtonWanted; }
    void setSettingsButtonWanted(bool wanted) { m_settingsButtonWanted = wanted; }

    // Widgets that scripts added, by position; among equal positions the
    // latest insertion comes first.
    const QMultiMap<int, QWidget *> &customWidgets() const { return m_customWidgets; }
    void insertCustomWidget(int position, QWidget *widget) { m_customWidgets.insert(position, widget); }
    void removeCustomWidget(const QWidget *widget);

    int nextId() const override;

Q_SIGNALS:
    void entered();
    void left();
    void showOnPageListChanged();

private:
    QString colored(const QString &text) const;
    bool licensePageSkipped() const;

    bool m_complete = true;
    QString m_titleColor;
    QString m_pageListTitle;
    bool m_showOnPageList = true;
    bool m_settingsButtonWanted = false;
    PackageManagerCore *m_core;
    Component *m_validatePageComponent = nullptr;
    QMultiMap<int, QWidget *> m_customWidgets;

    // nextId() runs several times per visit; the calculation behind the
    // licence page decision is redone only when check states have changed.
    mutable bool m_skipKnown = false;
    mutable bool m_skipLicensePage = false;
    mutable quint64 m_skipCheckStateGeneration = 0;
    mutable qint64 m_skipMarker = 0;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERPAGE_H
