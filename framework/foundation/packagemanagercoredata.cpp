/*
 * Holds installer variables on top of the configuration and fills placeholders of the form @Name@
 * from both. Lookups ask the variable table first and the settings second; TargetDir takes its own
 * path, since its configured text may itself hold placeholders. The replace template calls
 * lookup(), which calls value() or targetDir(), and targetDir() may call replace once more for the
 * configured text. The constructor fills the table in a fixed order, because later entries are
 * expanded with the ones before.
 */
#include "packagemanagercoredata.h"

#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Tavlo {

namespace {
const QString scTargetDir = QStringLiteral("TargetDir");

QString sameText(const QString &text)
{
    return text;
}
}

class PackageManagerCoreData::Private
{
public:
    explicit Private(const PackageManagerCoreData *q)
        : q(q)
    {}

    // A placeholder that resolves to nothing; "cyclic" tells the caller that
    // the reason is a TargetDir referring to itself.
    struct Lookup
    {
        QString text;
        bool cyclic = false;
    };

    Lookup targetDir(const QVariant &defaultValue) const;
    Lookup lookup(const QString &name) const;

    template <typename Text, typename Decode, typename Encode>
    Text replace(const Text &input, Decode decode, Encode encode, bool *cyclic) const;

    const PackageManagerCoreData *q;
    mutable Settings m_settings;
    QHash<QString, QString> m_variables;
    // True only while targetDir() expands the configured text; a nested call reads it to detect
    // the cycle.
    mutable bool m_resolvingTargetDir = false;
};

PackageManagerCoreData::Private::Lookup
PackageManagerCoreData::Private::targetDir(const QVariant &defaultValue) const
{
    Lookup result;
    // An empty stored value counts as unset here, unlike for other variables, and falls through to
    // the settings.
    result.text = m_variables.value(scTargetDir);
    if (result.text.isEmpty()) {
        // A configured TargetDir may name @TargetDir@ itself; resolving it
        // again from inside would never end.
        if (m_resolvingTargetDir) {
            result.cyclic = true;
            return result;
        }
        m_resolvingTargetDir = true;
        const QString configured = m_settings.value(scTargetDir, defaultValue).toString();
        // With "@TargetDir@/app" configured, replace() asks for TargetDir, the nested call finds
        // the flag set and reports a cycle, and the text comes back as it was.
        result.text = replace(configured, sameText, sameText, &result.cyclic);
        m_resolvingTargetDir = false;
        if (result.cyclic) {
            qCWarning(lcInstallerInstallLog()).noquote()
                << "The configured target directory" << configured
                << "refers to itself; its placeholder is left unreplaced.";
        }
    }

    // Applies to stored and configured values alike: with the home directory /home/u, "~/app"
    // becomes "/home/u/app". The slash is cut off as well, because absoluteFilePath() returns
    // "/app" unchanged.
    if (result.text.startsWith(QLatin1String("~/")))
        result.text = QDir(QDir::homePath()).absoluteFilePath(result.text.mid(2));
    return result;
}

PackageManagerCoreData::Private::Lookup PackageManagerCoreData::Private::lookup(const QString &name) const
{
    // Asked directly, because value() hands back the text alone and would lose the cyclic flag.
    if (name == scTargetDir)
        return targetDir(QVariant());
    return { q->value(name).toString(), false };
}

// Either every placeholder of the input is replaced, or none: one that
// resolves to nothing returns the input unchanged. Inserted values are not
// scanned again.
template <typename Text, typename Decode, typename Encode>
Text PackageManagerCoreData::Private::replace(const Text &input, Decode decode, Encode encode,
                                              bool *cyclic) const
{
    const auto at = '@';
    Text result;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = input.indexOf(at, pos);
        if (open < 0)
            break;
        // A single "@" without a partner is plain text: "a@b" leaves the loop here and comes out
        // whole.
        const qsizetype close = input.indexOf(at, open + 1);
        if (close < 0)
            break;

        result += input.mid(pos, open - pos);
        const Lookup found = lookup(decode(input.mid(open + 1, close - open - 1)));
        if (found.cyclic) {
            *cyclic = true;
            return input;
        }
        // The partial result is dropped: "@HomeDir@/@Nope@" stays as it is when Nope has no value,
        // although HomeDir was found.
        if (found.text.isEmpty())
            return input;
        result += encode(found.text);
        pos = close + 1;
    }
    result += input.mid(pos);
    return result;
}

PackageManagerCoreData::PackageManagerCoreData(const QHash<QString, QString> &variables, bool isInstaller)
    : d(new Private(this))
{
    // User variables go in first and addNewVariable() never overwrites, so a variable given by the
    // caller wins over the values set below.
    setUserDefinedVariables(variables);
    addDynamicPredefinedVariables();

    addNewVariable(QStringLiteral("InstallerDirPath"), QCoreApplication::applicationDirPath());
    addNewVariable(QStringLiteral("InstallerFilePath"), QCoreApplication::applicationFilePath());
    addNewVariable(QStringLiteral("os"), QStringLiteral("x11"));

    const QString settingsFilePath = QStringLiteral(":/metadata/installer-config/config.xml");
    d->m_settings = Settings::fromFileAndPrefix(settingsFilePath,
        QFileInfo(settingsFilePath).absolutePath(), Settings::Relaxed);

    const Settings &s = d->m_settings;
    addNewVariable(QStringLiteral("ProductName"), s.applicationName());
    // ProductName is stored before version and title are expanded, and ProductVersion before the
    // title, so a title may use @ProductVersion@ in its expanded form.
    addNewVariable(QStringLiteral("ProductVersion"), replaceVariables(s.version()));
    addNewVariable(QStringLiteral("Title"), replaceVariables(s.title()));
    addNewVariable(QStringLiteral("Publisher"), s.publisher());
    addNewVariable(QStringLiteral("Url"), s.url());
    addNewVariable(QStringLiteral("Logo"), s.logo());
    addNewVariable(QStringLiteral("Watermark"), s.watermark());
    addNewVariable(QStringLiteral("Banner"), s.banner());
    addNewVariable(QStringLiteral("PageListPixmap"), s.pageListPixmap());
    if (!s.runProgramDescription().isEmpty())
        addNewVariable(QStringLiteral("RunProgramDescription"), s.runProgramDescription());

    if (isInstaller) {
        addNewVariable(scTargetDir, replaceVariables(s.targetDir()));
        addNewVariable(QStringLiteral("TargetConfigurationFile"), s.configurationFileName());
        addNewVariable(QStringLiteral("StartMenuDir"), replaceVariables(s.startMenuDir()));
    } else {
        addNewVariable(scTargetDir, QCoreApplication::applicationDirPath());
    }
    // Has to follow the two branches: before them, @TargetDir@ in this text could resolve to the
    // configured folder even where the program's own folder applies.
    addNewVariable(QStringLiteral("RemoveTargetDir"), replaceVariables(s.removeTargetDir()));
}

PackageManagerCoreData::~PackageManagerCoreData() = default;

// Drops predefined and user variables alike; only the constructor adds the predefined ones, so
// they do not come back by themselves.
void PackageManagerCoreData::clear()
{
    d->m_variables.clear();
    d->m_settings = Settings();
}

Settings &PackageManagerCoreData::settings() const
{
    return d->m_settings;
}

// A stored variable hides the setting of the same name even when its value is empty; TargetDir is
// the exception. The default reaches only the settings lookup.
QVariant PackageManagerCoreData::value(const QString &key, const QVariant &defaultValue,
                                       QSettings::Format format) const
{
    Q_UNUSED(format)
    if (key == scTargetDir)
        return d->targetDir(defaultValue).text;

    const auto it = d->m_variables.constFind(key);
    if (it != d->m_variables.cend())
        return it.value();
    return d->m_settings.value(key, defaultValue);
}

// Returns whether the table changed; a new key counts as a change even with an empty value.
bool PackageManagerCoreData::setValue(const QString &key, const QString &value)
{
    const auto it = d->m_variables.constFind(key);
    if (it != d->m_variables.cend() && it.value() == value)
        return false;
    d->m_variables.insert(key, value);
    return true;
}

bool PackageManagerCoreData::contains(const QString &key) const
{
    return d->m_variables.contains(key) || d->m_settings.containsValue(key);
}

// Searches the variables only. When several keys hold the value, as rootDir and RootDir may, which
// one is returned is not defined.
QString PackageManagerCoreData::key(const QString &value) const
{
    return d->m_variables.key(value);
}

QStringList PackageManagerCoreData::keys() const
{
    return d->m_variables.keys();
}

QString PackageManagerCoreData::replaceVariables(const QString &str) const
{
    // Every value of every component passes here; few hold a placeholder.
    if (!str.contains(u'@'))
        return str;
    bool cyclic = false;
    return d->replace(str, sameText, sameText, &cyclic);
}

// Names are decoded from and values encoded to the local 8-bit encoding, while bytes outside the
// placeholders are copied as they are.
QByteArray PackageManagerCoreData::replaceVariables(const QByteArray &ba) const
{
    bool cyclic = false;
    return d->replace(ba, [](const QByteArray &b) { return QString::fromLocal8Bit(b); },
                      [](const QString &s) { return s.toLocal8Bit(); }, &cyclic);
}

void PackageManagerCoreData::setUserDefinedVariables(const QHash<QString, QString> &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        d->m_variables.insert(it.key(), it.value());
}

// Keeps an existing entry and returns false, whereas setUserDefinedVariables() overwrites.
bool PackageManagerCoreData::addNewVariable(const QString &key, const QString &value)
{
    if (d->m_variables.contains(key))
        return false;
    d->m_variables.insert(key, value);
    return true;
}

void PackageManagerCoreData::addDynamicPredefinedVariables()
{
    const QString applications = QStringLiteral("/opt");
    const QString version = QStringLiteral("4.11.0");
    addNewVariable(QStringLiteral("rootDir"), QDir::rootPath());
    addNewVariable(QStringLiteral("homeDir"), QDir::homePath());
    addNewVariable(QStringLiteral("RootDir"), QDir::rootPath());
    addNewVariable(QStringLiteral("HomeDir"), QDir::homePath());
    addNewVariable(QStringLiteral("ApplicationsDir"), applications);
    addNewVariable(QStringLiteral("ApplicationsDirUser"), applications);
    addNewVariable(QStringLiteral("ApplicationsDirX86"), applications);
    addNewVariable(QStringLiteral("ApplicationsDirX64"), applications);
    addNewVariable(QStringLiteral("FrameworkVersion"), version);
    addNewVariable(QStringLiteral("TAVLO_VERSION_STR"), version);
}

} // namespace Tavlo
