#include "decoderconcurrency.h"

#include "decodermemory.h"
#include "globals.h"
#include "humanreadablesize.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <algorithm>

namespace Tavlo {

namespace {

// The rest of the process and the page cache keep three quarters.
const quint64 ShareDivisor = 4;

} // namespace

DecoderConcurrency::DecoderConcurrency(int count, const MemoryLimit &memory)
    : m_most(std::max(1, count > 0 ? count : QThread::idealThreadCount()))
    , m_memory(memory)
    , m_count(m_most)
{
}

bool DecoderConcurrency::addArchive(const QString &path)
{
    return addDecoder(DecoderMemory::of(path));
}

bool DecoderConcurrency::addDecoder(quint64 bytes)
{
    if (bytes <= m_largest && m_logged)
        return false;
    m_largest = std::max(m_largest, bytes);
    const int count = countFor(m_most, m_memory.usable(), m_largest);
    const bool lowered = count < m_count;
    if (lowered || !m_logged) {
        m_count = count;
        m_logged = true;
        log();
    }
    return lowered;
}

int DecoderConcurrency::countFor(int most, quint64 usableMemory, quint64 perDecoder)
{
    most = std::max(1, most);
    if (usableMemory == 0 || perDecoder == 0)
        return most;
    const quint64 fit = usableMemory / ShareDivisor / perDecoder;
    return int(std::clamp<quint64>(fit, 1, quint64(most)));
}

void DecoderConcurrency::log() const
{
    const auto size = [](quint64 bytes) { return humanReadableSize(qint64(bytes)); };
    const quint64 usable = m_memory.usable();
    QString why;
    if (usable == 0) {
        why = QStringLiteral("the memory this process may use is not known");
    } else {
        why = QStringLiteral("each decoder of the largest archive takes %1, and a quarter of the %2"
                             " this process may use holds %3 (control group limit %4, available %5)")
                  .arg(size(m_largest), size(usable))
                  .arg(usable / ShareDivisor / std::max<quint64>(1, m_largest))
                  .arg(m_memory.cgroupLimit() > 0 ? size(m_memory.cgroupLimit()) : QStringLiteral("none"),
                       m_memory.available() > 0 ? size(m_memory.available())
                                                : QStringLiteral("unknown"));
    }
    qCDebug(lcInstallerInstallLog).noquote()
        << QStringLiteral("Archives decoded at once: %1 of at most %2: %3.")
               .arg(m_count).arg(m_most).arg(why);
}

} // namespace Tavlo
