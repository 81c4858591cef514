#ifndef TAVLO_CHECKABLECOMBOBOX_H
#define TAVLO_CHECKABLECOMBOBOX_H

#include <QtWidgets/QComboBox>

namespace Tavlo {

// A combo box whose items carry check boxes. Choosing an item toggles it
// once its owner connects currentIndexChanged to updateCheckbox; the box
// shows its placeholder whenever the popup is closed.
class CheckableComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CheckableComboBox)

public:
    explicit CheckableComboBox(const QString &placeholderText, QWidget *parent = nullptr);

    void addCheckableItem(const QString &text, const QString &toolTip, bool checked);
    Q_INVOKABLE QStringList checkedItems() const;
    Q_INVOKABLE QStringList uncheckedItems() const;

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void currentIndexesChanged();

public Q_SLOTS:
    virtual void updateCheckbox(int index);

private:
    QStringList itemsInState(Qt::CheckState state) const;
};

} // namespace Tavlo

#endif // TAVLO_CHECKABLECOMBOBOX_H
