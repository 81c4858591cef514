#include "categorycombobox.h"

#include "messageboxhandler.h"

#include <QtGui/QStandardItemModel>

namespace Tavlo {

CategoryComboBox::CategoryComboBox(const QString &placeholderText, QWidget *parent)
    : CheckableComboBox(placeholderText, parent)
{
}

void CategoryComboBox::updateCheckbox(int index)
{
    if (index == -1)
        return;
    QStandardItem *item = qobject_cast<QStandardItemModel *>(model())->item(index);
    if (!item)
        return;

    QString acceptance;
    if (item->text() == QLatin1String("Archive")) {
        acceptance = tr("You are using an archive of historical versions. These historical "
                        "versions are no longer maintained or supported, and may contain known "
                        "errors and security vulnerabilities.")
            + QLatin1String("<br><br>")
            + tr("Viewing archived versions might be slow as their number is large. "
                 "View them anyway?");
    }
    if (acceptance.isEmpty() || item->data(Qt::CheckStateRole).toInt() != Qt::Unchecked) {
        CheckableComboBox::updateCheckbox(index);
        return;
    }

    const QMessageBox::StandardButton answer = MessageBoxHandler::question(
        MessageBoxHandler::currentBestSuitParent(), QLatin1String("categoryAcceptance"),
        tr("Confirm"), acceptance, QMessageBox::Yes | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {
        // Nothing is emitted, so the page fetches nothing.
        item->setCheckState(Qt::Unchecked);
        setCurrentIndex(-1);
        return;
    }
    CheckableComboBox::updateCheckbox(index);
}

} // namespace Tavlo
