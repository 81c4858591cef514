#include "proxycredentialsdialog.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkProxy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

void Ui_ProxyCredentialsDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Tavlo__ProxyCredentialsDialog"));
    dialog->resize(262, 114);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    infotext = new QLabel(dialog);
    infotext->setObjectName(QStringLiteral("infotext"));
    // The host comes from the network settings or a PAC answer.
    infotext->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(infotext);
    formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    usernameLabel = new QLabel(dialog);
    usernameLabel->setObjectName(QStringLiteral("usernameLabel"));
    formLayout->setWidget(0, QFormLayout::LabelRole, usernameLabel);
    usernameLineEdit = new QLineEdit(dialog);
    usernameLineEdit->setObjectName(QStringLiteral("usernameLineEdit"));
    formLayout->setWidget(0, QFormLayout::FieldRole, usernameLineEdit);
    passwordLabel = new QLabel(dialog);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    formLayout->setWidget(1, QFormLayout::LabelRole, passwordLabel);
    passwordLineEdit = new QLineEdit(dialog);
    passwordLineEdit->setObjectName(QStringLiteral("passwordLineEdit"));
    passwordLineEdit->setEchoMode(QLineEdit::Password);
    formLayout->setWidget(1, QFormLayout::FieldRole, passwordLineEdit);
    verticalLayout->addLayout(formLayout);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ProxyCredentialsDialog::retranslateUi(QDialog *dialog)
{
    const char *context = "Tavlo::ProxyCredentialsDialog";
    dialog->setWindowTitle(QCoreApplication::translate(context, "Proxy Credentials"));
    infotext->setText(QCoreApplication::translate(context, "The proxy %1 requires a username and password."));
    usernameLabel->setText(QCoreApplication::translate(context, "Username:"));
    usernameLineEdit->setPlaceholderText(QCoreApplication::translate(context, "Username"));
    passwordLabel->setText(QCoreApplication::translate(context, "Password:"));
    passwordLineEdit->setPlaceholderText(QCoreApplication::translate(context, "Password"));
}

ProxyCredentialsDialog::ProxyCredentialsDialog(const QNetworkProxy &proxy, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_ProxyCredentialsDialog)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    setUserName(proxy.user());
    setPassword(proxy.password());
    const QString proxyString = QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
    ui->infotext->setText(ui->infotext->text().arg(proxyString));
}

ProxyCredentialsDialog::~ProxyCredentialsDialog() = default;

QString ProxyCredentialsDialog::userName() const
{
    return ui->usernameLineEdit->text();
}

void ProxyCredentialsDialog::setUserName(const QString &username)
{
    ui->usernameLineEdit->setText(username);
}

QString ProxyCredentialsDialog::password() const
{
    return ui->passwordLineEdit->text();
}

void ProxyCredentialsDialog::setPassword(const QString &password)
{
    ui->passwordLineEdit->setText(password);
}

} // namespace Tavlo
