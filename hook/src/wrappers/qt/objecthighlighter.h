#ifndef WEXEL_QTWRAPPER_OBJECTHIGHLIGHTER_H
#define WEXEL_QTWRAPPER_OBJECTHIGHLIGHTER_H

#include "functioncallresult.h"
#include "object.h"

#include <climits>

class QEvent;
class QObject;
class QPoint;

namespace Wexel {
namespace QtWrapper {

// What the picking tool tip shows: nothing, the class name, or the real
// name without its relational properties and the class name.
enum HighlighterTooltipStyle { NoTooltip = 0, TypeNameTooltip = 1, ObjectNameTooltip = 2 };

// Frames the object under the pointer while the runner picks, and reports
// the framed object on release. The adapter hands it the user input it
// blocks; the runner's highlight requests come through the adapter too.
class ObjectHighlighter
{
public:
    ObjectHighlighter() = default;

    // False for no object and for a hidden widget.
    bool supportsHighlight(SharedPtr<Object> object) const;
    // Frames the object without a tool tip; no object hides the frame.
    FunctionCallResult<void> highlightObject(SharedPtr<Object> object);
    // Puts the frame around the framed object again, or hides it.
    FunctionCallResult<void> updateHighlightedWidget(bool withTooltip);
    // Frames the deepest object at the global position below the receiver.
    void updateHighlightedObject(QObject *receiver, const QPoint &globalPosition);
    void sendObjectPickedForHighlightedObject();
    void processBlockedEvent(QObject *receiver, QEvent *event);

    void setDisplayHighlighter(bool on) { m_displayHighlighter = on; }
    void setTooltipStyle(HighlighterTooltipStyle style) { m_tooltipStyle = style; }
    void resetHighlightedObject() { m_highlighted = SharedPtr<Object>(); }
    SharedPtr<Object> highlightedObject() const { return m_highlighted; }

private:
    bool m_displayHighlighter = true;
    HighlighterTooltipStyle m_tooltipStyle = TypeNameTooltip;
    SharedPtr<Object> m_highlighted;
    // INT_MIN while no touch is followed.
    int m_touchPointId = INT_MIN;
};

// Whether this Qt's web views draw into an inner render widget of their own.
bool isQtWebEngineFromQt64();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_OBJECTHIGHLIGHTER_H
