#include "utils.h"

#include "commandlineparser.h"
#include "consolereader.h"
#include "constants.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtGui/QTextDocument>

#include <functional>

namespace {

QString replaceMarkedNames(const QString &str, QChar marker,
                           const std::function<QString(const QString &)> &valueOf)
{
    QString result;
    int position = 0;
    while (true) {
        const int first = str.indexOf(marker, position);
        if (first < 0)
            break;
        const int second = str.indexOf(marker, first + 1);
        if (second < 0)
            break;
        result += str.mid(position, first - position);
        result += valueOf(str.mid(first + 1, second - first - 1));
        position = second + 1;
    }
    result += str.mid(position);
    return result;
}

} // namespace

namespace Tavlo {

void askForCredentials(QString *username, QString *password, const QString &usernameTitle,
                       const QString &passwordTitle)
{
    ConsoleReader console;
    const QByteArray user = console.ask(usernameTitle.toLocal8Bit());
    QByteArray secret = console.askHidden(passwordTitle.toLocal8Bit());

    *username = QString::fromUtf8(user);
    *password = QString::fromUtf8(secret);
    secret.fill('\0');
}

QString enumToString(const QMetaObject &metaObject, const char *enumName, int value)
{
    const int index = metaObject.indexOfEnumerator(enumName);
    if (index < 0)
        return QString();
    return QString::fromLatin1(metaObject.enumerator(index).valueToKey(value));
}

QRegularExpression commaRegExp()
{
    static const QRegularExpression regExp(QLatin1String("(, |,)"));
    return regExp;
}

QStringList splitCommaList(const QString &text)
{
    QStringList parts;
    if (text.isEmpty())
        return parts;
    // Every comma starts a separator, which takes one blank after it along.
    qsizetype from = 0;
    while (true) {
        const qsizetype comma = text.indexOf(u',', from);
        const qsizetype end = comma < 0 ? text.size() : comma;
        if (end > from)
            parts.append(text.sliced(from, end - from));
        if (comma < 0)
            break;
        from = comma + 1;
        if (from < text.size() && text.at(from) == u' ')
            ++from;
    }
    return parts;
}

namespace {

// Lists laid out as such renumber every item for each one added, which
// grows with the square of their length. Their plain text is the same as
// that of nested divisions, as long as every list and item is closed.
QString withoutLists(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(?:ul|ol|li)(?:\\s[^>]*)?>"),
                                        QRegularExpression::CaseInsensitiveOption);
    qsizetype opened = 0;
    qsizetype closed = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext())
        ++(it.next().capturedView(1).isEmpty() ? opened : closed);
    if (opened == 0 || opened != closed)
        return html;
    QString divisions = html;
    return divisions.replace(tag, QStringLiteral("<\\1div>"));
}

} // namespace

QString htmlToString(const QString &html)
{
    QTextDocument doc;
    // Headless runs have no font database: without a size of its own the
    // document's headings make Qt warn in the middle of the console output.
    QFont font = doc.defaultFont();
    font.setPixelSize(12);
    doc.setDefaultFont(font);
    doc.setHtml(withoutLists(html));
    return doc.toPlainText();
}

bool containsReservedCharacters(QString *errorString, const QStringList &packageNames)
{
    for (const QString &name : packageNames) {
        for (const QString &reserved : scReservedCharsInComponentName) {
            if (!name.contains(reserved))
                continue;
            *errorString = QString::fromLatin1("Error: The package directory '%1' contains reserved "
                                               "character '%2'. The character is reserved for separating "
                                               "the version number from the identifier. ").arg(name, reserved);
            return true;
        }
    }
    return false;
}

void uiDetachedWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(10);
    } while (timer.elapsed() < ms);
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, qint64 *pid)
{
    return QProcess::startDetached(program, arguments, workingDirectory, pid);
}

QByteArray calculateHash(QIODevice *device, QCryptographicHash::Algorithm algorithm)
{
    // A buffer per call, so hashes may be computed on several threads at once.
    static constexpr qint64 blockSize = 1024 * 1024;
    QByteArray buffer(blockSize, '\0');
    QCryptographicHash hash(algorithm);
    while (true) {
        const qint64 read = device->read(buffer.data(), blockSize);
        if (read <= 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    return hash.result();
}

QByteArray calculateHash(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return calculateHash(&file, algorithm);
}

QString replaceWindowsEnvironmentVariables(const QString &str)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return replaceMarkedNames(str, QLatin1Char('%'),
                              [&environment](const QString &name) { return environment.value(name); });
}

QString replaceVariables(const QHash<QString, QString> &vars, const QString &str)
{
    return replaceMarkedNames(str, QLatin1Char('@'),
                              [&vars](const QString &name) { return vars.value(name); });
}

QStringList checkMutualOptions(const CommandLineParser &parser, const QStringList &options)
{
    QStringList setOptions;
    for (const QString &option : options) {
        if (parser.parser().isSet(option))
            setOptions.append(option);
    }
    return setOptions.size() > 1 ? setOptions : QStringList();
}

QStringList parseCommandLineArgs(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(argv[i] ? QString::fromLocal8Bit(argv[i]) : QString());
    return arguments;
}

QStringList localeCandidates(const QString &locale)
{
    QStringList candidates = { locale };
    QString name = locale;
    while (name.lastIndexOf(QLatin1Char('-')) > 0) {
        name.truncate(name.lastIndexOf(QLatin1Char('-')));
        candidates.append(name);
    }
    return candidates;
}

std::ostream &operator<<(std::ostream &os, const QString &string)
{
    const QByteArray bytes = string.toLocal8Bit();
    return os << bytes.constData();
}

} // namespace Tavlo
