#ifndef WEXEL_QTWRAPPER_RECORDINGSTATE_H
#define WEXEL_QTWRAPPER_RECORDINGSTATE_H

#include "viewitem.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class QGraphicsProxyWidget;
class QGraphicsView;

namespace Wexel {
namespace QtWrapper {

// What the recorder remembers of a press, one slot per nesting level of
// its deliveries: a press inside a modal dialog that another press opened
// has its own slot, and the outer press's survives the dialog.
class RecordingState
{
public:
    struct MousePressInfo
    {
        QString oid;
        QPoint pos;
        ViewItem viewItem;
        bool recordCoordinates = true;
    };
    struct QGVProxyHelper
    {
        QPointer<QGraphicsProxyWidget> proxy;
        QPointer<QGraphicsView> view;
    };

    RecordingState();

    std::size_t level() const { return m_level; }
    void incrementLevel();
    // Clears the nested level's slots first.
    void decrementLevel();

    void setMousePressInfo(const QString &oid, const QPoint &pos, const ViewItem &item, bool recordCoordinates);
    void clearMousePressInfo();
    bool isMousePressOidEmpty() const;
    QString mousePressOid() const;
    QPoint mousePressPos() const;
    ViewItem mousePressViewItem() const;
    // True without press information.
    bool mouseRecordCoordinates() const;
    void invalidateMousePressViewItem();

    // Both null clears them.
    void setGraphicsViewProxyInfo(QGraphicsProxyWidget *proxy, QGraphicsView *view);
    void clearProxyHelper();
    // Null when none or destroyed.
    QGraphicsProxyWidget *graphicsViewProxyItem() const;
    QGraphicsView *graphicsViewProxyView() const;

private:
    MousePressInfo *pressInfo() const { return m_pressInfos[m_level].get(); }
    QGVProxyHelper *proxyHelper() const { return m_proxyHelpers[m_level].get(); }

    std::size_t m_level = 0;
    std::vector<std::unique_ptr<MousePressInfo>> m_pressInfos;
    std::vector<std::unique_ptr<QGVProxyHelper>> m_proxyHelpers;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_RECORDINGSTATE_H
