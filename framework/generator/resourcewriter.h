#ifndef TAVLOTOOLS_RESOURCEWRITER_H
#define TAVLOTOOLS_RESOURCEWRITER_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace TavloTools {

// Writes Qt's binary resource format (version 3, uncompressed) in-process,
// so that a generated installer needs no resource compiler on the machine.
// Every function takes the directories it works on: none of them changes the
// process's current directory.

// The files below directory, each as "./<relative path>", in the order a
// resource project lists them: entries of a directory sorted by name without
// regard to case, a subdirectory's files in its place; hidden entries and
// symbolic links are left out.
QStringList resourceProjectFiles(const QString &directory);

// A resource collection file (.qrc) that lists files under the prefix "/".
QByteArray resourceProjectText(const QStringList &files);

// Writes the project of directory to projectFile. False with *error set when
// it cannot be written.
bool writeResourceProject(const QString &directory, const QString &projectFile,
                          QString *error);

// Compiles a resource collection file; its relative paths are taken from the
// file's own directory. False with *error set when the file does not parse,
// names a file that cannot be read, or the output cannot be written; the
// output is removed then.
bool compileResourceProject(const QString &projectFile, const QString &binaryFile,
                            QString *error);

// Compiles the project of directory without writing a project file.
bool compileResourceDirectory(const QString &directory, const QString &binaryFile,
                              QString *error);

} // namespace TavloTools

#endif // TAVLOTOOLS_RESOURCEWRITER_H
