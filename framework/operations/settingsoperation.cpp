#include "settingsoperation.h"

#include "globals.h"
#include "mkdiroperation.h"
#include "abstractpackagemanager.h"
#include "qsettingswrapper.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

namespace {

const QString scCreatedDir = QStringLiteral("createddir");
const QString scOldValue = QStringLiteral("oldvalue");
const QString scSet = QStringLiteral("set");
const QString scRemove = QStringLiteral("remove");
const QString scAddArrayValue = QStringLiteral("add_array_value");
const QString scRemoveArrayValue = QStringLiteral("remove_array_value");

bool isList(const QVariant &value)
{
    return value.isValid() && QMetaType::canConvert(value.metaType(), QMetaType::fromType<QStringList>());
}

} // namespace

SettingsOperation::SettingsOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Settings"));
    setRequiresUnreplacedVariables(true);
}

void SettingsOperation::backup()
{
}

bool SettingsOperation::checkArguments()
{
    const QString method = argumentKeyValue(QStringLiteral("method"));
    QStringList missing;
    if (argumentKeyValue(QStringLiteral("path")).isEmpty())
        missing.append(QStringLiteral("path"));
    if (method.isEmpty())
        missing.append(QStringLiteral("method"));
    if (argumentKeyValue(QStringLiteral("key")).isEmpty())
        missing.append(QStringLiteral("key"));
    if (method != scRemove && argumentKeyValue(QStringLiteral("value")).isEmpty())
        missing.append(QStringLiteral("value"));

    const QString allArguments = arguments().join(QLatin1String("; "));
    if (!missing.isEmpty()) {
        setError(InvalidArguments, tr("Missing argument(s) \"%1\" calling %2 with arguments \"%3\".")
                 .arg(missing.join(QLatin1String("; ")), name(), allArguments));
        return false;
    }
    const QStringList methods{scSet, scRemove, scAddArrayValue, scRemoveArrayValue};
    if (!methods.contains(method)) {
        setError(InvalidArguments, tr("Current method argument calling \"%1\" with arguments \"%2\" is "
                                      "not supported. Please use set, remove, add_array_value, or "
                                      "remove_array_value.").arg(name(), allArguments));
        return false;
    }
    return true;
}

QString SettingsOperation::replaced(const QString &text) const
{
    AbstractPackageManager *core = packageManager();
    return requiresUnreplacedVariables() && core ? core->replaceVariables(text) : text;
}

bool SettingsOperation::performOperation()
{
    if (!checkArguments())
        return false;

    const QString path = replaced(argumentKeyValue(QStringLiteral("path")));
    const QString method = argumentKeyValue(QStringLiteral("method"));
    const QString key = argumentKeyValue(QStringLiteral("key"));
    const QString text = replaced(argumentKeyValue(QStringLiteral("value")));

    LumoUpdater::MkdirOperation mkdir;
    mkdir.setArguments(QStringList(QFileInfo(path).absolutePath()));
    mkdir.backup();
    if (!mkdir.performOperation()) {
        setError(mkdir.error(), mkdir.errorString());
        return false;
    }
    // The directory operation names the root when nothing was missing.
    const QString createdDir = mkdir.value(scCreatedDir).toString();
    setValue(scCreatedDir, QDir(createdDir).isRoot() ? QString() : createdDir);

    QSettingsWrapper settings(path, QSettings::IniFormat);
    if (method == scSet) {
        // Kept so that undo can give back what it replaced.
        if (settings.contains(key))
            setValue(scOldValue, settings.value(key));
        else
            clearValue(scOldValue);
        settings.setValue(key, text);
    } else if (method == scRemove) {
        settings.remove(key);
    } else {
        const QVariant current = settings.value(key);
        const bool add = method == scAddArrayValue;
        if (isList(current)) {
            QStringList list = current.toStringList();
            if (add)
                list.append(text);
            else
                list.removeOne(text);
            settings.setValue(key, list);
        } else if (add) {
            settings.setValue(key, text);
        } else {
            settings.remove(key);
        }
    }

    settings.sync();
    if (settings.status() != QSettings::NoError) {
        setError(UserDefinedError, tr("Failed to write settings."));
        return false;
    }
    return true;
}

bool SettingsOperation::undoOperation()
{
    if (!checkArguments())
        return false;

    const QString method = argumentKeyValue(QStringLiteral("method"));
    if (method.startsWith(scRemove))
        return true;

    QString path = replaced(argumentKeyValue(QStringLiteral("path")));
    const QString key = argumentKeyValue(QStringLiteral("key"));
    const QString text = replaced(argumentKeyValue(QStringLiteral("value")));
    if (requiresUnreplacedVariables() && packageManager())
        variableReplacement(&path);

    QSettingsWrapper settings(path, QSettings::IniFormat);
    if (method == scSet) {
        // A key that existed before gets its value back, unless someone has
        // changed it since.
        if (!hasValue(scOldValue))
            settings.remove(key);
        else if (settings.value(key) == QVariant(text))
            settings.setValue(key, value(scOldValue));
    } else {
        const QVariant current = settings.value(key);
        if (isList(current)) {
            QStringList list = current.toStringList();
            list.removeOne(text);
            if (list.isEmpty())
                settings.remove(key);
            else
                settings.setValue(key, list);
        }
    }

    settings.sync();
    if (!settings.allKeys().isEmpty())
        return true;

    QFile file(path);
    if (file.exists() && !file.remove()) {
        qCWarning(lcInstallerInstallLog) << "Cannot remove settings file" << path << ":"
                                         << file.errorString();
    }
    if (!value(scCreatedDir).toString().isEmpty()) {
        LumoUpdater::MkdirOperation mkdir(packageManager());
        mkdir.setArguments(QStringList(QFileInfo(path).absolutePath()));
        mkdir.setValue(scCreatedDir, value(scCreatedDir));
        if (!mkdir.undoOperation())
            qCWarning(lcInstallerInstallLog).noquote() << mkdir.errorString();
    }
    return true;
}

bool SettingsOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
