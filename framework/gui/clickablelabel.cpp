#include "clickablelabel.h"

#include <QtCore/QEvent>

namespace Tavlo {

ClickableLabel::ClickableLabel(const QString &text, const QString &objectName, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(objectName);
    setOpenExternalLinks(true);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

bool ClickableLabel::event(QEvent *e)
{
    if (e->type() == QEvent::Enter)
        setCursor(Qt::PointingHandCursor);
    return QLabel::event(e);
}

void ClickableLabel::mousePressEvent(QMouseEvent *)
{
    // Not passed on: a link inside the label must not make a second click.
    emit clicked();
}

} // namespace Tavlo
