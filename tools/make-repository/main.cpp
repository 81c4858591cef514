// make-repository DESCRIPTION.json OUTPUT-DIRECTORY
//
// Writes a package repository from a JSON description:
// { "applicationName": "...", "applicationVersion": "1.0.0", "extraXml": "...",
//   "packages": [ { "name": "a", "version": "1.0.0", "displayName": "...",
//     "description": "...", "releaseDate": "2024-01-01", "default": true,
//     "virtual": false, "dependencies": ["b"], "autoDependOn": [],
//     "script": { "file": "installscript.qs", "text": "..." },
//     "licenses": [ { "name": "...", "file": "license.txt", "text": "..." } ],
//     "metaFiles": [ FILE... ], "extraElements": { "SortingPriority": "10" },
//     "extraXml": "...",
//     "archives": [ { "name": "content.7z", "files": [ FILE... ] } ] } ] }
// FILE: { "path": "bin/tool", "text": "..." or "base64": "...",
//         "mode": "755", "symlink": "target" }

#include "repositorybuilder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: make-repository DESCRIPTION.json OUTPUT-DIRECTORY\n");
        return 2;
    }

    QFile description(arguments.at(1));
    if (!description.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(description.fileName()),
                     qPrintable(description.errorString()));
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(description.readAll(), &parseError);
    if (!document.isObject()) {
        std::fprintf(stderr, "%s is not a JSON object: %s\n", qPrintable(description.fileName()),
                     qPrintable(parseError.errorString()));
        return 1;
    }

    TestSupport::RepositorySpec spec;
    QString error;
    if (!TestSupport::RepositoryBuilder::fromJson(document.object(), &spec, &error)
            || !TestSupport::RepositoryBuilder::write(spec, arguments.at(2), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
