#include "extensionmanagerbase.h"

#include "log.h"
#include "staticextensionregistry.h"
#include "tinyxmlqt.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

namespace Wexel {

namespace {

// Deeper markup would take the recursive parser beyond its stack.
constexpr int MaximumDescriptorDepth = 64;

const char *elementText(const TiXmlElement *element)
{
    const char *text = element->GetText();
    return text ? text : "";
}

bool isAlphanumeric(const std::string &text)
{
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

InMemoryExtensionConfiguration *parseConfiguration(const TiXmlElement *configuration, const char *path)
{
    auto *result = new InMemoryExtensionConfiguration;
    for (const TiXmlElement *setting = configuration->FirstChildElement(); setting;
         setting = setting->NextSiblingElement()) {
        if (setting->ValueStr() != "setting") {
            Log::warning("Found unknown element in configuration of extension file %s; expected <setting>", path);
            continue;
        }
        std::string name;
        std::list<std::string> values;
        for (const TiXmlElement *child = setting->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (child->ValueStr() == "name") {
                if (!name.empty())
                    Log::warning("Found multiple <name> elements in a single setting of the configuration of "
                                 "extension file %s",
                                 path);
                name = elementText(child);
            } else if (child->ValueStr() == "value") {
                values.push_back(elementText(child));
            } else {
                Log::warning("Found unknown element in configuration of extension file %s", path);
            }
        }
        if (name.empty()) {
            Log::warning("Ignoring setting with empty name found in configuration of extension file %s", path);
            continue;
        }
        if (result->hasSetting(name))
            Log::warning("Setting '%s' in configuration of extension file %s redefined", name.c_str(), path);
        result->addSetting(name, values);
    }
    return result;
}

} // namespace

bool InMemoryExtensionConfiguration::hasSetting(const std::string &name) const
{
    return m_settings.count(name) != 0;
}

const std::list<std::string> &InMemoryExtensionConfiguration::getSetting(const std::string &name) const
{
    return m_settings.at(name);
}

void InMemoryExtensionConfiguration::addSetting(const std::string &name, const std::list<std::string> &values)
{
    m_settings[name] = values;
}

int descriptorPriority(const char *text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

void ExtensionManagerBase::readPluginDescriptors(const QString &directory, PluginDescriptorSet &descriptors)
{
    Log::info("Reading wrapper extension descriptors from \"%s\"", directory.toUtf8().constData());
    const QDir dir(directory);
    const QFileInfoList files =
        dir.entryInfoList(QStringList(QStringLiteral("*.ext")), QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    std::set<std::string> names;
    unsigned count = 0;
    for (const QFileInfo &file : files) {
        const QByteArray path = QDir::toNativeSeparators(file.absoluteFilePath()).toUtf8();
        QFile device(file.absoluteFilePath());
        QByteArray content;
        if (device.open(QIODevice::ReadOnly | QIODevice::Text))
            content = device.readAll();
        else
            Log::warning("Failed to read extension file \"%s\": %s", path.constData(),
                         device.errorString().toUtf8().constData());

        if (TinyXMLQt::elementDepth(content) > MaximumDescriptorDepth) {
            Log::warning("Failed to parse extension file \"%s\": its elements nest too deeply", path.constData());
            continue;
        }
        TiXmlDocument document;
        TinyXMLQt::parse(document, content);
        if (document.Error()) {
            Log::warning("Failed to parse extension file \"%s\": %s", path.constData(), document.ErrorDesc());
            continue;
        }
        const TiXmlElement *root = document.RootElement();
        if (!root) {
            Log::warning("Failed to parse extension file \"%s\": no root element", path.constData());
            continue;
        }
        if (root->ValueStr() != "extension") {
            Log::warning("Failed to parse extension file \"%s\": invalid root element '%s' encountered.",
                         path.constData(), root->Value());
            continue;
        }

        PluginDescriptor descriptor;
        int priority = 1;
        for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string &tag = child->ValueStr();
            if (tag == "library") {
                descriptor.library = elementText(child);
            } else if (tag == "priority") {
                priority = descriptorPriority(elementText(child));
            } else if (tag == "name") {
                descriptor.name = elementText(child);
            } else if (tag == "namespace") {
                descriptor.nameSpace = elementText(child);
            } else if (tag == "configuration") {
                // An earlier one is dropped; only the kept one lives on.
                delete descriptor.configuration;
                descriptor.configuration = parseConfiguration(child, path.constData());
            }
        }
        if (!descriptor.configuration)
            descriptor.configuration = new InMemoryExtensionConfiguration;

        customizePluginDescriptor(&priority, &descriptor);

        bool skipped = false;
        if (descriptor.name.empty()) {
            Log::warning("Ignoring extension file \"%s\" since it has no name tag", path.constData());
            skipped = true;
        } else if (!isAlphanumeric(descriptor.name)) {
            Log::warning("Ignoring extension file \"%s\" since the name tag contains non-alphanumeric characters",
                         path.constData());
            skipped = true;
        } else if (!isAlphanumeric(descriptor.nameSpace)) {
            Log::warning("Ignoring extension file \"%s\" since the namespace tag contains non-alphanumeric "
                         "characters",
                         path.constData());
            skipped = true;
        } else if (names.count(descriptor.name)) {
            Log::warning("Ignoring extension file \"%s\" since another extension with the name \"%s\" already exists",
                         path.constData(), descriptor.name.c_str());
            skipped = true;
        } else if (priority < 0) {
            Log::info("Ignoring extension file \"%s\" since it has a negative priority", path.constData());
            skipped = true;
        }
        if (skipped) {
            delete descriptor.configuration;
            continue;
        }
        names.insert(descriptor.name);
        descriptors[priority].push_back(descriptor);
        ++count;
    }
    Log::info("Read %u wrapper extension descriptors", count);
}

void ExtensionManagerBase::loadPlugins(const QString &directory, const PluginDescriptorSet &descriptors)
{
    unsigned total = 0;
    for (const auto &entry : descriptors)
        total += unsigned(entry.second.size());
    const QByteArray dir = directory.toUtf8();
    Log::info("Loading %u wrapper extensions from \"%s\"", total, dir.constData());
    unsigned loaded = 0;
    for (const auto &entry : descriptors) {
        for (const PluginDescriptor &descriptor : entry.second) {
            Log::info("Loading wrapper extension %s", descriptor.name.c_str());
            const StaticExtensionRegistry::InitFunction init =
                StaticExtensionRegistry::initFunctionFor(descriptor.library);
            if (!init) {
                Log::warning("Failed to find init function for wrapper extension %s", descriptor.name.c_str());
                continue;
            }
            auto *extension = static_cast<Extension *>(init());
            if (!extension)
                continue;
            extension->setName(descriptor.name);
            extension->setNamespace(descriptor.nameSpace);
            extension->setConfiguration(descriptor.configuration);
            m_extensions.push_back(extension);
            extensionLoaded(extension);
            ++loaded;
        }
    }
    Log::info("Loaded %u out of %u wrapper extensions from \"%s\"", loaded, total, dir.constData());
}

void ExtensionManagerBase::load(const QString &subdirectory, const QString &baseDirectory)
{
    const QString directory = baseDirectory + QDir::separator() + QStringLiteral("extensions") + QDir::separator()
                              + subdirectory;
    loadFrom(directory);
}

void ExtensionManagerBase::loadFrom(const QString &directory)
{
    PluginDescriptorSet descriptors;
    readPluginDescriptors(directory, descriptors);
    loadPlugins(directory, descriptors);
    // A configuration lives on only with the extension that took it.
    for (const auto &entry : descriptors) {
        for (const PluginDescriptor &descriptor : entry.second) {
            const bool taken = std::any_of(m_extensions.cbegin(), m_extensions.cend(),
                [&descriptor](const Extension *extension) {
                    return extension->configuration() == descriptor.configuration;
                });
            if (!taken)
                delete descriptor.configuration;
        }
    }
}

} // namespace Wexel
