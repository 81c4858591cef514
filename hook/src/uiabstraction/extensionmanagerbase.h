#pragma once

#include "extension.h"

#include <QtCore/QString>

#include <vector>

class TiXmlElement;

namespace Wexel {

// Reads the ".ext" descriptors of a directory and loads their extensions
// through the init functions of the static registry, highest priority first.
class ExtensionManagerBase
{
public:
    virtual ~ExtensionManagerBase() = default;
    virtual void extensionLoaded(Extension *extension) { (void)extension; }
    // May change what a parsed descriptor says before it is checked.
    virtual void customizePluginDescriptor(int *priority, PluginDescriptor *descriptor)
    {
        (void)priority;
        (void)descriptor;
    }

    void readPluginDescriptors(const QString &directory, PluginDescriptorSet &descriptors);
    void loadPlugins(const QString &directory, const PluginDescriptorSet &descriptors);
    // <base>/extensions/<subdirectory>.
    void load(const QString &subdirectory, const QString &baseDirectory);
    // Reads and loads the descriptors of the directory, and frees the
    // configurations that no loaded extension took.
    void loadFrom(const QString &directory);

    const std::vector<Extension *> &extensions() const { return m_extensions; }

private:
    std::vector<Extension *> m_extensions;
};

// The atoi rule (blanks, a sign, digits), clamped to the int range.
int descriptorPriority(const char *text);

} // namespace Wexel
