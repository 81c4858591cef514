#pragma once

#include <QString>

class QDataStream;

namespace Wexel {

class Class;

// Small pieces shared by the record writers and readers.
namespace RecordStream {

// Records travel at this stream version, whatever the stream's default.
constexpr int Version = 3;

// Readers take bytes from the runner: a list goes on only while the stream
// still gives data, so a count read never decides how much is allocated or
// how long a loop runs on an exhausted stream.
bool more(const QDataStream &stream);

// The class of that name in the namespace of that id; null when either
// names nothing.
const Class *classIn(int namespaceId, const QString &name);

// The namespace id a record writes beside a class name: 0 without a class.
int namespaceIdOf(const Class *cls);

// Text fields written for a class that may be missing: a null text then.
QString classNameOf(const Class *cls);

void writeFlag(QDataStream &stream, bool on);
bool readFlag(QDataStream &stream);

} // namespace RecordStream
} // namespace Wexel
