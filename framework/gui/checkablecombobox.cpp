#include "checkablecombobox.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>

#include <algorithm>

namespace Tavlo {

CheckableComboBox::CheckableComboBox(const QString &placeholderText, QWidget *parent)
    : QComboBox(parent)
{
    setView(new QListView(this));
    setPlaceholderText(placeholderText);
    setMaximumWidth(fontMetrics().horizontalAdvance(placeholderText) + iconSize().width() + 30);
}

void CheckableComboBox::addCheckableItem(const QString &text, const QString &toolTip, bool checked)
{
    auto *item = new QStandardItem(text);
    item->setToolTip(toolTip);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    qobject_cast<QStandardItemModel *>(model())->appendRow(item);
}

QStringList CheckableComboBox::itemsInState(Qt::CheckState state) const
{
    QStringList texts;
    const auto *items = qobject_cast<QStandardItemModel *>(model());
    for (int row = 0; row < items->rowCount(); ++row) {
        const QStandardItem *item = items->item(row);
        if (item->checkState() == state)
            texts.append(item->text());
    }
    return texts;
}

QStringList CheckableComboBox::checkedItems() const
{
    return itemsInState(Qt::Checked);
}

QStringList CheckableComboBox::uncheckedItems() const
{
    return itemsInState(Qt::Unchecked);
}

void CheckableComboBox::updateCheckbox(int index)
{
    if (index == -1)
        return;
    QStandardItem *item = qobject_cast<QStandardItemModel *>(model())->item(index);
    if (!item)
        return;
    if (item->checkState() == Qt::Checked)
        item->setCheckState(Qt::Unchecked);
    else if (item->checkState() == Qt::Unchecked)
        item->setCheckState(Qt::Checked);
    emit currentIndexesChanged();
}

void CheckableComboBox::showPopup()
{
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(row)));
    view()->setMinimumWidth(widest + 42);
    QComboBox::showPopup();
}

void CheckableComboBox::hidePopup()
{
    // With no current item, choosing the last chosen item again is a change.
    setCurrentIndex(-1);
    QComboBox::hidePopup();
}

} // namespace Tavlo
