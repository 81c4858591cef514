/*
 * Lays out a login dialog by hand in a grid and fills it from a download item. The constructor
 * first lets setupUi build, name and wire the widgets, then puts the caller's message and the
 * known login over the placeholder texts. The widgets are children of the dialog, so the Ui object
 * only keeps pointers to them. After the dialog has run, user() and password() read the fields
 * directly.
 */
#include "serverauthenticationdialog.h"

#include "filetaskitem.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>

namespace Tavlo {

void Ui_ServerAuthenticationDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Tavlo__ServerAuthenticationDialog"));
    dialog->resize(330, 137);
    gridLayout = new QGridLayout(dialog);
    // The grid is filled out of order: row 0 holds the explanation, 1 the site, 2 the user, 3 the
    // password, 4 the spacer and 5 the buttons. The order of creation decides how Tab moves the
    // focus: user, password, buttons.
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(false);
    gridLayout->addWidget(label, 0, 0, 1, 2);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 2, 0, 1, 1);
    userEdit = new QLineEdit(dialog);
    userEdit->setObjectName(QStringLiteral("userEdit"));
    gridLayout->addWidget(userEdit, 2, 1, 1, 1);
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 3, 0, 1, 1);
    passwordEdit = new QLineEdit(dialog);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(passwordEdit, 3, 1, 1, 1);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    gridLayout->addWidget(buttonBox, 5, 0, 1, 2);
    label_4 = new QLabel(dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    gridLayout->addWidget(label_4, 1, 0, 1, 1);
    siteDescription = new QLabel(dialog);
    siteDescription->setObjectName(QStringLiteral("siteDescription"));
    QFont font;
    font.setBold(true);
    font.setWeight(QFont::Bold);
    siteDescription->setFont(font);
    siteDescription->setWordWrap(true);
    // The realm is the server's own text.
    siteDescription->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(siteDescription, 1, 1, 1, 1);
    // Row 4 alone expands, so extra height goes between the fields and the buttons. The layout
    // owns the spacer, which is no child of the dialog.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 4, 0, 1, 1);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Looks children up by object name, so it must run after they are all named.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ServerAuthenticationDialog::retranslateUi(QDialog *dialog)
{
    const char *context = "Tavlo::ServerAuthenticationDialog";
    dialog->setWindowTitle(QCoreApplication::translate(context, "Server Requires Authentication"));
    label->setText(QCoreApplication::translate(context, "You need to supply a username and password to access this site."));
    label_2->setText(QCoreApplication::translate(context, "Username:"));
    label_3->setText(QCoreApplication::translate(context, "Password:"));
    label_4->setText(QString());
    // Only a placeholder. Calling retranslateUi() again brings it back, and the message must then
    // be set anew.
    siteDescription->setText(QCoreApplication::translate(context, "%1 at %2"));
}

ServerAuthenticationDialog::ServerAuthenticationDialog(const QString &message, const FileTaskItem &item)
    : ui(new Ui_ServerAuthenticationDialog)
{
    ui->setupUi(this);
    ui->siteDescription->setText(message);
    // Changing window flags hides a visible widget, so this belongs before the dialog is shown.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // If the item holds no authenticator, value() yields a default one and both fields start
    // empty.
    const QAuthenticator authenticator = item.value(AuthenticatorRole).value<QAuthenticator>();
    ui->userEdit->setText(authenticator.user());
    ui->passwordEdit->setText(authenticator.password());
}

// Frees the struct of pointers; the widgets go with the dialog as its children.
ServerAuthenticationDialog::~ServerAuthenticationDialog() = default;

// The text is returned as typed, untrimmed, and also after Cancel, so callers must look at the
// dialog's result first.
QString ServerAuthenticationDialog::user() const
{
    return ui->userEdit->text();
}

QString ServerAuthenticationDialog::password() const
{
    return ui->passwordEdit->text();
}

} // namespace Tavlo
