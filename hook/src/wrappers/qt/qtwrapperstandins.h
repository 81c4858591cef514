#ifndef WEXEL_QTWRAPPER_STANDINS_H
#define WEXEL_QTWRAPPER_STANDINS_H

// Stand-ins for services the Qt adapter calls whose own code comes later:
// the object highlighter. Each keeps only what the
// adapter needs from it and says what it was asked in standInCalls(), so tests can
// see that the adapter reached it. Replace each by the real one, then drop
// it here.

#include "eventdata.h"
#include "flist.h"
#include "functioncallresult.h"
#include "object.h"
#include "qtevents.h"

#include <QtCore/QStringList>

#include <atomic>
#include <string>

class QEvent;
class QObject;

namespace Wexel {

class Hook;

namespace QtWrapper {

// What the stand-ins were asked, in order ("recorder MouseButtonPress",
// ...), kept only while a test has switched it on.
QStringList &standInCalls();
bool keepsStandInCalls();
void setKeepsStandInCalls(bool keep);

// Draws nothing; records what it is asked.
class ObjectHighlighter
{
public:
    bool supportsHighlight(SharedPtr<Object> object) const;
    FunctionCallResult<void> highlightObject(SharedPtr<Object> object);
    FunctionCallResult<void> updateHighlightedWidget(bool update);
    void resetHighlightedObject();
    void processBlockedEvent(QObject *receiver, QEvent *event);
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_STANDINS_H
