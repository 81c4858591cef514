// Parses arbitrary bytes as a hook settings file, reads every entry with each
// typed read (expanding references too) and builds the Qt wrapper
// configuration from it. Nothing may crash or hang. What flush() writes must
// parse back to itself: flushing the re-read file gives the same bytes.
#include "settings.h"
#include "wrapperconfig.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

using Wexel::Settings;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

void readAll(const Settings &settings)
{
    for (const QString &group : settings.groupList()) {
        QStringList keys = settings.entryList(group, QString());
        for (const QString &subkey : settings.subkeyList(group, QString()))
            keys += settings.entryList(group, subkey);
        for (const QString &key : keys) {
            settings.readEntry(group, key);
            settings.readListEntry(group, key);
            settings.readNumEntry(group, key);
            settings.readDoubleEntry(group, key);
            settings.readBoolEntry(group, key);
            QString raw;
            settings.readRawEntry(group, key, &raw);
            settings.expandEnvironmentVariables(raw);
        }
    }
}

QByteArray flushed(const QString &path)
{
    {
        Settings settings(path);
        if (!settings.flush())
            __builtin_trap();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        __builtin_trap();
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous)
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_hooksettings-%1.ini").arg(::getpid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        Settings settings(path);
        readAll(settings);
        settings.setExpandEnvironment(true);
        readAll(settings);
        const Wexel::QtWrapper::WrapperConfig config(settings);
        if (config.replayDelay() < 0 || config.displayRotation() < -3 || config.displayRotation() > 3)
            __builtin_trap();
    }
    const QByteArray once = flushed(path);
    if (flushed(path) != once)
        __builtin_trap();
    QFile::remove(path);
    return 0;
}
