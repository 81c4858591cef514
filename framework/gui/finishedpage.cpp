#include "finishedpage.h"

#include "clickablelabel.h"
#include "fileutils.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "settings.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

FinishedPage::FinishedPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setObjectName(QLatin1String("FinishedPage"));
    setColoredTitle(tr("Finished"));

    m_msgLabel = new QLabel(this);
    m_msgLabel->setWordWrap(true);
    m_msgLabel->setObjectName(QLatin1String("MessageLabel"));
    m_msgLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);

    m_locationLabel = new ClickableLabel(QString(), QLatin1String("LocationLabel"), this);
    m_locationLabel->setVisible(false);
    connect(m_locationLabel, &ClickableLabel::clicked, this, &FinishedPage::locationLinkActivated);

    m_finishText = new QLabel(this);
    m_finishText->setWordWrap(true);
    m_finishText->setObjectName(QLatin1String("FinishText"));
    m_finishText->setVisible(false);

    m_runItCheckBox = new QCheckBox(this);
    m_runItCheckBox->setObjectName(QLatin1String("RunItCheckBox"));
    m_runItCheckBox->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_msgLabel);
    layout->addWidget(m_locationLabel);
    layout->addWidget(m_finishText);
    layout->addWidget(m_runItCheckBox);
    if (core->settings().wizardShowPageList()) {
        QMargins margins = layout->contentsMargins();
        margins.setLeft(0);
        layout->setContentsMargins(margins);
    }

    setCommitPage(true);
}

void FinishedPage::entering()
{
    PackageManagerCore *core = packageManagerCore();
    PackageManagerGui *wizard = gui();
    if (m_commitButton) {
        disconnect(m_commitButton, &QAbstractButton::clicked, this, &FinishedPage::handleFinishClicked);
        m_commitButton = nullptr;
    }

    if (wizard && core->isMaintainer()) {
        if (QAbstractButton *cancel = wizard->button(QWizard::CancelButton)) {
            m_commitButton = cancel;
            cancel->setEnabled(true);
            cancel->setVisible(true);
            // Once, however often the page is entered before a restart.
            connect(cancel, &QAbstractButton::clicked, wizard, &PackageManagerGui::finishButtonClicked,
                    Qt::UniqueConnection);
            connect(cancel, &QAbstractButton::clicked, core, &PackageManagerCore::finishButtonClicked,
                    Qt::UniqueConnection);
            // Closing from here is finishing, not cancelling.
            disconnect(wizard, &QDialog::rejected, core, &PackageManagerCore::setCanceled);
            connect(wizard->button(QWizard::CommitButton), &QAbstractButton::clicked,
                    this, &FinishedPage::cleanupChangedConnects, Qt::UniqueConnection);
        }
        setButtonText(QWizard::CommitButton, tr("Restart"));
        setButtonText(QWizard::CancelButton, wizard->defaultButtonText(QWizard::FinishButton));
    } else if (wizard) {
        if (core->isInstaller()) {
            m_commitButton = wizard->button(QWizard::FinishButton);
            if (auto *finish = qobject_cast<QPushButton *>(m_commitButton.data()))
                finish->setDefault(true);
        }
        wizard->setOption(QWizard::NoCancelButton, true);
        if (QAbstractButton *cancel = wizard->button(QWizard::CancelButton))
            cancel->setVisible(false);
    }

    if (wizard) {
        wizard->updateButtonLayout();
        if (core->status() != PackageManagerCore::EssentialUpdated && core->isMaintainer()) {
            if (auto *cancel = qobject_cast<QPushButton *>(wizard->button(QWizard::CancelButton)))
                cancel->setDefault(true);
        }
    }

    if (m_commitButton) {
        disconnect(m_commitButton, &QAbstractButton::clicked, this, &FinishedPage::handleFinishClicked);
        connect(m_commitButton, &QAbstractButton::clicked, this, &FinishedPage::handleFinishClicked);
    }

    const QString finishText = wizard ? wizard->defaultButtonText(QWizard::FinishButton) : QString();
    m_finishText->setText(QLatin1String("<br>")
        + tr("Select %1 to close the %2 Setup.").arg(QString(finishText).remove(QLatin1Char('&')),
                                                    productName()));

    QString message;
    bool mayOffer = true;
    const PackageManagerCore::Status status = core->status();
    if (core->containsValue(QLatin1String("FinishedText"))) {
        message = core->value(QLatin1String("FinishedText"));
    } else if (status != PackageManagerCore::Success && status != PackageManagerCore::EssentialUpdated) {
        message = tr("%1 installation was not complete or was interrupted by some reason.")
                      .arg(productName());
        // The roll-back removed the target and the log in it; the kept log
        // is written whole before the page names it.
        const QString log = core->isInstaller() ? core->writeKeptLog() : QString();
        if (!log.isEmpty())
            message += QLatin1String("<br><br>") + tr("The log of this run is kept in %1.").arg(log.toHtmlEscaped());
        m_finishText->setVisible(true);
        setColoredTitle(tr("%1 installation was unsuccessful.").arg(productName()));
        setPageListTitle(tr("Finished"));
        mayOffer = false;
    } else {
        m_finishText->setVisible(true);
        if (!core->isUninstaller()) {
            m_locationLabel->setText(core->value(QLatin1String("TargetDir")));
            m_locationLabel->setVisible(true);
            message = QLatin1String("<br><br>")
                + tr("You find your installation in this location on your computer:");
        }
        if (core->isUninstaller())
            message.prepend(tr("%1 has now been uninstalled from your computer.").arg(productName()));
        else if (core->isUpdater())
            message.prepend(tr("%1 has now been updated on your computer.").arg(productName()));
        else if (core->isOfflineGenerator())
            message.prepend(tr("Offline installer has now been generated."));
        else
            message.prepend(tr("%1 has now been installed on your computer.").arg(productName()));
    }
    m_msgLabel->setText(message);

    if (!core->isUninstaller() && !core->isOfflineGenerator()
        && !core->value(QLatin1String("RunProgram")).isEmpty() && mayOffer) {
        m_runItCheckBox->show();
        const QString description = core->value(QLatin1String("RunProgramDescription"),
                                                tr("Run %1 now."));
        // A description of its own need not name the product.
        m_runItCheckBox->setText(description.contains(QLatin1String("%1"))
                                     ? description.arg(productName())
                                     : description);
    } else {
        m_runItCheckBox->hide();
        m_runItCheckBox->setChecked(false);
    }
}

void FinishedPage::leaving()
{
    PackageManagerGui *wizard = gui();
    if (!wizard)
        return;
    if (QAbstractButton *cancel = wizard->button(QWizard::CancelButton))
        cancel->setVisible(false);
    wizard->updateButtonLayout();
    setButtonText(QWizard::CommitButton, wizard->defaultButtonText(QWizard::CommitButton));
    setButtonText(QWizard::CancelButton, wizard->defaultButtonText(QWizard::CancelButton));
}

void FinishedPage::cleanupPage()
{
    setColoredTitle(tr("Finished"));
    setPageListTitle(QString());
    m_msgLabel->clear();
    m_locationLabel->clear();
    m_locationLabel->setVisible(false);
    m_finishText->setVisible(false);
    m_runItCheckBox->setText(QString());
    m_runItCheckBox->setChecked(true);
    PackageManagerPage::cleanupPage();
}

void FinishedPage::locationLinkActivated()
{
    showInGraphicalShell(m_locationLabel->text());
}

void FinishedPage::handleFinishClicked()
{
    if (m_runItCheckBox->isChecked())
        packageManagerCore()->runProgram();
}

void FinishedPage::cleanupChangedConnects()
{
    PackageManagerGui *wizard = gui();
    if (!wizard)
        return;
    QAbstractButton *cancel = wizard->button(QWizard::CancelButton);
    if (!cancel)
        return;
    disconnect(cancel, &QAbstractButton::clicked, wizard, &PackageManagerGui::finishButtonClicked);
    disconnect(cancel, &QAbstractButton::clicked, packageManagerCore(), &PackageManagerCore::finishButtonClicked);
    connect(wizard, &QDialog::rejected, packageManagerCore(), &PackageManagerCore::setCanceled);
    disconnect(wizard->button(QWizard::CommitButton), &QAbstractButton::clicked,
               this, &FinishedPage::cleanupChangedConnects);
}

} // namespace Tavlo
