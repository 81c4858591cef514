/*
 * Builds the whole dialog in its constructor: an icon beside one rich-text label, with a Close
 * button below. The name and icon come from the core passed in, while version, Qt version, date
 * and revision are macros fixed when this source is compiled. The core is read only during
 * construction and is not kept.
 */
#include "aboutapplicationdialog.h"

#include "packagemanagercore.h"
#include "settings.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

AboutApplicationDialog::AboutApplicationDialog(Tavlo::PackageManagerCore *core, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String("AboutApplicationDialog"));

    const QString productName = core->value(QLatin1String("ProductName"));
    setWindowTitle(core->isInstaller() ? tr("About %1 installer").arg(productName)
                                       : tr("About %1 Maintenance Tool").arg(productName));

    auto *layout = new QGridLayout(this);
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(QPixmap(core->settings().installerWindowIcon()));

    // The facts of this very build, as --version prints them.
    const QString buildDate = QLatin1String(__DATE__);
    const QString text = QLatin1String("<h3>%1</h3>%2<br/><br/>%3<br/><br/>%4<br/><br/>")
        + tr("Copyright (C) %5 The Tavlo project and its contributors. All rights reserved.")
        + QLatin1String("<br/><br/>")
        + tr("The program is provided AS IS with NO WARRANTY OF ANY KIND, INCLUDING THE WARRANTY "
             "OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.")
        + QLatin1String("<br/>");
    auto *textLabel = new QLabel(this);
    textLabel->setWordWrap(true);
    textLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // One arg() call with five strings fills %1 to %5 in a single pass, so a percent sign inside a
    // value is not taken for a marker. __DATE__ ends in the year, so right(4) turns "Mar  7 2031"
    // into "2031".
    textLabel->setText(text.arg(tr("Built with Tavlo %1").arg(QLatin1String(TAVLO_VERSION)),
                                tr("Based on Qt %1").arg(QLatin1String(QT_VERSION_STR)),
                                tr("Built on %1").arg(buildDate),
                                tr("From revision %1").arg(QLatin1String(TAVLO_SHA1)),
                                buildDate.right(4)));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it through rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    layout->addWidget(iconLabel, 0, 0, 1, 1);
    layout->addWidget(textLabel, 0, 1, 4, 4);
    layout->addWidget(buttons, 4, 0, 1, 5);
}
