#include "wrapperconfig.h"

#include "environment.h"
#include "settings.h"

#include <QtCore/QStringList>

static void initBuiltInResource()
{
    Q_INIT_RESOURCE(qtwrapper);
}

namespace Wexel {
namespace QtWrapper {

namespace {

void readStdStringList(const Settings &settings, const QString &group, const QString &key,
                       WrapperConfig::StringList &list)
{
    const QStringList items = settings.readListEntry(group, key, QStringList());
    for (const QString &item : items)
        list.push_back(item.toStdString());
}

// An entry of a later key never replaces a class an earlier one named.
void readStdMap(const Settings &settings, const QString &group, const QString &key, WrapperConfig::StringMap &map)
{
    const QStringList names = settings.entryList(group, key);
    for (const QString &name : names) {
        const QString value = settings.readEntry(group, key + QLatin1Char('/') + name, QString());
        if (!value.isEmpty())
            map.emplace(name.toStdString(), value.toStdString());
    }
}

} // namespace

WrapperConfig::WrapperConfig(const Settings &settings)
{
    const QString qtGroup = QStringLiteral("Qt Wrapper");
    const QString group = settings.hasGroup(qtGroup) ? qtGroup : Settings::defaultGroup();
    const auto readBool = [&](const char *key, bool &field) {
        field = settings.readBoolEntry(group, QLatin1String(key), field);
    };
    readBool("AlwaysAddTopLevels", m_alwaysAddTopLevels);
    readBool("ClipGraphicsItems", m_clipGraphicsItems);
    readBool("DisableFileDialogCompleter", m_disableFileDialogCompleter);
    readBool("DisplayHighlighter", m_displayHighlighter);
    m_highlighterTooltipStyle = settings.readNumEntry(group, QStringLiteral("HighlighterTooltipStyle"),
                                                      m_highlighterTooltipStyle);
    readBool("FilterViewportWidget", m_filterViewportWidget);
    readBool("UseNativeMouseEvents", m_useNativeMouseEvents);
    readBool("UseNativeDialogs", m_useNativeDialogs);
    readBool("TrackQObjectLifetime", m_trackQObjectLifetime);
    readBool("ExitQtApplicationOnScriptFinished", m_exitQtAppOnScriptFinished);
    readBool("InstallAtExitHandler", m_installAtExitHandler);
    readBool("LogQtEvents", m_logQtEvents);
    readBool("LogUnmatchedQtSignals", m_logUnmatchedQtSignals);
    readBool("IgnoreWindowFocusFailure", m_ignoreWindowFocusFailure);
    readBool("QObjectLookupSkipMissingProperties", m_qObjectLookupSkipMissingProperties);
    readBool("EnableAlternativeScreenshooter", m_enableAlternativeScreenshooter);
    readBool("ActivateApplicationForPicking", m_activateApplicationForPicking);

    readStdStringList(settings, group, QStringLiteral("Blacklisted Type Names"), m_blacklistedTypeNames);
    readStdStringList(settings, group, QStringLiteral("Blacklisted Types"), m_blacklistedTypes);
    readStdStringList(settings, group, QStringLiteral("Whitelisted Types"), m_whitelistedTypes);
    readStdStringList(settings, group, QStringLiteral("Container Type Names"), m_containerTypeNames);
    readStdStringList(settings, group, QStringLiteral("Container Types"), m_containerTypes);
    readStdStringList(settings, group, QStringLiteral("KeyEventCompression/Enabled"), m_enabledKeyEventCompression);
    readStdStringList(settings, group, QStringLiteral("KeyEventCompression/Disabled"), m_disabledKeyEventCompression);
    readStdStringList(settings, group, QStringLiteral("RecordNativeMouseCommands"), m_recordNativeMouseCommands);

    readStdMap(settings, group, QStringLiteral("UniqueProperty/4"), m_uniqueProperties);
    readStdMap(settings, group, QStringLiteral("UniqueProperty/5"), m_uniqueProperties);

    const QString general = Settings::defaultGroup();
    m_replayDelay = qMax(0, settings.readNumEntry(general, QStringLiteral("ReplayDelay"), m_replayDelay));
    // C++ division and remainder truncate toward zero and keep the
    // dividend's sign: -90 degrees is -1 quarter turn.
    m_displayRotation = (settings.readNumEntry(general, QStringLiteral("DisplayRotation"), 0) / 90) % 4;
    // A runner on a slow machine raises it without rebuilding the hook.
    const int handshake = settings.readNumEntry(general, QStringLiteral("AttachHandshakeTimeout"), 0);
    if (handshake > 0)
        m_attachHandshakeTimeout = handshake;
    bool ok = false;
    const int fromEnvironment =
        Environment::getVariableAsQString("WEXEL_ATTACH_HANDSHAKE_TIMEOUT").trimmed().toInt(&ok);
    if (ok && fromEnvironment > 0)
        m_attachHandshakeTimeout = fromEnvironment;
}

QString WrapperConfig::builtInPath()
{
    initBuiltInResource();
    return QStringLiteral(":/wexel/etc/qtwrapper.ini");
}

} // namespace QtWrapper
} // namespace Wexel
