#ifndef WEXEL_QTWRAPPER_HEADERVIEWITEM_H
#define WEXEL_QTWRAPPER_HEADERVIEWITEM_H

#include "guiobject.h"
#include "qtguiobject.h"
#include "qtinteractioninterface.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>

class QHeaderView;

namespace Wexel {
namespace QtWrapper {

// One section of a header view, seen by scripts as a "QtGUIObject". It
// does not keep its header alive: once the header is gone every operation
// gives its neutral answer. Values are read afresh from the header.
class HeaderViewItem : public GUIObject,
                       public TraversalInterface,
                       public PropertyInterface,
                       public GeometryInterface,
                       public InteractionInterface,
                       public IdentityInterface,
                       public ReadynessInterface,
                       public QtContainerInterface,
                       public QtInteractionInterface
{
public:
    HeaderViewItem(QHeaderView *header, int section);
    ~HeaderViewItem() override;

    // The section in the header's viewport, 3 pixels off each end where the
    // resize handles lie; the null rectangle for a hidden section or header.
    static QRect rectWithoutHandles(QHeaderView *header, int section);

    QHeaderView *header() const { return m_header; }
    int section() const { return m_section; }

    const char *type() const override { return "HeaderViewItem"; }
    GUIObjectInterface *getInterface(int id) override;

    bool sameObjectAs(GUIObjectPtr other) const override;
    // Points are offsets from the top-left corner of the rectangle without
    // handles; there is no centre default.
    bool click(int x, int y, int modifiers, int button) const override;
    bool doubleclick(int x, int y, int modifiers, int button) const override;
    bool openContextMenu(int x, int y, int modifiers) override;
    bool isObjectReady() const override;
    std::list<Property> properties() const override;
    IString property(const std::string &name) const override;
    GUIObjectPtr parent() const override;
    std::list<GUIObjectPtr> children() const override;
    void rect(int *x, int *y, int *width, int *height) const override;
    QObject *container() const override;

private:
    bool clicks(int x, int y, int modifiers, int button, int count) const;
    // The target relative to the header widget; false once it is gone.
    bool target(int x, int y, QPoint *local) const;

    QPointer<QHeaderView> m_header;
    int m_section;
};

// A column (horizontal) or row (vertical) whose every cell under the
// view's root is selected.
bool headerview_selected_get(QHeaderView *header, int section);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_HEADERVIEWITEM_H
