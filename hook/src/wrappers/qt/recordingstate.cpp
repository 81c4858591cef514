#include "recordingstate.h"

#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>

namespace Wexel {
namespace QtWrapper {

RecordingState::RecordingState() : m_pressInfos(3), m_proxyHelpers(3) {}

void RecordingState::incrementLevel()
{
    ++m_level;
    if (m_level >= m_pressInfos.size())
        m_pressInfos.resize(m_level + 1);
    if (m_level >= m_proxyHelpers.size())
        m_proxyHelpers.resize(m_level + 1);
}

void RecordingState::decrementLevel()
{
    clearMousePressInfo();
    clearProxyHelper();
    if (m_level > 0)
        --m_level;
}

void RecordingState::setMousePressInfo(const QString &oid, const QPoint &pos, const ViewItem &item,
                                       bool recordCoordinates)
{
    auto &slot = m_pressInfos[m_level];
    if (!slot)
        slot = std::make_unique<MousePressInfo>();
    slot->oid = oid;
    slot->pos = pos;
    slot->viewItem = item;
    slot->recordCoordinates = recordCoordinates;
}

void RecordingState::clearMousePressInfo()
{
    m_pressInfos[m_level].reset();
}

bool RecordingState::isMousePressOidEmpty() const
{
    return !pressInfo() || pressInfo()->oid.isEmpty();
}

QString RecordingState::mousePressOid() const
{
    return pressInfo() ? pressInfo()->oid : QString();
}

QPoint RecordingState::mousePressPos() const
{
    return pressInfo() ? pressInfo()->pos : QPoint();
}

ViewItem RecordingState::mousePressViewItem() const
{
    return pressInfo() ? pressInfo()->viewItem : ViewItem();
}

bool RecordingState::mouseRecordCoordinates() const
{
    return pressInfo() ? pressInfo()->recordCoordinates : true;
}

void RecordingState::invalidateMousePressViewItem()
{
    if (pressInfo())
        pressInfo()->viewItem.invalidate();
}

void RecordingState::setGraphicsViewProxyInfo(QGraphicsProxyWidget *proxy, QGraphicsView *view)
{
    auto &slot = m_proxyHelpers[m_level];
    if (!slot)
        slot = std::make_unique<QGVProxyHelper>();
    slot->proxy = proxy;
    slot->view = view;
}

void RecordingState::clearProxyHelper()
{
    m_proxyHelpers[m_level].reset();
}

QGraphicsProxyWidget *RecordingState::graphicsViewProxyItem() const
{
    return proxyHelper() ? proxyHelper()->proxy.data() : nullptr;
}

QGraphicsView *RecordingState::graphicsViewProxyView() const
{
    return proxyHelper() ? proxyHelper()->view.data() : nullptr;
}

} // namespace QtWrapper
} // namespace Wexel
