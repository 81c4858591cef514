// Reads arbitrary bytes as the installer's mirror list (mirrors.json),
// shows it as the wizard's mirror offer does and moves the default
// repositories to every address it offers. Nothing may crash, and a used
// mirror leaves only absolute repository addresses.

#include "fuzzsetup.h"
#include "mirrorlist.h"
#include "mirrorselectionwidget.h"
#include "repository.h"
#include "settings.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No font database: the widget needs none, and fontconfig keeps its caches to the end.
    qputenv("QT_QPA_PLATFORM", "minimal");
    workDir = FuzzSetup::start<QApplication>("fuzz_mirrorlist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = workDir->filePath(QStringLiteral("mirrors.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QJsonObject mirrors = MirrorList::read(path);
    if (mirrors.isEmpty())
        return 0;

    MirrorSelectionWidget widget(mirrors);
    (void)widget.sizeHint();
    const QList<QRadioButton *> buttons = widget.findChildren<QRadioButton *>();
    for (const QRadioButton *button : buttons) {
        Tavlo::Settings settings;
        settings.setDefaultRepositories({ Tavlo::Repository(
            QUrl(QStringLiteral("https://downloads.example/sdk/linux?arch=x64")), true, false) });
        if (!MirrorList::use(settings, button->property("address").toString()))
            continue;
        for (const Tavlo::Repository &repository : settings.defaultRepositories()) {
            if (repository.url().isRelative())
                std::abort();
        }
    }
    return 0;
}
