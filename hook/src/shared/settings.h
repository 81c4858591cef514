#ifndef WEXEL_SETTINGS_H
#define WEXEL_SETTINGS_H

#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Wexel {

class SettingsPrivate;

// The hook's own ini-like files: groups of "key = value" lines whose values
// are numbers, booleans, quoted strings or lists of quoted strings. Values are
// kept as the raw text after the "=" and decoded on each read; a bad value
// warns and reads as the caller's default.
class Settings
{
public:
    Settings(const QString &dir, const QString &file);
    explicit Settings(const QString &path);
    // Writes the file again while anything was changed.
    virtual ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    static QString settingsDir();
    // WEXEL_USER_SETTINGS_DIR, else ~/.wexel; created on every call.
    static QString wexelSettingsDir();
    // Below wexelSettingsDir(); created only when a file is written there.
    static QString userSettingsDir();
    static QString defaultGroup();

    QString fileName() const;
    bool isModified() const;
    // Off at construction; when on, string and list reads replace $(NAME)
    // with the variable's value.
    void setExpandEnvironment(bool expand);
    bool expandEnvironment() const;

    QStringList groupList() const;
    bool hasGroup(const QString &group) const;
    // The names one level below the key that have further levels, and the
    // names directly below it.
    QStringList subkeyList(const QString &group, const QString &key) const;
    QStringList entryList(const QString &group, const QString &key) const;

    bool readRawEntry(const QString &group, const QString &key, QString *value) const;
    QString readEntry(const QString &group, const QString &key, const QString &defaultValue = QString()) const;
    QStringList readListEntry(const QString &group, const QString &key,
                              const QStringList &defaultValue = QStringList()) const;
    int readNumEntry(const QString &group, const QString &key, int defaultValue = 0) const;
    int readNumEntry(const QString &key, int defaultValue = 0) const;
    double readDoubleEntry(const QString &group, const QString &key, double defaultValue = 0.0) const;
    bool readBoolEntry(const QString &group, const QString &key, bool defaultValue = false) const;

    void writeEntry(const QString &group, const QString &key, const QString &value);
    void writeEntry(const QString &group, const QString &key, const char *value);
    void writeEntry(const QString &group, const QString &key, const QStringList &value);
    void writeEntry(const QString &group, const QString &key, int value);
    void writeEntry(const QString &group, const QString &key, double value);
    void writeEntry(const QString &group, const QString &key, bool value);
    void writeRawEntry(const QString &group, const QString &key, const QString &raw);
    void removeEntry(const QString &group, const QString &key);

    bool flush();

    // The encodings of keys and values, open for the tests and the fuzzer.
    static QString normalizeKey(const QString &key);
    static QString quoteString(const QString &text);
    bool unquoteString(QString &text) const;
    bool unquoteStringList(const QString &raw, QStringList &list) const;
    void expandEnvironmentVariables(QString &text) const;

    // A value's expansion stops after this many insertions, so a variable
    // whose value names itself cannot grow the text without end.
    static constexpr int MaxExpansions = 1024;

private:
    void parse();
    QStringList subkeyOrEntryList(const QString &group, const QString &key, bool subkeys) const;

    QScopedPointer<SettingsPrivate> d_ptr;
    Q_DECLARE_PRIVATE(Settings)
};

} // namespace Wexel

#endif // WEXEL_SETTINGS_H
