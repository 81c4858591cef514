// Reading of config.xml into Tavlo::Settings.

#include "errors.h"
#include "globals.h"
#include "settings.h"
#include "settings_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

namespace Tavlo {

namespace {

const QStringList &knownElements()
{
    static const QStringList elements = {
        QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Title"),
        QStringLiteral("Publisher"), QStringLiteral("ProductUrl"), QStringLiteral("TargetDir"),
        QStringLiteral("AdminTargetDir"), QStringLiteral("InstallerApplicationIcon"),
        QStringLiteral("InstallerWindowIcon"), QStringLiteral("Logo"), QStringLiteral("Watermark"),
        QStringLiteral("Banner"), QStringLiteral("Background"), QStringLiteral("PageListPixmap"),
        QStringLiteral("AliasDefinitionsFile"), QStringLiteral("StartMenuDir"),
        QStringLiteral("MaintenanceToolName"), QStringLiteral("MaintenanceToolIniFile"),
        QStringLiteral("MaintenanceToolAlias"), QStringLiteral("RemoveTargetDir"),
        QStringLiteral("LocalCacheDir"), QStringLiteral("PersistentLocalCache"),
        QStringLiteral("RunProgram"), QStringLiteral("RunProgramArguments"),
        QStringLiteral("RunProgramDescription"), QStringLiteral("DependsOnLocalInstallerBinary"),
        QStringLiteral("AllowSpaceInPath"), QStringLiteral("AllowNonAsciiCharacters"),
        QStringLiteral("AllowRepositoriesForOfflineInstaller"),
        QStringLiteral("DisableAuthorizationFallback"), QStringLiteral("DisableCommandLineInterface"),
        QStringLiteral("WizardStyle"), QStringLiteral("StyleSheet"), QStringLiteral("TitleColor"),
        QStringLiteral("WizardDefaultWidth"), QStringLiteral("WizardDefaultHeight"),
        QStringLiteral("WizardMinimumWidth"), QStringLiteral("WizardMinimumHeight"),
        QStringLiteral("WizardShowPageList"), QStringLiteral("ProductImages"),
        QStringLiteral("RepositorySettingsPageVisible"), QStringLiteral("TargetConfigurationFile"),
        QStringLiteral("RemoteRepositories"), QStringLiteral("Translations"),
        QStringLiteral("UrlQueryString"), QStringLiteral("ControlScript"),
        QStringLiteral("CreateLocalRepository"), QStringLiteral("InstallActionColumnVisible"),
        QStringLiteral("SupportsModify"), QStringLiteral("AllowUnstableComponents"),
        QStringLiteral("SaveDefaultRepositories"), QStringLiteral("RepositoryCategories"),
        QStringLiteral("UsageStatisticsServer"), QStringLiteral("UsageStatisticsToken"),
    };
    return elements;
}

QString unexpectedElement(QStringView name)
{
    return QStringLiteral("Unexpected element \"%1\".").arg(name);
}

QString unexpectedAttribute(QStringView name)
{
    return QStringLiteral("Unexpected attribute for element \"%1\".").arg(name);
}

// What a category's repository list says about the category itself.
struct CategoryInfo
{
    QString displayName;
    QString tooltip;
    bool preselected = false;
};

class SettingsReader
{
public:
    SettingsReader(QIODevice *device, const QString &fileName, Settings::ParseMode mode)
        : m_reader(device)
        , m_fileName(fileName)
        , m_mode(mode)
    {}

    QXmlStreamReader &reader() { return m_reader; }

    // Strict mode makes the finding the reader's error; relaxed mode only
    // logs it and reads on.
    void report(const QString &finding)
    {
        if (m_mode == Settings::Strict) {
            m_reader.raiseError(finding);
            return;
        }
        qCWarning(lcInstallerInstallLog()).noquote().nospace()
            << "Ignoring following settings reader error in " << m_fileName
            << ", line " << m_reader.lineNumber() << ", column " << m_reader.columnNumber()
            << ": " << finding;
    }

    QStringList readList(const QString &itemName);
    QVariantMap readProductImages();
    QSet<Repository> readRepositories(CategoryInfo *category);
    void readCategories(Settings *target);

private:
    QXmlStreamReader m_reader;
    QString m_fileName;
    Settings::ParseMode m_mode;
};

QStringList SettingsReader::readList(const QString &itemName)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList items;
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            if (!m_reader.isWhitespace())
                items += m_reader.text().toString().split(whitespace, Qt::SkipEmptyParts);
        } else if (token == QXmlStreamReader::StartElement) {
            if (!m_reader.attributes().isEmpty()) {
                report(unexpectedAttribute(m_reader.name()));
                break;
            }
            if (m_reader.name() != itemName) {
                report(unexpectedElement(m_reader.name()));
                break;
            }
            items.append(m_reader.readElementText());
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
        if (m_reader.hasError())
            break;
    }
    return items;
}

QVariantMap SettingsReader::readProductImages()
{
    QVariantMap images;
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() != QLatin1String("ProductImage"))
            continue;
        QString image;
        QString link;
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() == QLatin1String("Image"))
                image = m_reader.readElementText();
            else if (m_reader.name() == QLatin1String("Url"))
                link = m_reader.readElementText();
        }
        images.insert(image, link);
    }
    return images;
}

// Reads a RemoteRepositories element. Without a category (the top level)
// the category texts are read and dropped.
QSet<Repository> SettingsReader::readRepositories(CategoryInfo *category)
{
    CategoryInfo dropped;
    CategoryInfo *info = category ? category : &dropped;

    QSet<Repository> repositories;
    while (m_reader.readNextStartElement()) {
        const QStringView name = m_reader.name();
        if (name == QLatin1String("Repository")) {
            Repository repository(QUrl(), true, false);
            while (m_reader.readNextStartElement()) {
                const QStringView child = m_reader.name();
                if (child == QLatin1String("Url")) {
                    repository.setUrl(QUrl(m_reader.readElementText(), QUrl::TolerantMode));
                } else if (child == QLatin1String("Username")) {
                    repository.setUsername(m_reader.readElementText());
                } else if (child == QLatin1String("Password")) {
                    repository.setPassword(m_reader.readElementText());
                } else if (child == QLatin1String("DisplayName")) {
                    repository.setDisplayName(m_reader.readElementText());
                } else if (child == QLatin1String("Enabled")) {
                    repository.setEnabled(m_reader.readElementText().toInt() != 0);
                } else {
                    report(unexpectedElement(child));
                    if (!m_reader.attributes().isEmpty())
                        report(unexpectedAttribute(child));
                }
            }
            if (category && !category->displayName.isEmpty())
                repository.setCategoryName(category->displayName);
            repositories.insert(repository);
        } else if (name == QLatin1String("DisplayName")) {
            info->displayName = m_reader.readElementText();
        } else if (name == QLatin1String("Tooltip")) {
            info->tooltip = m_reader.readElementText();
        } else if (name == QLatin1String("Preselected")) {
            info->preselected = m_reader.readElementText() == QLatin1String("true");
        } else {
            report(unexpectedElement(name));
            if (!m_reader.attributes().isEmpty())
                report(unexpectedAttribute(name));
        }
    }
    return repositories;
}

void SettingsReader::readCategories(Settings *target)
{
    QSet<RepositoryCategory> categories;
    QString title;
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() == QLatin1String("RemoteRepositories")) {
            CategoryInfo info;
            const QSet<Repository> repositories = readRepositories(&info);
            RepositoryCategory category;
            category.setRepositories(repositories, false);
            category.setDisplayName(info.displayName);
            category.setTooltip(info.tooltip);
            category.setEnabled(info.preselected);
            categories.insert(category);
        } else if (m_reader.name() == QLatin1String("RepositoryCategoryDisplayname")) {
            title = m_reader.readElementText();
        }
    }
    target->addRepositoryCategories(categories);
    if (!title.isEmpty())
        target->setRepositoryCategoryDisplayName(title);
}

} // namespace

Settings Settings::fromFileAndPrefix(const QString &path, const QString &prefix, ParseMode parseMode)
{
    const QString overrideConfig = QStringLiteral(":/overrideconfig.xml");
    QFile file(QFile::exists(overrideConfig) ? overrideConfig : path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QCoreApplication::translate("Settings",
            "Cannot open settings file %1 for reading: %2").arg(path, file.errorString()));
    }

    SettingsReader settingsReader(&file, file.fileName(), parseMode);
    QXmlStreamReader &reader = settingsReader.reader();
    if (reader.readNextStartElement() && reader.name() != QLatin1String("Installer"))
        reader.raiseError(QStringLiteral("Unexpected element \"%1\" as root element.").arg(reader.name()));

    Settings s;
    Private *d = s.d.data();
    d->setValue(QStringLiteral("Prefix"), prefix);

    const QStringList &elements = knownElements();
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (!elements.contains(name))
            settingsReader.report(unexpectedElement(name));
        if (!reader.attributes().isEmpty())
            settingsReader.report(unexpectedAttribute(name));
        if (d->m_data.contains(name))
            reader.raiseError(QStringLiteral("Element \"%1\" has been defined before.").arg(name));

        if (name == QLatin1String("Translations")) {
            s.setTranslations(settingsReader.readList(QStringLiteral("Translation")));
        } else if (name == QLatin1String("RunProgramArguments")) {
            s.setRunProgramArguments(settingsReader.readList(QStringLiteral("Argument")));
        } else if (name == QLatin1String("ProductImages")) {
            s.setProductImages(settingsReader.readProductImages());
        } else if (name == QLatin1String("RemoteRepositories")) {
            s.addDefaultRepositories(settingsReader.readRepositories(nullptr));
        } else if (name == QLatin1String("RepositoryCategories")) {
            settingsReader.readCategories(&s);
        } else {
            d->setValue(name, reader.readElementText(QXmlStreamReader::SkipChildElements));
        }
    }

    if (reader.hasError()) {
        throw Error(QStringLiteral("Error in %1, line %2, column %3: %4").arg(path)
            .arg(reader.lineNumber()).arg(reader.columnNumber()).arg(reader.errorString()));
    }

    if (d->m_data.value(QStringLiteral("Name")).toString().isEmpty())
        throw Error(QStringLiteral("Missing or empty <Name> tag in %1.").arg(file.fileName()));
    if (d->m_data.value(QStringLiteral("Version")).toString().isEmpty())
        throw Error(QStringLiteral("Missing or empty <Version> tag in %1.").arg(file.fileName()));

    const auto setDefault = [d](const QString &key, const QVariant &value) {
        if (!d->m_data.contains(key))
            d->setValue(key, value);
    };
    const auto setDefaultWhenEmpty = [d](const QString &key, const QString &value) {
        if (d->m_data.value(key).toString().isEmpty())
            d->setValue(key, value);
    };
    setDefault(QStringLiteral("InstallerApplicationIcon"), QStringLiteral(":/installer"));
    setDefault(QStringLiteral("InstallerWindowIcon"),
               QString(QStringLiteral(":/installer") + systemIconSuffix()));
    setDefault(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
    setDefaultWhenEmpty(QStringLiteral("MaintenanceToolName"),
        d->m_data.value(QStringLiteral("UninstallerName"), QStringLiteral("maintenancetool")).toString());
    setDefaultWhenEmpty(QStringLiteral("TargetConfigurationFile"), QStringLiteral("components.xml"));
    setDefaultWhenEmpty(QStringLiteral("MaintenanceToolIniFile"),
        d->m_data.value(QStringLiteral("UninstallerIniFile"),
                        QString(s.maintenanceToolName() + QLatin1String(".ini"))).toString());
    setDefault(QStringLiteral("DependsOnLocalInstallerBinary"), false);
    setDefault(QStringLiteral("RepositorySettingsPageVisible"), true);
    setDefault(QStringLiteral("CreateLocalRepository"), false);
    setDefault(QStringLiteral("InstallActionColumnVisible"), false);
    setDefault(QStringLiteral("AllowUnstableComponents"), false);
    setDefault(QStringLiteral("SaveDefaultRepositories"), true);
    return s;
}

} // namespace Tavlo
