#ifndef CUSTOMUILOADER_H
#define CUSTOMUILOADER_H

#include <QtUiTools/QUiLoader>

class WizardUsageEvents;

// The loader of the components' forms: the standard one, except that the
// class "DefaultInstall" becomes the front end's product selection, whose
// selections go to the usage events when there is a receiver.
class CustomUiLoader : public QUiLoader
{
    Q_OBJECT
    Q_DISABLE_COPY(CustomUiLoader)

public:
    explicit CustomUiLoader(WizardUsageEvents *events, QObject *parent = nullptr);

    QWidget *createWidget(const QString &className, QWidget *parent = nullptr,
                          const QString &name = QString()) override;

private:
    WizardUsageEvents *m_events;
};

#endif // CUSTOMUILOADER_H
