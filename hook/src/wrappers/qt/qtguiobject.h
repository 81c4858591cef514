#ifndef WEXEL_QTWRAPPER_QTGUIOBJECT_H
#define WEXEL_QTWRAPPER_QTGUIOBJECT_H

#include "guiobject.h"
#include "interactiondelegate.h"
#include "qobjectdelegate.h"

class QObject;

namespace Wexel {

class GUIObjectClass;

// Interface 11000: the QObject an extension object sits in.
class QtContainerInterface : public GUIObjectInterface
{
public:
    static constexpr int Id = 11000;
    virtual QObject *container() const = 0;
};

namespace QtWrapper {

constexpr const char *QtGUIObjectClassName = "QtGUIObject";

// Makes "GUIObject" when missing and "QtGUIObject" below it, once.
void initQtGUIObject();
// Null before initQtGUIObject().
const GUIObjectClass *qtGUIObjectClass();
// The script object of an extension's GUI object, of a class below
// "QtGUIObject"; an empty handle for none.
SharedPtr<Object> wrapObject(const GUIObjectPtr &object);

// Children, parent and names of extension objects, from the interfaces the
// extension gives; nothing is kept between calls.
class QtGUIObjectHierarchyDelegate : public ObjectHierarchyDelegateBase
{
public:
    QtGUIObjectHierarchyDelegate();
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    // "<Class>_<n>" reads back as child n.
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    ObjectList children(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;
};

// Clicks go to the extension; focus and typing are refused.
class QtGUIObjectInteractionDelegate : public InteractionDelegate
{
public:
    QtGUIObjectInteractionDelegate();
    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool doubleClick(SharedPtr<Object> object) override;
    bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    FunctionCallResult<void> setFocus(SharedPtr<Object> object) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTGUIOBJECT_H
