#ifndef TAVLO_CATEGORYCOMBOBOX_H
#define TAVLO_CATEGORYCOMBOBOX_H

#include "checkablecombobox.h"

namespace Tavlo {

// The repository categories: switching on one that needs the user's consent
// asks first.
class CategoryComboBox : public CheckableComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CategoryComboBox)

public:
    explicit CategoryComboBox(const QString &placeholderText, QWidget *parent = nullptr);

public Q_SLOTS:
    void updateCheckbox(int index) override;
};

} // namespace Tavlo

#endif // TAVLO_CATEGORYCOMBOBOX_H
