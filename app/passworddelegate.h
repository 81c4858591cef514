#ifndef PASSWORDDELEGATE_H
#define PASSWORDDELEGATE_H

#include <QtWidgets/QStyledItemDelegate>

// Masks a column's text unless passwords are shown; with editing disabled it
// makes a column read-only.
class PasswordDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(PasswordDelegate)

public:
    explicit PasswordDelegate(QObject *parent = nullptr);

    void showPasswords(bool show);
    void disableEditing(bool disable);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    bool m_showPasswords = true;
    bool m_disabledEditor = true;
};

#endif // PASSWORDDELEGATE_H
