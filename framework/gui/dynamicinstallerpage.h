#ifndef TAVLO_DYNAMICINSTALLERPAGE_H
#define TAVLO_DYNAMICINSTALLERPAGE_H

#include "packagemanagerpage.h"

#include <QtCore/QPointer>

namespace Tavlo {

class ScriptEngine;

// A wizard page around a widget from a component's form. Its state lives in
// the widget's dynamic properties "complete", "final" and "commit", so that
// scripts steer the page by writing them on the widget.
class DynamicInstallerPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(DynamicInstallerPage)
    Q_PROPERTY(bool final READ isFinal WRITE setFinal)
    Q_PROPERTY(bool commit READ isCommit WRITE setCommit)
    Q_PROPERTY(bool complete READ isComplete WRITE setComplete)

public:
    DynamicInstallerPage(QWidget *widget, PackageManagerCore *core);
    ~DynamicInstallerPage() override;

    QWidget *widget() const { return m_widget; }

    bool isFinal() const;
    void setFinal(bool final);
    bool isCommit() const;
    void setCommit(bool commit);
    bool isComplete() const override;
    void setComplete(bool complete);

    void addPageAndProperties(ScriptEngine *engine);

    // The widget goes back to its component before the page goes away.
    void releaseWidget();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QPointer<QWidget> m_widget;
};

} // namespace Tavlo

#endif // TAVLO_DYNAMICINSTALLERPAGE_H
