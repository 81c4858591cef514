#include "customframe.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyle>

CustomFrame::CustomFrame(const DefaultInstall::ProductItem &item, QWidget *parent)
    : QFrame(parent)
    , m_item(item)
{
    setFrameShape(QFrame::Panel);
    setObjectName(QLatin1String("productFrame_") + m_item.objectName);
}

void CustomFrame::selectItem(bool, const QString &)
{
    if (m_checkBox && m_checkBox->isChecked() != m_selected)
        m_checkBox->setChecked(m_selected);
    repolish();
    emit frameSelected(productId(), this, m_selected, false);
}

// Style sheets may depend on the "selected" property.
void CustomFrame::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
}
