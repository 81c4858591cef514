#include "idgenerator.h"

#include <QtCore/QDateTime>

namespace Wexel {

IdGenerator::IdGenerator() : m_counter(randomOffset()) {}

IdGenerator::~IdGenerator() = default;

QString IdGenerator::getID()
{
    return QString::number(m_counter++, 16).rightJustified(8, QLatin1Char('0'));
}

void IdGenerator::reset()
{
    m_counter = randomOffset();
}

IdGenerator *IdGenerator::instance()
{
    static IdGenerator generator;
    return &generator;
}

quint64 IdGenerator::randomOffset()
{
    static const quint64 offset = quint64(QDateTime::currentMSecsSinceEpoch());
    return offset;
}

} // namespace Wexel
