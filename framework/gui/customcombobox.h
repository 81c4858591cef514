#ifndef CUSTOMCOMBOBOX_H
#define CUSTOMCOMBOBOX_H

#include <QtWidgets/QComboBox>

// The target list of a product tile; says when its popup closes, so that a
// tile can take back a tick that chose no target.
class CustomComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CustomComboBox)

public:
    explicit CustomComboBox(QWidget *parent = nullptr);

    void hidePopup() override;

Q_SIGNALS:
    void hideComboboxPopup();
};

#endif // CUSTOMCOMBOBOX_H
