#include "componentframe.h"

#include "customcombobox.h"

#include <QtCore/QJsonValue>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

ComponentFrame::ComponentFrame(const DefaultInstall::ProductItem &item, QWidget *parent)
    : CustomFrame(item, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(255, 128);
    setMaximumSize(255, 128);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(3);

    if (!m_item.type.isEmpty()) {
        auto *row = new QHBoxLayout;
        auto *type = new QLabel(m_item.type);
        type->setObjectName(QLatin1String("productType"));
        row->addWidget(type);
        row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto *box = new QCheckBox;
        row->addWidget(box);
        layout->addLayout(row);
        m_checkBox = box;
        connect(box, &QCheckBox::clicked, this, &ComponentFrame::checkBoxClicked);
    }

    auto *title = new QLabel(m_item.title);
    title->setObjectName(QLatin1String("productTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);

    if (!m_item.description.isEmpty()) {
        auto *description = new QLabel(m_item.description);
        description->setObjectName(QLatin1String("productDescription"));
        description->setWordWrap(true);
        layout->addWidget(description);
    }
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    if (!m_item.targets.isEmpty()) {
        m_targetList = new CustomComboBox;
        m_targetList->setObjectName(QLatin1String("targetSelection_") + m_item.objectName);
        m_targetList->setPlaceholderText(m_item.targetPlaceholderText);
        for (auto it = m_item.targets.constBegin(); it != m_item.targets.constEnd(); ++it) {
            const QJsonObject target = it.value().toObject();
            m_targetList->addItem(target.value(QLatin1String("name")).toString(),
                                  target.value(QLatin1String("id")).toString());
        }
        // With a placeholder the list waits for a choice.
        if (!m_item.targetPlaceholderText.isEmpty())
            m_targetList->setCurrentIndex(-1);
        layout->addWidget(m_targetList);
        connect(m_targetList, &QComboBox::currentIndexChanged, this, &ComponentFrame::itemChanged);
        connect(m_targetList, &CustomComboBox::hideComboboxPopup,
                this, &ComponentFrame::targetPopupClosed);
    }
}

bool ComponentFrame::hasUnchosenTarget() const
{
    return m_targetList && m_targetList->currentIndex() < 0;
}

void ComponentFrame::checkBoxClicked(bool checked)
{
    if (checked && hasUnchosenTarget()) {
        m_targetList->showPopup();
        return;
    }
    selectItem(false, QString());
}

void ComponentFrame::targetPopupClosed()
{
    if (m_checkBox && m_checkBox->isChecked() && hasUnchosenTarget())
        m_checkBox->setChecked(false);
}

void ComponentFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selected && hasUnchosenTarget())
        m_targetList->showPopup();
    else
        selectItem(false, QString());
    CustomFrame::mouseReleaseEvent(event);
}

void ComponentFrame::itemChanged(int)
{
    selectItem(true, QString());
}

QString ComponentFrame::productId()
{
    if (!m_targetList)
        return m_item.id;
    m_currentTargetId = m_targetList->currentData(Qt::UserRole).toString();
    return m_item.id + QLatin1Char('.') + m_currentTargetId;
}

void ComponentFrame::selectItem(bool comboBoxItemChanged, const QString &initialComboboxValue)
{
    QString previousProductId;
    if (comboBoxItemChanged) {
        if (!m_currentTargetId.isEmpty())
            previousProductId = m_item.id + QLatin1Char('.') + m_currentTargetId;
        m_selected = true;
    } else {
        m_selected = !m_selected;
    }

    if (m_targetList) {
        const int index = m_targetList->findData(initialComboboxValue, Qt::UserRole,
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Can come back here through itemChanged before going on.
        if (index >= 0)
            m_targetList->setCurrentIndex(index);
    }

    CustomFrame::selectItem(comboBoxItemChanged, initialComboboxValue);

    if (!previousProductId.isEmpty())
        emit frameSelected(previousProductId, this, false, true);
}
