#ifndef TAVLO_UTILS_H
#define TAVLO_UTILS_H

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
class QIODevice;
struct QMetaObject;
QT_END_NAMESPACE

class CommandLineParser;

namespace Tavlo {

// Console and text helpers.
void askForCredentials(QString *username, QString *password, const QString &usernameTitle,
                       const QString &passwordTitle);
QString enumToString(const QMetaObject &metaObject, const char *enumName, int value);
QRegularExpression commaRegExp();
// The text split at commaRegExp() with the empty parts left out, without
// running the expression: name lists are split for every component.
QStringList splitCommaList(const QString &text);
QString htmlToString(const QString &html);
bool containsReservedCharacters(QString *errorString, const QStringList &packageNames);

// Process, hash, locale and text helpers.
void uiDetachedWait(int ms);
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, qint64 *pid = nullptr);

QByteArray calculateHash(QIODevice *device, QCryptographicHash::Algorithm algorithm);
QByteArray calculateHash(const QString &path, QCryptographicHash::Algorithm algorithm);

QString replaceWindowsEnvironmentVariables(const QString &str);
QString replaceVariables(const QHash<QString, QString> &vars, const QString &str);

// The options of the group that are set, in group order, when two or more are.
QStringList checkMutualOptions(const CommandLineParser &parser, const QStringList &options);

QStringList parseCommandLineArgs(int argc, char **argv);
QStringList localeCandidates(const QString &locale);

// Writes the text in the local 8-bit encoding, up to its first NUL character.
std::ostream &operator<<(std::ostream &os, const QString &string);

} // namespace Tavlo

#endif // TAVLO_UTILS_H
