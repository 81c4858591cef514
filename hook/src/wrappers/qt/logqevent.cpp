#include "logqevent.h"

#include "log.h"
#include "passwordinput.h"

#include <QtCore/QTextStream>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindowStateChangeEvent>
#include <QtGui/QTabletEvent>

namespace Wexel {
namespace QtWrapper {

namespace {

const char *typeName(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress: return "MouseButtonPress";
    case QEvent::MouseButtonRelease: return "MouseButtonRelease";
    case QEvent::MouseButtonDblClick: return "MouseButtonDblClick";
    case QEvent::MouseMove: return "MouseMove";
    case QEvent::KeyPress: return "KeyPress";
    case QEvent::KeyRelease: return "KeyRelease";
    case QEvent::FocusIn: return "FocusIn";
    case QEvent::FocusOut: return "FocusOut";
    case QEvent::Move: return "Move";
    case QEvent::Resize: return "Resize";
    case QEvent::Show: return "Show";
    case QEvent::Hide: return "Hide";
    case QEvent::Close: return "Close";
    case QEvent::Wheel: return "Wheel";
    case QEvent::ShortcutOverride: return "ShortcutOverride";
    case QEvent::DragEnter: return "DragEnter";
    case QEvent::DragLeave: return "DragLeave";
    case QEvent::Drop: return "Drop";
    case QEvent::ContextMenu: return "ContextMenu";
    case QEvent::InputMethod: return "InputMethod";
    case QEvent::TabletMove: return "TabletMove";
    case QEvent::TabletPress: return "TabletPress";
    case QEvent::TabletRelease: return "TabletRelease";
    case QEvent::WindowStateChange: return "WindowStateChange";
    case QEvent::Shortcut: return "Shortcut";
    case QEvent::TouchBegin: return "TouchBegin";
    case QEvent::TouchUpdate: return "TouchUpdate";
    case QEvent::TouchEnd: return "TouchEnd";
    case QEvent::Expose: return "Expose";
    default: return "?";
    }
}

const char *focusReason(int reason)
{
    static const char *const names[] = {"MouseFocusReason", "TabFocusReason", "BacktabFocusReason",
                                        "ActiveWindowFocusReason", "PopupFocusReason", "ShortcutFocusReason",
                                        "MenuBarFocusReason", "OtherFocusReason"};
    return reason >= 0 && reason < 8 ? names[reason] : "?";
}

const char *pointState(int state)
{
    switch (state) {
    case 0: return "Unknown";
    case 1: return "Pressed";
    case 2: return "Updated";
    case 4: return "Stationary";
    case 8: return "Released";
    default: return "";
    }
}

class Line
{
public:
    Line() : m_stream(&m_text) {}

    QString text()
    {
        m_stream.flush();
        return m_text;
    }
    QTextStream &stream() { return m_stream; }

    void text(const QString &value) { m_stream << '"' << value << '"'; }
    void hex(quint64 value) { m_stream << Qt::hex << value << Qt::dec; }
    void object(const QObject *object)
    {
        if (!object->objectName().isEmpty()) {
            m_stream << " objectName:";
            text(object->objectName());
        }
        m_stream << " className:" << object->metaObject()->className();
    }
    void point(const QPoint &p) { m_stream << p.x() << '/' << p.y(); }
    void pointF(const QPointF &p)
    {
        fixed();
        m_stream << p.x() << '/' << p.y();
    }
    void size(const QSize &s) { m_stream << ' ' << s.width() << '/' << s.height(); }
    void event(const QEvent *e)
    {
        m_stream << " type:" << typeName(e->type()) << " spontaneous:" << int(e->spontaneous())
                 << " isAccepted:" << int(e->isAccepted());
    }
    void inputEvent(const QInputEvent *e)
    {
        event(e);
        m_stream << " modifiers:0x";
        hex(quint64(e->modifiers().toInt()));
        m_stream << " timestamp:" << quint64(e->timestamp());
    }
    void vector(const QVector2D &v)
    {
        fixed();
        m_stream << " x:" << v.x() << " y:" << v.y();
    }

private:
    void fixed()
    {
        m_stream.setRealNumberNotation(QTextStream::FixedNotation);
        m_stream.setRealNumberPrecision(1);
    }

    QString m_text;
    QTextStream m_stream;
};

void keyText(Line &line, QObject *receiver, const QKeyEvent *e)
{
    // A password field's typed characters stay out of the log.
    const bool masked = isPasswordInput(receiver) && !e->text().isEmpty();
    const QString text = masked ? QString(e->text().size(), QLatin1Char('*')) : e->text();
    line.inputEvent(e);
    line.stream() << " key:0x";
    line.hex(quint64(masked ? Qt::Key_Asterisk : e->key()));
    line.stream() << " text:";
    line.text(text);
    if (text.size() == 1) {
        line.stream() << "/0x";
        line.hex(text.at(0).unicode());
    }
    line.stream() << " autorep:" << int(e->isAutoRepeat()) << " count:" << e->count();
}

bool eventText(Line &line, QObject *receiver, QEvent *event)
{
    QTextStream &s = line.stream();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        line.inputEvent(e);
        s << " button:0x";
        line.hex(quint64(e->button()));
        s << " buttons:0x";
        line.hex(quint64(e->buttons().toInt()));
        s << " p:";
        line.point(e->position().toPoint());
        s << " gp:";
        line.point(e->globalPosition().toPoint());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        keyText(line, receiver, static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        line.event(event);
        s << " reason:" << focusReason(static_cast<QFocusEvent *>(event)->reason());
        return true;
    case QEvent::Move: {
        auto *e = static_cast<QMoveEvent *>(event);
        line.event(e);
        s << " oldPos:";
        line.point(e->oldPos());
        s << " pos:";
        line.point(e->pos());
        return true;
    }
    case QEvent::Resize: {
        auto *e = static_cast<QResizeEvent *>(event);
        line.event(e);
        s << " oldSize:";
        line.size(e->oldSize());
        s << " size:";
        line.size(e->size());
        return true;
    }
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Expose:
        line.event(event);
        return true;
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        line.inputEvent(e);
        s << " angleDelta:";
        line.point(e->angleDelta());
        s << " buttons:0x";
        line.hex(quint64(e->buttons().toInt()));
        s << " position:";
        line.pointF(e->position());
        return true;
    }
    case QEvent::ContextMenu: {
        auto *e = static_cast<QContextMenuEvent *>(event);
        line.inputEvent(e);
        const char *reason = e->reason() == QContextMenuEvent::Mouse
            ? "Mouse"
            : e->reason() == QContextMenuEvent::Keyboard ? "Keyboard" : "Other";
        s << " reason:" << reason << " x:" << e->x() << " y:" << e->y();
        return true;
    }
    case QEvent::InputMethod: {
        auto *e = static_cast<QInputMethodEvent *>(event);
        line.event(e);
        s << " commitString:";
        line.text(e->commitString());
        s << " replacementStart:" << e->replacementStart() << " replacementLength:" << e->replacementLength();
        return true;
    }
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: {
        auto *e = static_cast<QTabletEvent *>(event);
        s << " deviceType:" << short(e->deviceType()) << " pressure:" << e->pressure()
          << " rotation:" << e->rotation() << " x:" << e->position().x() << " y:" << e->position().y()
          << " xTilt:" << e->xTilt() << " yTilt:" << e->yTilt();
        return true;
    }
    case QEvent::WindowStateChange:
        line.event(event);
        s << " oldState:0x";
        line.hex(quint64(static_cast<QWindowStateChangeEvent *>(event)->oldState().toInt()));
        return true;
    case QEvent::Shortcut: {
        auto *e = static_cast<QShortcutEvent *>(event);
        line.event(e);
        s << " isAmbiguous:" << int(e->isAmbiguous()) << " key:";
        line.text(e->key().toString(QKeySequence::PortableText));
        s << " shortcutId:" << e->shortcutId();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *e = static_cast<QTouchEvent *>(event);
        line.inputEvent(e);
        s << " device{";
        if (e->device())
            line.object(e->device());
        s << " }" << " target";
        if (QObject *target = e->target()) {
            s << '{';
            line.object(target);
            s << " }";
        } else {
            s << ":NULL";
        }
        s << " touchPoints{";
        for (const QEventPoint &point : e->points()) {
            s << " {" << " id:" << point.id() << " pos{";
            line.pointF(point.position());
            s << " }" << " lastPos{";
            line.pointF(point.lastPosition());
            s << " }" << " startPos{";
            line.pointF(point.pressPosition());
            s << " }" << " scenePos{";
            line.pointF(point.scenePosition());
            s << " }" << " screenPos{";
            line.pointF(point.globalPosition());
            s << " }" << " pressure:" << point.pressure() << " state:" << pointState(int(point.state()))
              << " velocity{";
            line.vector(point.velocity());
            s << " }" << " }";
        }
        s << " }";
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString qEventLogLine(QObject *receiver, QEvent *event)
{
    Line eventLine;
    if (!receiver || !event || !eventText(eventLine, receiver, event))
        return QString();
    Line line;
    line.stream() << "receiver{";
    line.object(receiver);
    line.stream() << " }" << " event{" << eventLine.text() << " }";
    return line.text();
}

void logQEvent(QObject *receiver, QEvent *event, const std::string &prefix)
{
    const QString line = qEventLogLine(receiver, event);
    if (line.isEmpty())
        return;
    const QByteArray bytes = line.toUtf8();
    if (prefix.empty())
        Log::info("%s", bytes.constData());
    else
        Log::info("%s: %s", prefix.c_str(), bytes.constData());
}

void logQEvent(QObject *receiver, QEvent *event, const std::string &prefix, const QSet<int> &types)
{
    if (event && types.contains(int(event->type())))
        logQEvent(receiver, event, prefix);
}

} // namespace QtWrapper
} // namespace Wexel
