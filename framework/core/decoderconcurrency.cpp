#include "decoderconcurrency.h"

#include "decodermemory.h"
#include "globals.h"
#include "humanreadablesize.h"
#include "loggingutils.h"
#include "placementclaims.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QThread>

#include <algorithm>

namespace Tavlo {

namespace {

// What the run takes after the count is made, besides the decoders and
// what grows with its files: the downloads' reply buffers (up to 64
// requests of 256 KiB), Qt's and the allocator's share of a thread per
// decoder, the log, and the pages of the libraries in use, which what is
// held counts as page cache.
const quint64 FixedMargin = 32 * 1024 * 1024;
// An entry of a list of written files that an operation keeps: the
// string's header and the list's slot, besides its characters.
const quint64 ListBytesPerPath = 16 + sizeof(QString);

QString size(quint64 bytes)
{
    return humanReadableSize(qint64(bytes));
}

} // namespace

DecoderConcurrency::DecoderConcurrency(int count, const MemoryLimit &memory)
    : m_most(std::max(1, count > 0 ? count : QThread::idealThreadCount()))
    , m_memory(memory)
    , m_count(m_most)
{
}

quint64 DecoderConcurrency::listBytes(const QVariant &files)
{
    // A list written to a file is not kept: the value is its name.
    if (files.typeId() != QMetaType::QStringList)
        return 0;
    quint64 bytes = 0;
    const QStringList paths = files.toStringList();
    for (const QString &path : paths)
        bytes += ListBytesPerPath + quint64(path.size() + 1) * sizeof(QChar);
    return bytes;
}

quint64 DecoderConcurrency::margin() const
{
    return FixedMargin + m_recordBytes + m_listBytes;
}

bool DecoderConcurrency::addFinishedExtraction(const QVariant &files)
{
    m_listBytes += listBytes(files);
    const PlacementClaims *claims = PlacementClaims::globalObject();
    return setRecordBytes(claims ? claims->bytesHeld() : 0);
}

bool DecoderConcurrency::setRecordBytes(quint64 bytes)
{
    m_recordBytes = bytes;
    if (m_largest == 0)
        return false;
    const int count = countFor(m_most, m_memory, m_largest, margin());
    if (count >= m_count)
        return false;
    m_count = count;
    log();
    return true;
}

bool DecoderConcurrency::addArchive(const QString &path)
{
    const quint64 bytes = DecoderMemory::of(path);
    // Once for the largest need so far: hundreds of like archives would
    // otherwise each say the same.
    if (m_memory.usable() > 0 && bytes > room(m_memory, margin()) && bytes > m_warned) {
        m_warned = bytes;
        warn(path, bytes);
    }
    return addDecoder(bytes);
}

bool DecoderConcurrency::addDecoder(quint64 bytes)
{
    if (bytes <= m_largest && m_logged)
        return false;
    m_largest = std::max(m_largest, bytes);
    const int count = countFor(m_most, m_memory, m_largest, margin());
    const bool lowered = count < m_count;
    if (lowered || !m_logged) {
        m_count = count;
        m_logged = true;
        log();
    }
    return lowered;
}

quint64 DecoderConcurrency::room(const MemoryLimit &memory, quint64 margin)
{
    const quint64 unused = memory.unused();
    return unused - std::min(unused, margin);
}

quint64 DecoderConcurrency::fixedMargin()
{
    return FixedMargin;
}

int DecoderConcurrency::countFor(int most, const MemoryLimit &memory, quint64 perDecoder, quint64 margin)
{
    most = std::max(1, most);
    if (memory.usable() == 0 || perDecoder == 0)
        return most;
    return int(std::clamp<quint64>(room(memory, margin) / perDecoder, 1, quint64(most)));
}

QString DecoderConcurrency::why() const
{
    const quint64 usable = m_memory.usable();
    if (usable == 0)
        return QStringLiteral("the memory this process may use is not known");
    return QStringLiteral("each decoder of the largest archive takes %1, and of the %2 this process"
                          " may use %3 is left, which less %4 kept for the rest of the run holds %5"
                          " (control group limit %6, held %7, available %8)")
        .arg(size(m_largest), size(usable), size(m_memory.unused()), size(margin()))
        .arg(room(m_memory, margin()) / std::max<quint64>(1, m_largest))
        .arg(m_memory.cgroupLimit() > 0 ? size(m_memory.cgroupLimit()) : QStringLiteral("none"),
             size(m_memory.held()),
             m_memory.available() > 0 ? size(m_memory.available()) : QStringLiteral("unknown"));
}

void DecoderConcurrency::log() const
{
    qCDebug(lcInstallerInstallLog).noquote()
        << QStringLiteral("Archives decoded at once: %1 of at most %2: %3.")
               .arg(m_count).arg(m_most).arg(why());
}

void DecoderConcurrency::warn(const QString &path, quint64 bytes) const
{
    // What is held counts against a control group's limit; what is
    // available has it taken off already.
    const quint64 held = m_memory.usable() - std::min(m_memory.usable(), m_memory.unused());
    const quint64 left = room(m_memory, margin());
    const QString text = QStringLiteral(
        "The decoder of the archive %1 needs %2, but %3 of the %4 this process may use is left for"
        " decoders once %5%6 for the rest of the run are set aside. The archive is decoded anyway,"
        " since its headers may tell more than it takes; should the system stop the installer for"
        " want of memory, run it again with a higher memory limit (its control group's, or the"
        " container's).")
        .arg(QDir::toNativeSeparators(path), size(bytes),
             left > 0 ? size(left) : QStringLiteral("none"), size(m_memory.usable()),
             held > 0 ? QStringLiteral("the %1 it holds and ").arg(size(held)) : QString(),
             size(margin()));
    LoggingHandler::instance().warnWhereErrorsGo(text);
}

} // namespace Tavlo
