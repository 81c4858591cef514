#ifndef WEXEL_QTWRAPPER_WRAPPERCONFIG_H
#define WEXEL_QTWRAPPER_WRAPPERCONFIG_H

#include <QtCore/QString>

#include <map>
#include <string>
#include <vector>

namespace Wexel {

class Settings;

namespace QtWrapper {

// The switches, delays and type lists that tune the hook for a Qt
// application, read once from a settings file. Missing or malformed values
// take their defaults.
class WrapperConfig
{
public:
    using StringList = std::vector<std::string>;
    using StringMap = std::map<std::string, std::string>;

    // Booleans, lists and the unique properties come from the group
    // "Qt Wrapper" when the settings have one, else from "General";
    // ReplayDelay and DisplayRotation always from "General".
    explicit WrapperConfig(const Settings &settings);

    // The path of the built-in configuration, whose resource this makes sure
    // is registered: without that, a static hook's resource is dropped by the
    // linker and every value silently takes its default.
    static QString builtInPath();

    bool alwaysAddTopLevels() const { return m_alwaysAddTopLevels; }
    bool clipGraphicsItems() const { return m_clipGraphicsItems; }
    bool disableFileDialogCompleter() const { return m_disableFileDialogCompleter; }
    bool displayHighlighter() const { return m_displayHighlighter; }
    int highlighterTooltipStyle() const { return m_highlighterTooltipStyle; }
    bool filterViewportWidget() const { return m_filterViewportWidget; }
    bool useNativeMouseEvents() const { return m_useNativeMouseEvents; }
    bool useNativeDialogs() const { return m_useNativeDialogs; }
    bool trackQObjectLifetime() const { return m_trackQObjectLifetime; }
    bool exitQtAppOnScriptFinished() const { return m_exitQtAppOnScriptFinished; }
    bool installAtExitHandler() const { return m_installAtExitHandler; }
    bool logQtEvents() const { return m_logQtEvents; }
    bool logUnmatchedQtSignals() const { return m_logUnmatchedQtSignals; }
    bool ignoreWindowFocusFailure() const { return m_ignoreWindowFocusFailure; }
    bool qObjectLookupSkipMissingProperties() const { return m_qObjectLookupSkipMissingProperties; }
    bool enableAlternativeScreenshooter() const { return m_enableAlternativeScreenshooter; }
    bool activateApplicationForPicking() const { return m_activateApplicationForPicking; }
    const StringList &blacklistedTypeNames() const { return m_blacklistedTypeNames; }
    const StringList &blacklistedTypes() const { return m_blacklistedTypes; }
    const StringList &whitelistedTypes() const { return m_whitelistedTypes; }
    const StringList &containerTypeNames() const { return m_containerTypeNames; }
    const StringList &containerTypes() const { return m_containerTypes; }
    const StringList &enabledKeyEventCompression() const { return m_enabledKeyEventCompression; }
    const StringList &disabledKeyEventCompression() const { return m_disabledKeyEventCompression; }
    const StringList &recordNativeMouseCommands() const { return m_recordNativeMouseCommands; }
    const StringMap &uniqueProperties() const { return m_uniqueProperties; }
    // Milliseconds, never negative.
    int replayDelay() const { return m_replayDelay; }
    // Quarter turns, from -3 to 3.
    int displayRotation() const { return m_displayRotation; }
    // Milliseconds an attaching runner's handshake may take, at least 1:
    // "AttachHandshakeTimeout" from "General", unless the environment's
    // WEXEL_ATTACH_HANDSHAKE_TIMEOUT names another.
    int attachHandshakeTimeout() const { return m_attachHandshakeTimeout; }
    static constexpr int DefaultAttachHandshakeTimeout = 10000;

private:
    bool m_alwaysAddTopLevels = false;
    bool m_clipGraphicsItems = true;
    bool m_disableFileDialogCompleter = true;
    bool m_displayHighlighter = true;
    int m_highlighterTooltipStyle = 1;
    bool m_filterViewportWidget = true;
    bool m_useNativeMouseEvents = false;
    bool m_useNativeDialogs = false;
    bool m_trackQObjectLifetime = false;
    bool m_exitQtAppOnScriptFinished = false;
    bool m_installAtExitHandler = true;
    bool m_logQtEvents = false;
    bool m_logUnmatchedQtSignals = false;
    bool m_ignoreWindowFocusFailure = false;
    bool m_qObjectLookupSkipMissingProperties = false;
    bool m_enableAlternativeScreenshooter = false;
    bool m_activateApplicationForPicking = true;
    StringList m_blacklistedTypeNames;
    StringList m_blacklistedTypes;
    StringList m_whitelistedTypes;
    StringList m_containerTypeNames;
    StringList m_containerTypes;
    StringList m_enabledKeyEventCompression;
    StringList m_disabledKeyEventCompression;
    StringList m_recordNativeMouseCommands;
    StringMap m_uniqueProperties;
    int m_replayDelay = 20;
    int m_displayRotation = 0;
    int m_attachHandshakeTimeout = DefaultAttachHandshakeTimeout;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WRAPPERCONFIG_H
