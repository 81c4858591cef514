/*
 * Turns a mouse press on the label into clicked(), which runs QCheckBox::click(), so the box
 * toggles and emits its own signals as if it had been pressed itself.
 */
#include "clickablecheckboxlabel.h"

#include <QtWidgets/QCheckBox>

ClickableCheckboxLabel::ClickableCheckboxLabel(QCheckBox *checkBox, const QString &objectName,
                                               const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::RichText);
    setText(text);
    setWordWrap(true);
    setOpenExternalLinks(true);
    connect(this, &ClickableCheckboxLabel::clicked, checkBox, &QCheckBox::click);
}

void ClickableCheckboxLabel::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}
