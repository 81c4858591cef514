#include "globalsettingsoperation.h"

#include "qsettingswrapper.h"

#include <memory>

namespace Tavlo {

namespace {
const QString scOldValue = QStringLiteral("oldvalue");
}

GlobalSettingsOperation::GlobalSettingsOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("GlobalConfig"));
}

void GlobalSettingsOperation::backup()
{
}

QSettingsWrapper *GlobalSettingsOperation::setup(QString *key, QString *value)
{
    if (!checkArgumentCount(3, 5))
        return nullptr;

    const QStringList arguments = parsePerformOperationArguments();
    *key = arguments.at(arguments.count() - 2);
    *value = arguments.last();
    QSettingsWrapper *settings = nullptr;
    if (arguments.count() == 5) {
        const QSettingsWrapper::Scope scope = arguments.at(0) == QLatin1String("SystemScope")
                ? QSettingsWrapper::SystemScope : QSettingsWrapper::UserScope;
        settings = new QSettingsWrapper(scope, arguments.at(1), arguments.at(2));
    } else if (arguments.count() == 4) {
        settings = new QSettingsWrapper(arguments.at(0), arguments.at(1));
    } else {
        settings = new QSettingsWrapper(arguments.at(0), QSettings::NativeFormat);
    }
    settings->setLocalOnly(m_localOnly);
    return settings;
}

bool GlobalSettingsOperation::performOperation()
{
    QString key;
    QString value;
    const std::unique_ptr<QSettingsWrapper> settings(setup(&key, &value));
    if (!settings)
        return false;

    if (!settings->isWritable()) {
        setError(UserDefinedError, tr("Settings are not writable."));
        return false;
    }

    // Recorded before the write: a failed perform is rolled back too, and its
    // undo must find what the key held.
    setValue(scOldValue, settings->value(key));
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        setError(UserDefinedError, tr("Failed to write settings."));
        return false;
    }
    return true;
}

bool GlobalSettingsOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    QString key;
    QString value;
    const std::unique_ptr<QSettingsWrapper> settings(setup(&key, &value));
    if (!settings)
        return false;

    if (settings->value(key) != QVariant(value))
        return true;
    const QVariant oldValue = this->value(scOldValue);
    if (oldValue.isNull())
        settings->remove(key);
    else
        settings->setValue(key, oldValue);
    return true;
}

bool GlobalSettingsOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
