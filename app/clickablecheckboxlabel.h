#ifndef TAVLO_CLICKABLECHECKBOXLABEL_H
#define TAVLO_CLICKABLECHECKBOXLABEL_H

#include <QtWidgets/QLabel>

class QCheckBox;

// A rich-text label beside a check box: a press on it clicks the box.
class ClickableCheckboxLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ClickableCheckboxLabel)

public:
    ClickableCheckboxLabel(QCheckBox *checkBox, const QString &objectName, const QString &text,
                           QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#endif // TAVLO_CLICKABLECHECKBOXLABEL_H
