// Feeds arbitrary bytes to the tracker's configuration reader, as a remote
// configuration body from the collector and as a local file's text.

#include "qovaloconfiguration_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstdint>

namespace {

QOvaloConfigurationPrivate *configuration = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // The state and id files go to a folder of the run's own, removed at exit.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qunsetenv("QT_OVALO_CONFIG");
    new QCoreApplication(*argc, *argv);
    configuration = new QOvaloConfigurationPrivate;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    QOvaloConfigurationPrivate::ConfigMap scratch;
    configuration->parseConfig(body, scratch);
    // Read what was taken the way the reporter does.
    (void)configuration->server();
    (void)configuration->categories();
    (void)configuration->events();
    (void)configuration->syncInterval();
    return 0;
}
