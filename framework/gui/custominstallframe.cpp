#include "custominstallframe.h"

#include "fileutils.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

CustomInstallFrame::CustomInstallFrame(const DefaultInstall::ProductItem &item, QWidget *parent)
    : CustomFrame(item, parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumHeight(60);
    setMaximumHeight(60);

    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(10, 10, 10, 10);

    auto *box = new QCheckBox;
    layout->addWidget(box);
    m_checkBox = box;
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked != m_selected)
            selectItem(false, QString());
    });

    auto *icon = new QLabel;
    icon->setObjectName(QLatin1String("productIcon"));
    QString iconPath = QLatin1String(":/assets/Customize-normal.png");
    Tavlo::replaceHighDpiImage(iconPath);
    const QPixmap pixmap(iconPath);
    // Without the image the label stays empty.
    if (!pixmap.isNull())
        icon->setPixmap(pixmap);
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(m_item.title);
    title->setObjectName(QLatin1String("productTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!m_item.description.isEmpty()) {
        auto *description = new QLabel(m_item.description);
        description->setObjectName(QLatin1String("productDescription"));
        texts->addWidget(description);
    }
    layout->addLayout(texts);
}

QString CustomInstallFrame::productId()
{
    return m_item.id;
}

void CustomInstallFrame::selectItem(bool comboBoxItemChanged, const QString &initialComboboxValue)
{
    m_selected = !m_selected;
    CustomFrame::selectItem(comboBoxItemChanged, initialComboboxValue);
}

void CustomInstallFrame::mouseReleaseEvent(QMouseEvent *event)
{
    selectItem(false, QString());
    CustomFrame::mouseReleaseEvent(event);
}
