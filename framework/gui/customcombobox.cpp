#include "customcombobox.h"

CustomComboBox::CustomComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void CustomComboBox::hidePopup()
{
    emit hideComboboxPopup();
    QComboBox::hidePopup();
}
