#ifndef WEXEL_QTWRAPPER_QTWUTIL_H
#define WEXEL_QTWRAPPER_QTWUTIL_H

#include "functioncallresult.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>

class QAbstractButton;
class QObject;
class QWidget;

namespace Wexel {

// One widget of a neighbourhood, with its rectangle in the parent's
// coordinates.
template<typename T>
struct Widget
{
    QRect rect;
    T widget = nullptr;
    bool isValid() const { return widget != nullptr; }
};

// The visible siblings of a widget, to find its nearest neighbours.
template<typename T>
class NeighborHood
{
public:
    void addWidget(const QRect &rect, T widget) { m_widgets.append(Widget<T>{ rect, widget }); }

    static bool aboutTheSameHeight(const QRect &t, const QRect &c)
    {
        const int cy = c.center().y();
        const int ty = t.center().y();
        return (cy >= t.top() && cy <= t.bottom()) || (ty >= c.top() && ty <= c.bottom());
    }
    static bool aboutTheSameLevel(const QRect &t, const QRect &c)
    {
        const int cx = c.center().x();
        const int tx = t.center().x();
        return (cx >= t.left() && cx <= t.right()) || (tx >= c.left() && tx <= c.right());
    }

    // Ties keep the earlier entry.
    void findAllNeighbors(const QRect &t, Widget<T> *left, Widget<T> *above, Widget<T> *right,
                          Widget<T> *below) const
    {
        for (const Widget<T> &entry : m_widgets) {
            const QRect &c = entry.rect;
            if (left && t.left() >= c.right() && aboutTheSameHeight(t, c)
                && (!left->isValid() || c.right() > left->rect.right()))
                *left = entry;
            if (right && t.right() <= c.left() && aboutTheSameHeight(t, c)
                && (!right->isValid() || c.left() < right->rect.left()))
                *right = entry;
            if (above && t.top() >= c.bottom() && aboutTheSameLevel(t, c)
                && (!above->isValid() || c.bottom() > above->rect.bottom()))
                *above = entry;
            if (below && t.bottom() <= c.top() && aboutTheSameLevel(t, c)
                && (!below->isValid() || c.top() < below->rect.top()))
                *below = entry;
        }
    }
    void leftAndAboveNeighbor(const QRect &t, T *left, T *above) const
    {
        Widget<T> l;
        Widget<T> a;
        findAllNeighbors(t, &l, &a, nullptr, nullptr);
        if (left)
            *left = l.widget;
        if (above)
            *above = a.widget;
    }

private:
    QList<Widget<T>> m_widgets;
};

namespace QtWrapper {

// Whether the widget can take input: shown (unless hidden ones are
// allowed), enabled and not blocked by a modal window.
FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool allowHidden);
// The same; a failure's message becomes the script error.
bool blockedByModal(QWidget *widget, bool allowHidden);
bool isQWidgetVisible(QWidget *widget);
// The viewport of a scroll area that has one, else the widget.
QWidget *getEventWidget(QWidget *widget);

bool isButton(QObject *object);
bool isComboBox(QObject *object);
bool isSpinWidget(QObject *object);
// A button whose click opens no menu.
bool isSimpleButton(QObject *object);
bool isSliderWidget(QObject *object);
int sliderWidgetValue(QObject *object);
// The combo box the object belongs to; never for its line edit.
QObject *isComboList(QObject *object);
QWidget *parentInheriting(QWidget *widget, const char *className);
bool isAnyViewType(QObject *object);
// The view or window a press or drag on the object belongs to.
QObject *dragRealWidget(QObject *object, const char *className);

void setFocusForClick(QWidget *widget);
// Closes an open popup unless the point is on the widget inside it.
void closePopup(QWidget *widget, int x, int y);
void disableFileDialogCompleter(QWidget *widget);
// The area a click checks: check boxes and radio buttons from their left
// border (left to right) to the end of the style's click area.
QRect buttonRect(QAbstractButton *button);
// A label's, button's or group box's text, a tool box's current item text.
QString widgetText(QWidget *widget);
// The nearest visible siblings to the left and above; untouched without a parent.
void leftAndAboveNeighbor(QObject *object, QWidget **left, QWidget **above);
// Whether typed text merges into one call: the setting of the most derived
// class that has one; false without any.
bool allowKeyEventCompression(QObject *object);
// Where text typed at a receiver ends up: a graphics view passes it on to
// the focused widget of its scene's focused proxy; anything else keeps it.
QObject *typingTarget(QObject *receiver);
// Whether drags are recorded: the setting of the object's own class; true
// without one.
bool canRecordMouseDrag(QObject *object);
// Whether moves without a held button are recorded: the setting of any
// class in the widget's chain; an internal viewport or clipper asks its
// parents.
bool needMouseTracking(QWidget *widget);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTWUTIL_H
