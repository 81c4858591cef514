#ifndef CUSTOMFRAME_H
#define CUSTOMFRAME_H

#include "defaultinstall.h"

#include <QtWidgets/QFrame>

QT_BEGIN_NAMESPACE
class QAbstractButton;
QT_END_NAMESPACE

// A tile of the product selection: it keeps its product and whether it is
// selected, and announces every change of that.
class CustomFrame : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(CustomFrame)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
    explicit CustomFrame(const DefaultInstall::ProductItem &item, QWidget *parent = nullptr);

    const DefaultInstall::ProductItem &item() const { return m_item; }
    QAbstractButton *checkBox() const { return m_checkBox; }

    bool isSelected() const { return m_selected; }
    // Only the flag: no re-polish and no signal.
    void setSelected(bool selected) { m_selected = selected; }

public Q_SLOTS:
    virtual QString productId() = 0;
    // Subclasses set the flag, then call this body.
    virtual void selectItem(bool comboBoxItemChanged = false,
                            const QString &initialComboboxValue = QString()) = 0;

Q_SIGNALS:
    void frameSelected(const QString &productId, CustomFrame *frame, bool isSelected,
                       bool comboboxUpdated = false);

protected:
    void repolish();

    DefaultInstall::ProductItem m_item;
    bool m_selected = false;
    QAbstractButton *m_checkBox = nullptr;
};

Q_DECLARE_METATYPE(CustomFrame *)

#endif // CUSTOMFRAME_H
