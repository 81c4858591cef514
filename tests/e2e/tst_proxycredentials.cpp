#include "credentialscase.h"

#include <QtTest/QtTest>

using namespace CredentialsCase;

// The proxy of http_proxy answers 407: its credentials are asked for on the
// terminal, asked again when it refuses them, and a refusal fails the
// installation; behind it the repository may ask for its own.
class tst_ProxyCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void install_data()
    {
        addColumns();
        addRow("typed", false, true, { proxyUser(), proxyPassword() }, true, proxyAsked());
        addRow("wrong, then right", false, true,
               { proxyUser(), QStringLiteral("wrong"), proxyUser(), proxyPassword() }, true,
               proxyAsked());
        addRow("refused", false, true, { QString() }, false,
               { proxyAsked().first(), QStringLiteral("Missing proxy credentials.") });
        addRow("then the server's", true, true,
               { proxyUser(), proxyPassword(), user(), password() }, true,
               proxyAsked() + serverAsked());
    }

    void install() { verify(); }
};

QTEST_GUILESS_MAIN(tst_ProxyCredentials)
#include "tst_proxycredentials.moc"
