// Figures for loading the install scripts of many components, against a bare
// evaluation of the same script texts in a plain JavaScript engine.

#include "binarymarker.h"
#include "component.h"
#include "packagemanagercore.h"
#include "packagesource.h"
#include "update.h"
#include "updatesinfo.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtQml/QJSEngine>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Tavlo::Component;
using Tavlo::PackageManagerCore;

// The program writes a repository to disk, parses its Updates.xml into Update objects once and
// reuses these for every timed load. Each load run gets a new PackageManagerCore with new
// components, so no run can profit from scripts an earlier one loaded. The bare runs evaluate the
// same texts from memory, in the same order, and so do no file access. On both sides the fastest
// run counts, and a failure on either ends the program before it prints a figure.
constexpr int scCount = 2000;
constexpr int scRuns = 3;

// Serves as package name, as directory name and as part of the script name given to the bare
// engine, so the three always match.
QString nameOf(int i)
{
    return QStringLiteral("org.example.sdk.c%1").arg(i);
}

// A small install script of the usual shape.
QByteArray scriptOf(int i)
{
    // The index makes every text different. The names component and installer occur only inside
    // function bodies that a bare evaluation never calls, so a plain engine that does not know
    // them can still evaluate the text without an error.
    return QByteArray("function Component() {\n"
                      "    this.index = ") + QByteArray::number(i) + ";\n"
        "}\n"
        "Component.prototype.createOperations = function() {\n"
        "    component.createOperations();\n"
        "    component.addOperation(\"Mkdir\", \"@TargetDir@/share/c" + QByteArray::number(i)
        + "\");\n"
          "}\n"
          "Component.prototype.isDefault = function() {\n"
          "    return installer.environmentVariable(\"SAMPLE_DOCS\") == \"1\";\n"
          "}\n";
}

// Appends the texts in index order, so that texts.at(i) belongs to nameOf(i); the bare evaluation
// in main() relies on this.
bool writeRepository(const QDir &dir, QList<QByteArray> *texts)
{
    QByteArray xml = "<Updates><ApplicationName>{AnyApplication}</ApplicationName>"
                     "<ApplicationVersion>1.0.0</ApplicationVersion>";
    for (int i = 0; i < scCount; ++i) {
        const QString name = nameOf(i);
        // A single arg() call replaces both occurrences of %1, so name and display name are equal.
        xml += QStringLiteral("<PackageUpdate><Name>%1</Name><DisplayName>%1</DisplayName>"
                              "<Version>1.0</Version><ReleaseDate>2024-01-01</ReleaseDate>"
                              "<Script>installscript.qs</Script></PackageUpdate>")
                   .arg(name).toUtf8();
        if (!dir.mkpath(name))
            return false;
        QFile script(dir.filePath(name + QLatin1String("/installscript.qs")));
        const QByteArray text = scriptOf(i);
        if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
            return false;
        texts->append(text);
    }
    xml += "</Updates>";
    QFile file(dir.filePath(QStringLiteral("Updates.xml")));
    // The file is flushed and closed when the function returns, before main() parses it.
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, whose constructor picks the platform plugin. With this
    // one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QList<QByteArray> texts;
    if (!writeRepository(QDir(dir.path()), &texts)) {
        std::fprintf(stderr, "cannot write the repository\n");
        return 1;
    }
    LumoUpdater::UpdatesInfo info;
    info.setFileName(dir.filePath(QStringLiteral("Updates.xml")));
    info.parseFile();
    const Tavlo::PackageSource source(QUrl::fromLocalFile(dir.path()), 0);
    std::vector<LumoUpdater::Update> updates;
    for (int i = 0; i < info.updateInfoCount(); ++i)
        updates.emplace_back(source, info.updateInfo(i));
    // Also catches an Updates.xml that could not be parsed in full. The figures per script divide
    // by scCount and would be wrong for a shorter list.
    if (int(updates.size()) != scCount) {
        std::fprintf(stderr, "the repository has %d packages\n", int(updates.size()));
        return 1;
    }

    // The -1 means that no run has finished yet, so the first time is taken as it is.
    qint64 bestLoad = -1;
    for (int run = 0; run < scRuns; ++run) {
        PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
        QList<Component *> components;
        for (const LumoUpdater::Update &update : updates) {
            // Components are created and filled before the timer starts, so only the loading of
            // the scripts is measured.
            auto *component = new Component(&core);
            component->loadDataFromPackage(update);
            core.appendRootComponent(component);
            components.append(component);
        }
        QElapsedTimer timer;
        timer.start();
        if (!core.loadComponentScripts(components)) {
            std::fprintf(stderr, "loading failed: %s\n", qPrintable(core.error()));
            return 1;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        // Checked after the time has been read. A component marked unstable ends the benchmark
        // even though the call above reported success.
        for (const Component *component : std::as_const(components)) {
            if (component->isUnstable()) {
                std::fprintf(stderr, "a script did not load\n");
                return 1;
            }
        }
        bestLoad = bestLoad < 0 ? elapsed : std::min(bestLoad, elapsed);
    }

    qint64 bestBare = -1;
    for (int run = 0; run < scRuns; ++run) {
        // The engine is built before the timer starts, so its set-up is not part of the bare time.
        QJSEngine engine;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < texts.size(); ++i) {
            // Every text defines the same global function Component, so each evaluation replaces
            // the definition before it. The conversion from UTF-8 is inside the measured time.
            const QJSValue result = engine.evaluate(QString::fromUtf8(texts.at(i)),
                                                    nameOf(i) + QLatin1String("/installscript.qs"));
            if (result.isError()) {
                std::fprintf(stderr, "bare evaluation failed\n");
                return 1;
            }
        }
        const qint64 elapsed = timer.nsecsElapsed();
        bestBare = bestBare < 0 ? elapsed : std::min(bestBare, elapsed);
    }

    const double loadMs = double(bestLoad) / 1e6;
    const double bareMs = double(bestBare) / 1e6;
    std::printf("load_component_scripts_%d: %.1f ms\n", scCount, loadMs);
    // The average over all scripts: 100 ms in total would print as 0.050 ms.
    std::printf("load_component_script_each: %.3f ms\n", loadMs / scCount);
    std::printf("bare_evaluate_%d: %.1f ms\n", scCount, bareMs);
    std::printf("load_vs_bare_ratio: %.2f x\n", loadMs / bareMs);
    return 0;
}
