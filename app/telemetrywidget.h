#ifndef TAVLO_TELEMETRYWIDGET_H
#define TAVLO_TELEMETRYWIDGET_H

#include <QtWidgets/QWidget>

class QRadioButton;

// The usage-statistics choice on a wizard page. It is complete once either
// choice is made, and stays so; its page waits for that.
class TelemetryWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TelemetryWidget)

public:
    explicit TelemetryWidget(QWidget *parent = nullptr);

    // Checks the button of a stored decision; anything else checks none.
    void setInitialStatisticValue(const QString &value);
    bool statisticsEnabled() const;
    bool isComplete() const;

public Q_SLOTS:
    void statisticsCollectionChanged();

Q_SIGNALS:
    void completeChanged();

private:
    QRadioButton *m_enableButton;
    QRadioButton *m_disableButton;
    bool m_complete = false;
};

#endif // TAVLO_TELEMETRYWIDGET_H
