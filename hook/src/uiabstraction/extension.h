#pragma once

#include <list>
#include <map>
#include <string>

namespace Wexel {

class RegistrationFactory;

// An extension's settings: each name holds a list of values.
class ExtensionConfiguration
{
public:
    virtual ~ExtensionConfiguration() = default;
    virtual bool hasSetting(const std::string &name) const = 0;
    // Only for a name hasSetting() knows.
    virtual const std::list<std::string> &getSetting(const std::string &name) const = 0;
};

class InMemoryExtensionConfiguration : public ExtensionConfiguration
{
public:
    bool hasSetting(const std::string &name) const override;
    const std::list<std::string> &getSetting(const std::string &name) const override;
    // Replaces an earlier list of the name.
    void addSetting(const std::string &name, const std::list<std::string> &values);

private:
    std::map<std::string, std::list<std::string>> m_settings;
};

// What an extension's init function makes; the manager names it and hands
// it its configuration after loading.
class Extension
{
public:
    virtual ~Extension() = default;
    virtual void registerTypes(RegistrationFactory *factory) { (void)factory; }
    virtual void flushEventQueue() {}

    const std::string &name() const { return m_name; }
    const std::string &nameSpace() const { return m_namespace; }
    ExtensionConfiguration *configuration() const { return m_configuration; }
    void setName(const std::string &name) { m_name = name; }
    void setNamespace(const std::string &nameSpace) { m_namespace = nameSpace; }
    // Not copied: the configuration lives as long as the process.
    void setConfiguration(ExtensionConfiguration *configuration) { m_configuration = configuration; }

private:
    std::string m_name;
    std::string m_namespace;
    ExtensionConfiguration *m_configuration = nullptr;
};

// One accepted descriptor; its priority is the key it is filed under.
struct PluginDescriptor
{
    std::string name;
    std::string nameSpace;
    std::string library;
    ExtensionConfiguration *configuration = nullptr;
};

// Descriptors by priority, walked from the highest down.
using PluginDescriptorSet = std::map<int, std::list<PluginDescriptor>, std::greater<int>>;

} // namespace Wexel
