#ifndef COMPONENTFRAME_H
#define COMPONENTFRAME_H

#include "customframe.h"

class CustomComboBox;

// A product tile: type, title and description, a check box when the type
// is set, and optionally a list of installation targets.
class ComponentFrame : public CustomFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentFrame)

public:
    explicit ComponentFrame(const DefaultInstall::ProductItem &item, QWidget *parent = nullptr);

    CustomComboBox *targetList() const { return m_targetList; }

public Q_SLOTS:
    QString productId() override;
    void selectItem(bool comboBoxItemChanged = false,
                    const QString &initialComboboxValue = QString()) override;
    void itemChanged(int index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool hasUnchosenTarget() const;
    void checkBoxClicked(bool checked);
    void targetPopupClosed();

    CustomComboBox *m_targetList = nullptr;
    QString m_currentTargetId;
};

#endif // COMPONENTFRAME_H
