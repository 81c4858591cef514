#ifndef TAVLO_LICENSEAGREEMENTPAGE_H
#define TAVLO_LICENSEAGREEMENTPAGE_H

#include "packagemanagerpage.h"

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTextBrowser;
class QUrl;
QT_END_NAMESPACE

namespace Tavlo {

// The licences of what is about to be installed, grouped by priority; Next
// waits for the acceptance check box.
class LicenseAgreementPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(LicenseAgreementPage)

    // Clicking the acceptance text clicks the check box.
    class ClickForwarder : public QObject
    {
    public:
        explicit ClickForwarder(QAbstractButton *button);

    protected:
        bool eventFilter(QObject *object, QEvent *event) override;

    private:
        QAbstractButton *m_abstractButton;
    };

public:
    explicit LicenseAgreementPage(PackageManagerCore *core);

    bool isComplete() const override;
    void entering() override;

public Q_SLOTS:
    void openLicenseUrl(const QUrl &url);
    void currentItemChanged(QListWidgetItem *current);
    void setInfoText(const QString &text);

private:
    void createLicenseWidgets();
    void updateUi();

    QLabel *m_licenseInfoLabel = nullptr;
    QTextBrowser *m_textBrowser = nullptr;
    QListWidget *m_licenseListWidget = nullptr;
    QCheckBox *m_acceptCheckBox = nullptr;
    QLabel *m_acceptLabel = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_LICENSEAGREEMENTPAGE_H
