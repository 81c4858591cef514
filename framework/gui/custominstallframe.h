#ifndef CUSTOMINSTALLFRAME_H
#define CUSTOMINSTALLFRAME_H

#include "customframe.h"

// The wide tile below the products that stands for a custom installation.
class CustomInstallFrame : public CustomFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(CustomInstallFrame)

public:
    explicit CustomInstallFrame(const DefaultInstall::ProductItem &item, QWidget *parent = nullptr);

public Q_SLOTS:
    QString productId() override;
    void selectItem(bool comboBoxItemChanged = false,
                    const QString &initialComboboxValue = QString()) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif // CUSTOMINSTALLFRAME_H
