#ifndef WEXEL_TESTDATA_H
#define WEXEL_TESTDATA_H

#include "functioncallresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Wexel {

// Files the runner puts on the application's side, and what it takes to
// remove them again: the files the hook created or emptied and the
// directories it made. A file the runner only appended to or read is not
// the hook's, so the clean-up leaves it.
class TestData
{
public:
    // The text's first character gives the parity of the byte count ("1"
    // even, "0" odd); every following character carries two bytes, low byte
    // first, the last one of an odd count only its low byte. False for any
    // other first character, and for "0" alone, which promises a byte it
    // does not carry.
    static bool decode(const QString &data, QByteArray *bytes);

    // The absolute path, or the error text.
    FunctionCallResult<QString> put(const QString &name, const QString &data, bool append);
    static FunctionCallResult<QByteArray> get(const QString &name);
    void checkAndMakeDir(const QString &name);
    // Files in the order they were written, then directories deepest first;
    // failures are ignored and the lists kept.
    void cleanup() const;

    const QStringList &files() const { return m_files; }
    const QStringList &directories() const { return m_directories; }

private:
    QStringList m_files;
    QStringList m_directories;
};

} // namespace Wexel

#endif // WEXEL_TESTDATA_H
