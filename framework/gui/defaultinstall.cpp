#include "defaultinstall.h"

#include "componentframe.h"
#include "custominstallframe.h"
#include "flowlayout.h"
#include "spacewidget.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {

const char scCustomId[] = "custom";

} // namespace

DefaultInstall::DefaultInstall(QWidget *parent)
    : QWidget(parent)
    , m_flowLayout(new FlowLayout(0, 10, 10))
    , m_mainLayout(new QVBoxLayout)
{
    qRegisterMetaType<CustomFrame *>("CustomFrame*");

    auto *info = new QLabel(tr("And select packages to be installed. You can also create a "
                               "custom installation."));
    info->setObjectName(QLatin1String("DefaultInstallInfolabel"));
    info->setContentsMargins(0, 0, 0, 5);
    m_mainLayout->addWidget(info);

    auto *contents = new QWidget;
    contents->setObjectName(QLatin1String("scrollContents"));
    contents->setLayout(m_flowLayout);

    auto *scrollArea = new QScrollArea;
    scrollArea->setObjectName(QLatin1String("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(contents);
    m_mainLayout->addWidget(scrollArea);

    m_mainLayout->setContentsMargins(0, 10, 0, 0);
    setLayout(m_mainLayout);
}

void DefaultInstall::addItem(const QString &objectName, const QString &id, const QString &type,
                             const QString &title, const QString &description,
                             const QJsonObject &targets, const QString &targetPlaceholderText)
{
    const ProductItem item { objectName, id, type, title, description, targets,
                             targetPlaceholderText };
    CustomFrame *frame = nullptr;
    if (id == QLatin1String(scCustomId)) {
        frame = new CustomInstallFrame(item);
        m_mainLayout->addWidget(frame);
    } else {
        frame = new ComponentFrame(item);
        m_flowLayout->addWidget(frame);
    }
    m_frames.insert(id, frame);
    connect(frame, &CustomFrame::frameSelected, this, &DefaultInstall::frameSelected);
}

void DefaultInstall::addSpaceInformationWidget(Tavlo::PackageManagerCore *core)
{
    if (!core)
        return;
    m_spaceWidget = new Tavlo::SpaceWidget(core, false);
    m_mainLayout->addSpacing(10);
    m_mainLayout->addWidget(m_spaceWidget);
}

void DefaultInstall::updateSpaceRequiredText()
{
    if (m_spaceWidget)
        m_spaceWidget->updateSpaceRequiredText();
}

bool DefaultInstall::selectItems(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (!selectItem(id))
            return false;
    }
    return true;
}

// A tile's selectItem toggles, so selecting a selected tile deselects it.
bool DefaultInstall::selectItem(const QString &id)
{
    if (CustomFrame *frame = m_frames.value(id)) {
        frame->selectItem(false, QString());
        return true;
    }
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    const QString productId = dot < 0 ? id : id.left(dot);
    const QString targetId = dot < 0 ? QString() : id.mid(dot + 1);
    if (CustomFrame *frame = m_frames.value(productId)) {
        frame->selectItem(false, targetId);
        return true;
    }
    return false;
}

void DefaultInstall::frameSelected(const QString &productId, CustomFrame *frame, bool isSelected,
                                   bool comboboxUpdated)
{
    // Scripts can call the slot, with anything.
    if (!frame)
        return;
    const QString key = frame->item().id;
    // The previous target of a product that changed its target.
    if (comboboxUpdated && qobject_cast<ComponentFrame *>(m_selected.value(key))) {
        emit selectedChanged(productId, isSelected);
        updateSpaceRequiredText();
        return;
    }

    if (isSelected)
        m_selected.insert(key, frame);
    else
        m_selected.remove(key);
    emit selectedChanged(productId, isSelected);
    updateSpaceRequiredText();

    CustomFrame *custom = m_frames.value(QLatin1String(scCustomId));
    if (m_selected.isEmpty() && custom && !custom->isSelected()) {
        custom->selectItem(false, QString());
        m_selected.insert(custom->item().id, custom);
        style()->unpolish(custom);
        style()->polish(custom);
        emit selectedChanged(custom->item().id, true);
    }
}
