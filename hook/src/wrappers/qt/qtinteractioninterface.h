#ifndef WEXEL_QTWRAPPER_QTINTERACTIONINTERFACE_H
#define WEXEL_QTWRAPPER_QTINTERACTIONINTERFACE_H

#include "guiobject.h"

#include <QtCore/QString>

namespace Wexel {

// Interface 11002: what a GUI object of the Qt adapter does itself instead
// of a plain click; both answer false unless an object does better.
class QtInteractionInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 11002;
    virtual bool clickItem(const QString &item, int x, int y, int modifier, int button)
    {
        (void)item, (void)x, (void)y, (void)modifier, (void)button;
        return false;
    }
    // Whether the context menu was opened.
    virtual bool openContextMenu(int x, int y, int modifier)
    {
        (void)x, (void)y, (void)modifier;
        return false;
    }
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTINTERACTIONINTERFACE_H
