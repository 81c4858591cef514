#ifndef TAVLO_SERVERAUTHENTICATIONDIALOG_H
#define TAVLO_SERVERAUTHENTICATIONDIALOG_H

#include <QtWidgets/QDialog>

#include <memory>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;

namespace Tavlo {

class FileTaskItem;

class Ui_ServerAuthenticationDialog
{
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *userEdit = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *siteDescription = nullptr;
    QSpacerItem *verticalSpacer = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Asks for the login a repository server wants. message names the realm and
// the host; the item's authenticator fills the fields in.
class ServerAuthenticationDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ServerAuthenticationDialog)

public:
    ServerAuthenticationDialog(const QString &message, const FileTaskItem &item);
    ~ServerAuthenticationDialog() override;

    QString user() const;
    QString password() const;

private:
    std::unique_ptr<Ui_ServerAuthenticationDialog> ui;
};

} // namespace Tavlo

#endif // TAVLO_SERVERAUTHENTICATIONDIALOG_H
