#include "mirrorselectionwidget.h"

#include "productlinks.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

MirrorSelectionWidget::MirrorSelectionWidget(const QJsonObject &mirrors, QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(new QScrollArea(this))
{
    setObjectName(QStringLiteral("MirrorSelectionWidget"));
    auto *mainLayout = new QVBoxLayout;

    m_scrollArea->setObjectName(QStringLiteral("MirrorSelectionScrollArea"));
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout;

    auto *group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("MirrorSelectionGroupBox"));
    group->setExclusive(true);

    // QJsonObject iterates its keys sorted.
    for (auto heading = mirrors.constBegin(); heading != mirrors.constEnd(); ++heading) {
        const QJsonObject groups = heading.value().toObject();
        if (groups.isEmpty())
            continue;
        contentLayout->addWidget(new QLabel(heading.key()));
        for (auto title = groups.constBegin(); title != groups.constEnd(); ++title) {
            const QJsonArray records = title.value().toArray();
            if (records.isEmpty())
                continue;
            auto *box = new QGroupBox(title.key());
            auto *boxLayout = new QVBoxLayout(box);
            for (const QJsonValue &value : records) {
                const QJsonObject record = value.toObject();
                const QString address = record.value(QLatin1String("Address")).toString();
                auto *button = new QRadioButton(
                    record.value(QLatin1String("Organization")).toString() + QLatin1Char(' ')
                    + address);
                button->setProperty("address", address);
                group->addButton(button);
                boxLayout->addWidget(button);
            }
            contentLayout->addWidget(box);
        }
    }
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        emit mirrorSelected(button->property("address").toString());
    });

    content->setLayout(contentLayout);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->adjustSize();
    m_scrollArea->setWidget(content);
    mainLayout->addWidget(m_scrollArea);

    auto *info = new QLabel;
    info->setObjectName(QStringLiteral("MirrorSelectionInfoLabel"));
    info->setTextFormat(Qt::RichText);
    info->setOpenExternalLinks(true);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                  | Qt::LinksAccessibleByKeyboard);
    info->setText(QLatin1String("<br>") + QLatin1String("The mirror can also be set from terminal using option ")
                  + QLatin1String(" --") + QLatin1String("mirror") + QLatin1String("<br>")
                  + QLatin1String("Available mirrors can be found here: ")
                  + QStringLiteral("<a href=\"%1\" style=\"color: %2;text-decoration:none\"><span>%1</span></a>")
                        .arg(QLatin1String(ProductLinks::MIRROR_LIST_URL),
                             QLatin1String(ProductLinks::LINK_COLOR)));
    mainLayout->addWidget(info);
    setLayout(mainLayout);
}

QSize MirrorSelectionWidget::sizeHint() const
{
    return m_scrollArea->widget()->size();
}
