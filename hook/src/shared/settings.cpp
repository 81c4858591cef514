#include "settings.h"

#include "environment.h"
#include "fdir.h"
#include "ffile.h"
#include "ffileinfo.h"
#include "fstring.h"
#include "fstringlist.h"
#include "ftextstream.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QtDebug>

namespace Wexel {

using EntryMap = QMap<QString, QString>;

class SettingsPrivate
{
public:
    QByteArray localFileName() const { return fileName.toLocal8Bit(); }

    QMap<QString, EntryMap> groups;
    QString fileName;
    bool modified = false;
    bool expandEnvironment = false;
};

Settings::Settings(const QString &dir, const QString &file)
    : Settings(dir + QLatin1Char('/') + file)
{
}

Settings::Settings(const QString &path)
    : d_ptr(new SettingsPrivate)
{
    d_ptr->fileName = path;
    parse();
}

Settings::~Settings()
{
    if (d_ptr->modified)
        flush();
}

QString Settings::settingsDir()
{
    return FDir::homeDirPath();
}

QString Settings::wexelSettingsDir()
{
    QString dir = Environment::getVariableAsQString("WEXEL_USER_SETTINGS_DIR");
    if (dir.isEmpty())
        dir = settingsDir() + QLatin1String("/.wexel");
    FDir::mkpath(dir);
    return dir;
}

QString Settings::userSettingsDir()
{
    return wexelSettingsDir() + QLatin1String("/ver1");
}

QString Settings::defaultGroup()
{
    return QStringLiteral("General");
}

QString Settings::fileName() const
{
    return d_func()->fileName;
}

bool Settings::isModified() const
{
    return d_func()->modified;
}

void Settings::setExpandEnvironment(bool expand)
{
    d_func()->expandEnvironment = expand;
}

bool Settings::expandEnvironment() const
{
    return d_func()->expandEnvironment;
}

QStringList Settings::groupList() const
{
    return d_func()->groups.keys();
}

bool Settings::hasGroup(const QString &group) const
{
    return d_func()->groups.contains(group);
}

QStringList Settings::subkeyList(const QString &group, const QString &key) const
{
    return subkeyOrEntryList(group, key, true);
}

QStringList Settings::entryList(const QString &group, const QString &key) const
{
    return subkeyOrEntryList(group, key, false);
}

QStringList Settings::subkeyOrEntryList(const QString &group, const QString &key, bool subkeys) const
{
    Q_D(const Settings);
    QStringList list;
    const auto found = d->groups.constFind(group);
    if (found == d->groups.cend())
        return list;
    QString prefix = normalizeKey(key);
    if (!prefix.isEmpty())
        prefix += QLatin1Char('/');
    // Keys are sorted, so those with the prefix follow each other.
    for (auto it = found->lowerBound(prefix); it != found->cend() && it.key().startsWith(prefix); ++it) {
        const QString rest = it.key().mid(prefix.size());
        const int slash = FString::find(rest, QLatin1Char('/'), 0);
        if (subkeys) {
            if (slash >= 0 && FStringList::find(list, rest.left(slash)) < 0)
                list.append(rest.left(slash));
        } else if (slash < 0) {
            list.append(rest);
        }
    }
    return list;
}

bool Settings::readRawEntry(const QString &group, const QString &key, QString *value) const
{
    Q_D(const Settings);
    const auto found = d->groups.constFind(group);
    if (found == d->groups.cend())
        return false;
    const auto entry = found->constFind(normalizeKey(key));
    if (entry == found->cend())
        return false;
    if (value)
        *value = entry.value();
    return true;
}

QString Settings::readEntry(const QString &group, const QString &key, const QString &defaultValue) const
{
    QString value;
    if (!readRawEntry(group, key, &value) || !unquoteString(value))
        return defaultValue;
    if (d_func()->expandEnvironment)
        expandEnvironmentVariables(value);
    return value;
}

QStringList Settings::readListEntry(const QString &group, const QString &key, const QStringList &defaultValue) const
{
    QString raw;
    QStringList list;
    if (!readRawEntry(group, key, &raw) || !unquoteStringList(raw, list))
        return defaultValue;
    if (d_func()->expandEnvironment) {
        for (QString &item : list)
            expandEnvironmentVariables(item);
    }
    return list;
}

int Settings::readNumEntry(const QString &group, const QString &key, int defaultValue) const
{
    QString raw;
    if (!readRawEntry(group, key, &raw))
        return defaultValue;
    bool ok = false;
    const int value = FString::stripWhiteSpace(raw).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

int Settings::readNumEntry(const QString &key, int defaultValue) const
{
    return readNumEntry(defaultGroup(), key, defaultValue);
}

double Settings::readDoubleEntry(const QString &group, const QString &key, double defaultValue) const
{
    QString raw;
    if (!readRawEntry(group, key, &raw))
        return defaultValue;
    bool ok = false;
    const double value = FString::stripWhiteSpace(raw).toDouble(&ok);
    return ok ? value : defaultValue;
}

bool Settings::readBoolEntry(const QString &group, const QString &key, bool defaultValue) const
{
    QString raw;
    if (!readRawEntry(group, key, &raw))
        return defaultValue;
    QString text = FString::stripWhiteSpace(raw);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        return number != 0;
    const QString upper = FString::upper(text);
    if (upper == QLatin1String("TRUE"))
        return true;
    if (upper == QLatin1String("FALSE"))
        return false;
    return defaultValue;
}

void Settings::writeEntry(const QString &group, const QString &key, const QString &value)
{
    writeRawEntry(group, key, quoteString(value));
}

void Settings::writeEntry(const QString &group, const QString &key, const char *value)
{
    writeEntry(group, key, QString::fromUtf8(value));
}

void Settings::writeEntry(const QString &group, const QString &key, const QStringList &value)
{
    QStringList quoted;
    quoted.reserve(value.size());
    for (const QString &item : value)
        quoted.append(quoteString(item));
    writeRawEntry(group, key, quoted.join(QLatin1Char(',')));
}

void Settings::writeEntry(const QString &group, const QString &key, int value)
{
    writeRawEntry(group, key, QString::number(value, 10));
}

void Settings::writeEntry(const QString &group, const QString &key, double value)
{
    writeRawEntry(group, key, QString::number(value, 'g', 6));
}

void Settings::writeEntry(const QString &group, const QString &key, bool value)
{
    writeRawEntry(group, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Settings::writeRawEntry(const QString &group, const QString &key, const QString &raw)
{
    Q_D(Settings);
    d->groups[group].insert(normalizeKey(key), raw);
    d->modified = true;
}

void Settings::removeEntry(const QString &group, const QString &key)
{
    Q_D(Settings);
    const auto found = d->groups.find(group);
    if (found == d->groups.end()) {
        qWarning("Wexel::Settings::removeEntry: group '%s' not found in %s", group.toLocal8Bit().constData(),
                 d->localFileName().constData());
        return;
    }
    found->remove(normalizeKey(key));
    d->modified = true;
}

bool Settings::flush()
{
    Q_D(const Settings);
    const QString dir = FFileInfo::dirPath(d->fileName, true);
    if (!QFileInfo::exists(dir) && !FDir::mkpath(dir)) {
        qWarning("Wexel::Settings::flush: could not create directory `%s'.", dir.toLocal8Bit().constData());
        return false;
    }
    FFile file(d->fileName);
    if (!file.open(FFile::WriteOnly | FFile::Text)) {
        qWarning("Wexel::Settings::flush: could not open file `%s' for writing", d->localFileName().constData());
        return false;
    }
    QTextStream stream(&file.file());
    FTextStream::setEncoding(stream, FTextStream::UTF8);
    for (auto group = d->groups.cbegin(); group != d->groups.cend(); ++group) {
        stream << '[' << group.key() << "]\n";
        for (auto entry = group->cbegin(); entry != group->cend(); ++entry)
            stream << entry.key() << " = " << FString::stripWhiteSpace(entry.value()) << '\n';
        stream << '\n';
    }
    stream.flush();
    // A full disk must not pass for a written file.
    return stream.status() == QTextStream::Ok && file.file().flush() && file.file().error() == QFileDevice::NoError;
}

void Settings::parse()
{
    Q_D(Settings);
    FFile file(d->fileName);
    if (!file.exists())
        return;
    if (!file.open(FFile::ReadOnly | FFile::Text)) {
        qWarning("Wexel::Settings::parse: could not open file `%s' for reading", d->localFileName().constData());
        return;
    }
    QTextStream stream(&file.file());
    FTextStream::setEncoding(stream, FTextStream::UTF8);
    EntryMap *current = nullptr;
    QString currentName;
    QString line;
    while (stream.readLineInto(&line)) {
        line = FString::stripWhiteSpace(line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            currentName = line.mid(1);
            if (currentName.endsWith(QLatin1Char(']')))
                currentName.chop(1);
            current = &d->groups[currentName];
            current->clear();
            continue;
        }
        if (!current) {
            qWarning("Wexel::Settings::parse: in file %s: line `%s' not in a group", d->localFileName().constData(),
                     line.toLocal8Bit().constData());
            return;
        }
        const int equals = FString::find(line, QLatin1Char('='), 0);
        if (equals < 0) {
            qWarning("Wexel::Settings::parse: in file %s: corrupted line `%s' in group `%s'",
                     d->localFileName().constData(), line.toLocal8Bit().constData(),
                     currentName.toLocal8Bit().constData());
            return;
        }
        current->insert(FString::stripWhiteSpace(line.left(equals)), line.mid(equals + 1));
    }
}

QString Settings::normalizeKey(const QString &key)
{
    QString normal = key;
    if (normal.startsWith(QLatin1Char('/')))
        normal.remove(0, 1);
    if (normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    normal.replace(QLatin1Char('='), QLatin1Char('_'));
    normal.replace(QLatin1String("//"), QLatin1String("/"));
    return normal;
}

QString Settings::quoteString(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': quoted += QLatin1String("\\\\"); break;
        case '"': quoted += QLatin1String("\\\""); break;
        case '\n': quoted += QLatin1String("\\n"); break;
        case '\r': quoted += QLatin1String("\\r"); break;
        case '\t': quoted += QLatin1String("\\t"); break;
        default: quoted += c; break;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool Settings::unquoteStringList(const QString &raw, QStringList &list) const
{
    enum State { Outside, Inside, Escape };
    State state = Outside;
    QString item;
    for (const QChar c : raw) {
        const char16_t code = c.unicode();
        switch (state) {
        case Outside:
            if (code == '"')
                state = Inside;
            break;
        case Inside:
            if (code == '"') {
                list.append(item);
                item.clear();
                state = Outside;
            } else if (code == '\\') {
                state = Escape;
            } else {
                item += c;
            }
            break;
        case Escape:
            if (code >= 0x100) {
                qWarning("Wexel::Settings: unknown quoted character with hex code 0x%x in %s", unsigned(code),
                         d_func()->localFileName().constData());
                return false;
            }
            switch (code) {
            case '"': item += QLatin1Char('"'); break;
            case '\\': item += QLatin1Char('\\'); break;
            case 'n': item += QLatin1Char('\n'); break;
            case 'r': item += QLatin1Char('\r'); break;
            case 't': item += QLatin1Char('\t'); break;
            default:
                qWarning("Wexel::Settings: unknown quoted character '%c' (0x%x) in %s", char(code), unsigned(code),
                         d_func()->localFileName().constData());
                return false;
            }
            state = Inside;
            break;
        }
    }
    if (state != Outside) {
        qWarning("Wexel::Settings: string not delimited by quotes in %s", d_func()->localFileName().constData());
        return false;
    }
    return true;
}

bool Settings::unquoteString(QString &text) const
{
    QStringList list;
    if (!unquoteStringList(text, list))
        return false;
    if (list.size() != 1) {
        qWarning("Wexel::Settings: entry is not a string in %s", d_func()->localFileName().constData());
        return false;
    }
    text = list.first();
    return true;
}

void Settings::expandEnvironmentVariables(QString &text) const
{
    int position = 0;
    int insertions = 0;
    while (insertions < MaxExpansions) {
        const int dollar = FString::find(text, QLatin1Char('$'), position);
        if (dollar < 0)
            return;
        const QChar next = dollar + 1 < text.size() ? text.at(dollar + 1) : QChar();
        if (next == QLatin1Char('$')) {
            text.remove(dollar, 1);
            position = dollar + 1;
        } else if (next == QLatin1Char('(')) {
            const int close = FString::find(text, QLatin1Char(')'), dollar + 2);
            if (close < 0)
                return;
            const QString name = text.mid(dollar + 2, close - dollar - 2);
            const QString value = Environment::getVariableAsQString(name.toStdString());
            if (!value.isEmpty()) {
                text.replace(dollar, close - dollar + 1, value);
                ++insertions;
            }
            position = dollar + 2;
        } else {
            position = dollar + 1;
        }
    }
}

} // namespace Wexel
