#include "credentialscase.h"

#include <QtTest/QtTest>

using namespace CredentialsCase;

// A repository behind basic auth: the credentials are asked for on the
// terminal, asked again when the server refuses them, and the end of input
// fails the installation.
class tst_ServerCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void install_data()
    {
        addColumns();
        addRow("typed", true, false, { user(), password() }, true, serverAsked());
        addRow("wrong, then right", true, false,
               { user(), QStringLiteral("wrong"), user(), password() }, true, serverAsked());
        addRow("end of input", true, false, { QString() }, false,
               serverAsked() + QStringList { QStringLiteral("Authentication failed.") });
    }

    void install() { verify(); }
};

QTEST_GUILESS_MAIN(tst_ServerCredentials)
#include "tst_servercredentials.moc"
