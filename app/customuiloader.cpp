/*
 * createWidget() is the hook through which QUiLoader builds the widgets of a form, so one class
 * name is caught here and the others pass to the base.
 */
#include "customuiloader.h"

#include "defaultinstall.h"
#include "wizardusageevents.h"

CustomUiLoader::CustomUiLoader(WizardUsageEvents *events, QObject *parent)
    : QUiLoader(parent)
    , m_events(events)
{
}

QWidget *CustomUiLoader::createWidget(const QString &className, QWidget *parent,
                                      const QString &name)
{
    setTranslationEnabled(true);
    setLanguageChangeEnabled(true);
    if (className == QLatin1String("DefaultInstall")) {
        auto *widget = new DefaultInstall(parent);
        if (m_events) {
            connect(widget, &DefaultInstall::selectedChanged,
                    m_events, &WizardUsageEvents::customInstallFrameSelected);
        }
        // Set by hand because this path skips the base class; finding the widget by its name in
        // the form depends on it.
        widget->setObjectName(name);
        return widget;
    }
    return QUiLoader::createWidget(className, parent, name);
}
