// Finds the licence file of 4,000 package folders as a component tree does,
// with the translated names of the C locale and of German tried first,
// beside the floor of looking for the plain file only.

#include "licensereadahead.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int packageCount = 4000;
const int runs = 5;

// The median of the runs, in nanoseconds per package.
double medianPerPackage(const QStringList &folders, const QList<QStringList> &candidates)
{
    QList<qint64> times;
    int found = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &folder : folders) {
            const QString path = Tavlo::licenseFilePath(folder, QStringLiteral("license.txt"), candidates);
            found += Tavlo::isReadableFile(path) ? 1 : 0;
        }
        times.append(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    if (found != runs * folders.size())
        std::printf("error: %d of %lld licence files found\n", found, static_cast<long long>(runs * folders.size()));
    return double(times.at(runs / 2)) / folders.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QStringList folders;
    for (int i = 0; i < packageCount; ++i) {
        const QString folder = root.filePath(QStringLiteral("org.example.sdk.c%1/").arg(i));
        QDir().mkpath(folder);
        QFile license(folder + QLatin1String("license.txt"));
        if (!license.open(QIODevice::WriteOnly) || license.write("terms") != 5)
            return 1;
        folders.append(folder);
    }
    const double floor = medianPerPackage(folders, {});
    const double c = medianPerPackage(folders, Tavlo::licenseNameCandidates({ QStringLiteral("C") }));
    const double german = medianPerPackage(folders, Tavlo::licenseNameCandidates(
        { QStringLiteral("de-DE"), QStringLiteral("de") }));
    std::printf("license_plain_only: %.0f ns per package\n", floor);
    std::printf("license_c_locale: %.0f ns per package\n", c);
    std::printf("license_c_locale_ratio_to_plain_only: %.2f x\n", c / floor);
    std::printf("license_german: %.0f ns per package\n", german);
    std::printf("license_german_ratio_to_plain_only: %.2f x\n", german / floor);
    return 0;
}
