// The settings commands of a connection: one settings object per
// connection, made by "Create" of type "QSettings".
#include "remoteserverconnection.h"

#include "globals.h"
#include "permissionsettings.h"
#include "remoteserverreply.h"
#include "replypayload.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>

namespace Tavlo {

namespace {

enum class SettingsCommand {
    ApplicationName, BeginGroup, BeginReadArray, BeginWriteArray, Clear, Contains, EndArray,
    EndGroup, FallbacksEnabled, FileName, Group, IsWritable, OrganizationName, Remove,
    SetArrayIndex, SetFallbacksEnabled, SetValue, Status, Sync, Value, ChildKeys, AllKeys,
    ChildGroups
};

const QHash<QString, SettingsCommand> &settingsCommands()
{
    static const QHash<QString, SettingsCommand> commands {
        { QStringLiteral("QSettings::applicationName"), SettingsCommand::ApplicationName },
        { QStringLiteral("QSettings::beginGroup"), SettingsCommand::BeginGroup },
        { QStringLiteral("QSettings::beginReadArray"), SettingsCommand::BeginReadArray },
        { QStringLiteral("QSettings::beginWriteArray"), SettingsCommand::BeginWriteArray },
        { QStringLiteral("QSettings::clear"), SettingsCommand::Clear },
        { QStringLiteral("QSettings::contains"), SettingsCommand::Contains },
        { QStringLiteral("QSettings::endArray"), SettingsCommand::EndArray },
        { QStringLiteral("QSettings::endGroup"), SettingsCommand::EndGroup },
        { QStringLiteral("QSettings::fallbacksEnabled"), SettingsCommand::FallbacksEnabled },
        { QStringLiteral("QSettings::fileName"), SettingsCommand::FileName },
        { QStringLiteral("QSettings::group"), SettingsCommand::Group },
        { QStringLiteral("QSettings::isWritable"), SettingsCommand::IsWritable },
        { QStringLiteral("QSettings::organizationName"), SettingsCommand::OrganizationName },
        { QStringLiteral("QSettings::remove"), SettingsCommand::Remove },
        { QStringLiteral("QSettings::setArrayIndex"), SettingsCommand::SetArrayIndex },
        { QStringLiteral("QSettings::setFallbacksEnabled"), SettingsCommand::SetFallbacksEnabled },
        { QStringLiteral("QSettings::setValue"), SettingsCommand::SetValue },
        { QStringLiteral("QSettings::status"), SettingsCommand::Status },
        { QStringLiteral("QSettings::sync"), SettingsCommand::Sync },
        { QStringLiteral("QSettings::value"), SettingsCommand::Value },
        { QStringLiteral("QSettings::childKeys"), SettingsCommand::ChildKeys },
        { QStringLiteral("QSettings::allKeys"), SettingsCommand::AllKeys },
        { QStringLiteral("QSettings::childGroups"), SettingsCommand::ChildGroups },
    };
    return commands;
}

// The sizes that the arguments claim, checked before they are read.
bool argumentsFit(SettingsCommand command, QDataStream &data)
{
    switch (command) {
    case SettingsCommand::SetValue:
    case SettingsCommand::Value:
        return ReplyPayload::fitsAll<QString, QVariant>(data);
    case SettingsCommand::BeginGroup:
    case SettingsCommand::BeginReadArray:
    case SettingsCommand::BeginWriteArray:
    case SettingsCommand::Contains:
    case SettingsCommand::Remove:
        return ReplyPayload::fitsAll<QString>(data);
    default:
        return true; // numbers, a flag or nothing
    }
}

} // namespace

void RemoteServerConnection::handleQSettings(RemoteServerReply &reply, const QString &command,
                                             QDataStream &data, PermissionSettings *settings)
{
    if (!settings)
        return;
    const auto found = settingsCommands().constFind(command);
    if (found == settingsCommands().cend()) {
        qCDebug(lcServer) << "Unknown QSettings command:" << command;
        return;
    }
    if (!argumentsFit(found.value(), data)) {
        qCDebug(lcServer) << "Malformed arguments for QSettings command:" << command;
        return;
    }

    QString key;
    switch (found.value()) {
    case SettingsCommand::ApplicationName:
        reply.send(settings->applicationName());
        break;
    case SettingsCommand::BeginGroup:
        data >> key;
        settings->beginGroup(key);
        break;
    case SettingsCommand::BeginReadArray:
        data >> key;
        reply.send(settings->beginReadArray(key));
        break;
    case SettingsCommand::BeginWriteArray: {
        int size = -1;
        data >> key >> size;
        settings->beginWriteArray(key, size);
        break;
    }
    case SettingsCommand::Clear:
        settings->clear();
        break;
    case SettingsCommand::Contains:
        data >> key;
        reply.send(settings->contains(key));
        break;
    case SettingsCommand::EndArray:
        settings->endArray();
        break;
    case SettingsCommand::EndGroup:
        settings->endGroup();
        break;
    case SettingsCommand::FallbacksEnabled:
        reply.send(settings->fallbacksEnabled());
        break;
    case SettingsCommand::FileName:
        reply.send(settings->fileName());
        break;
    case SettingsCommand::Group:
        reply.send(settings->group());
        break;
    case SettingsCommand::IsWritable:
        reply.send(settings->isWritable());
        break;
    case SettingsCommand::OrganizationName:
        reply.send(settings->organizationName());
        break;
    case SettingsCommand::Remove:
        data >> key;
        settings->remove(key);
        break;
    case SettingsCommand::SetArrayIndex: {
        int index = 0;
        data >> index;
        settings->setArrayIndex(index);
        break;
    }
    case SettingsCommand::SetFallbacksEnabled: {
        bool enabled = true;
        data >> enabled;
        settings->setFallbacksEnabled(enabled);
        break;
    }
    case SettingsCommand::SetValue: {
        QVariant value;
        data >> key >> value;
        settings->setValue(key, value);
        break;
    }
    case SettingsCommand::Status:
        reply.send(qint32(settings->status()));
        break;
    case SettingsCommand::Sync:
        settings->sync();
        break;
    case SettingsCommand::Value: {
        // One command serves both forms: with a default and without.
        QVariant defaultValue;
        data >> key;
        if (!data.atEnd())
            data >> defaultValue;
        reply.send(settings->value(key, defaultValue));
        break;
    }
    case SettingsCommand::ChildKeys:
        reply.send(settings->childKeys());
        break;
    case SettingsCommand::AllKeys:
        reply.send(settings->allKeys());
        break;
    case SettingsCommand::ChildGroups:
        reply.send(settings->childGroups());
        break;
    }
}

} // namespace Tavlo
