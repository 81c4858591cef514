/*
 * Builds the consent text and the two radio buttons, and reports when a choice has been made.
 * Clicks and the stored value both pass through statisticsCollectionChanged(), which sets
 * m_complete and emits completeChanged(). The owner is expected to connect to that signal and then
 * read isComplete() and statisticsEnabled().
 */
#include "telemetrywidget.h"

#include "horizontalruler.h"
#include "productlinks.h"
#include "telemetrystrings.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString telemetryText(const char *text)
{
    // The context has to be the one used in telemetrystrings.h, so that all consent texts are
    // looked up together.
    return QCoreApplication::translate("TelemetryStrings", text);
}

QVBoxLayout *layoutWithoutLeftMargin(const QString &name, QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setObjectName(name);
    // Read first and changed on one side only, which keeps the style's other three margins.
    QMargins margins = layout->contentsMargins();
    margins.setLeft(0);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace

TelemetryWidget::TelemetryWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TelemetryPluginForm"));
    QVBoxLayout *layout = layoutWithoutLeftMargin(QStringLiteral("verticalLayout"), this);
    layout->addWidget(new Tavlo::HorizontalRuler(this));

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFrameShape(QFrame::NoFrame);
    label->setWordWrap(true);
    label->setMargin(0);
    label->setIndent(0);
    label->setOpenExternalLinks(true);
    // All five places are filled in one pass, so percent signs in the URL survive as they are.
    label->setText(QStringLiteral("%1<br><br>%2 <a href=%3><span style=\"text-decoration:none;color:%4;\">%5</span></a>")
                       .arg(TelemetryStrings::consentParagraph(),
                            telemetryText("How the publisher handles the data is told in its privacy statement:"),
                            QLatin1String(TelemetryStrings::PRIVACY_POLICY_URL),
                            QLatin1String(ProductLinks::LINK_COLOR), telemetryText("Privacy policy.")));
    layout->addWidget(label);

    auto *groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("statisticGroupBox"));
    QVBoxLayout *groupLayout = layoutWithoutLeftMargin(QStringLiteral("verticalLayout_2"), groupBox);
    // Neither button is checked at first. Sharing groupBox as parent makes them exclude each
    // other.
    m_enableButton = new QRadioButton(telemetryText("Help us to improve and enable sending usage statistics"), groupBox);
    m_enableButton->setObjectName(QStringLiteral("enableStatisticRadioButton"));
    m_disableButton = new QRadioButton(telemetryText("Disable sending usage statistics"), groupBox);
    m_disableButton->setObjectName(QStringLiteral("disableStatisticRadioButton"));
    groupLayout->addWidget(m_enableButton);
    groupLayout->addWidget(m_disableButton);
    layout->addWidget(groupBox);

    // clicked() comes from the user and not from setChecked(), so a value set by code does not
    // reach the slot this way.
    connect(m_enableButton, &QRadioButton::clicked, this, &TelemetryWidget::statisticsCollectionChanged);
    connect(m_disableButton, &QRadioButton::clicked, this, &TelemetryWidget::statisticsCollectionChanged);
}

void TelemetryWidget::setInitialStatisticValue(const QString &value)
{
    if (value == QLatin1String(TelemetryStrings::STATISTICS_VALUE_ENABLED))
        m_enableButton->setChecked(true);
    else if (value == QLatin1String(TelemetryStrings::STATISTICS_VALUE_DISABLED))
        m_disableButton->setChecked(true);
    // Called by hand because setChecked() emits no clicked(). With an unknown value it still emits
    // completeChanged(), but m_complete stays as it was.
    statisticsCollectionChanged();
}

bool TelemetryWidget::statisticsEnabled() const
{
    // Also false while neither button is checked; isComplete() tells the two cases apart.
    return m_enableButton->isChecked();
}

bool TelemetryWidget::isComplete() const
{
    return m_complete;
}

void TelemetryWidget::statisticsCollectionChanged()
{
    // Only ever set to true; no path here takes it back.
    if (m_enableButton->isChecked() || m_disableButton->isChecked())
        m_complete = true;
    emit completeChanged();
}
