#ifndef TAVLO_CREDENTIALSCASE_H
#define TAVLO_CREDENTIALSCASE_H

#include <QtCore/QString>
#include <QtCore/QStringList>

// One installation whose credentials are typed on a terminal: a repository
// on nginx behind basic auth ("reader", "s3cret-repo") and/or a forward
// proxy named by http_proxy that answers 407 until it gets "traveller" and
// "s3cret-proxy". The test's _data() adds the columns and rows, its test
// function calls verify().
namespace CredentialsCase {

QString user();
QString password();
QString proxyUser();
QString proxyPassword();
QStringList serverAsked();
// %1 stands for the proxy's port.
QStringList proxyAsked();

void addColumns();
void addRow(const char *name, bool serverAuth, bool proxy, const QStringList &answers,
            bool succeeds, const QStringList &messages);
void verify();

} // namespace CredentialsCase

#endif // TAVLO_CREDENTIALSCASE_H
