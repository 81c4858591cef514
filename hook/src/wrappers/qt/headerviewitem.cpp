#include "headerviewitem.h"

#include "delegatefactory.h"
#include "interactiondelegate.h"
#include "qobjectwrapper.h"
#include "replay_widget.h"
#include "windowhelpers.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QHeaderView>

namespace Wexel {
namespace QtWrapper {

namespace {
// Resize handles take this many pixels at each end of a section.
constexpr int HandleWidth = 3;

enum Kind { Text = 0, Integer = 1, Boolean = 2 };
} // namespace

HeaderViewItem::HeaderViewItem(QHeaderView *header, int section) : m_header(header), m_section(section) {}

HeaderViewItem::~HeaderViewItem() = default;

QRect HeaderViewItem::rectWithoutHandles(QHeaderView *header, int section)
{
    if (!header || !header->isVisible() || header->isSectionHidden(section))
        return QRect();
    const int position = header->sectionViewportPosition(section) + HandleWidth;
    const int size = header->sectionSize(section) - 2 * HandleWidth;
    if (header->orientation() == Qt::Horizontal)
        return QRect(position, 0, size, header->height());
    return QRect(0, position, header->width(), size);
}

GUIObjectInterface *HeaderViewItem::getInterface(int id)
{
    switch (id) {
    case TraversalInterface::Id: return static_cast<TraversalInterface *>(this);
    case PropertyInterface::Id: return static_cast<PropertyInterface *>(this);
    case GeometryInterface::Id: return static_cast<GeometryInterface *>(this);
    case InteractionInterface::Id: return static_cast<InteractionInterface *>(this);
    case IdentityInterface::Id: return static_cast<IdentityInterface *>(this);
    case ReadynessInterface::Id: return static_cast<ReadynessInterface *>(this);
    case QtContainerInterface::Id: return static_cast<QtContainerInterface *>(this);
    case QtInteractionInterface::Id: return static_cast<QtInteractionInterface *>(this);
    default: return GUIObject::getInterface(id);
    }
}

bool HeaderViewItem::sameObjectAs(GUIObjectPtr other) const
{
    const auto *item = dynamic_cast<const HeaderViewItem *>(other.object());
    return item && m_header && item->m_header == m_header && item->m_section == m_section;
}

void HeaderViewItem::rect(int *x, int *y, int *width, int *height) const
{
    *x = *y = *width = *height = 0;
    if (!m_header)
        return;
    const QRect local = rectWithoutHandles(m_header, m_section);
    const Rect<> global = geometryDelegateMapToGlobal(m_header->viewport(), local);
    *x = global.x;
    *y = global.y;
    *width = global.width;
    *height = global.height;
}

bool HeaderViewItem::target(int x, int y, QPoint *local) const
{
    if (!m_header)
        return false;
    int left, top, width, height;
    rect(&left, &top, &width, &height);
    const Point<> origin = geometryDelegateMapToGlobal(m_header.data(), QPoint(0, 0));
    *local = QPoint(left + x - origin.x, top + y - origin.y);
    return true;
}

bool HeaderViewItem::clicks(int x, int y, int modifiers, int button, int count) const
{
    QPoint local;
    return target(x, y, &local) && clickImpl(m_header, local.x(), local.y(), modifiers, button, count);
}

bool HeaderViewItem::click(int x, int y, int modifiers, int button) const
{
    return clicks(x, y, modifiers, button, 1);
}

bool HeaderViewItem::doubleclick(int x, int y, int modifiers, int button) const
{
    return clicks(x, y, modifiers, button, 2);
}

bool HeaderViewItem::openContextMenu(int x, int y, int modifiers)
{
    QPoint local;
    return target(x, y, &local) && openContextMenuImpl(m_header, local.x(), local.y(), modifiers);
}

bool HeaderViewItem::isObjectReady() const
{
    if (!m_header)
        return false;
    const SharedPtr<Object> object = wrapQObject(m_header);
    auto *delegate = object ? getDelegate<InteractionDelegate>(object->type()) : nullptr;
    if (!delegate || delegate->ensureReady(object).isError())
        return false;
    return !m_header->isSectionHidden(m_section);
}

std::list<PropertyInterface::Property> HeaderViewItem::properties() const
{
    return {{Integer, "section"}, {Boolean, "selected"}, {Text, "text"}, {Boolean, "visible"},
            {Integer, "visualIndex"}};
}

IString HeaderViewItem::property(const std::string &name) const
{
    if (!m_header)
        return IString();
    if (name == "section")
        return IString::fromInt(m_section);
    if (name == "selected")
        return IString::fromBool(headerview_selected_get(m_header, m_section));
    if (name == "text") {
        if (!m_header->model())
            return IString();
        const QString text = m_header->model()->headerData(m_section, m_header->orientation()).toString();
        return IString::fromUtf8(text.toUtf8().constData());
    }
    if (name == "visible")
        return IString::fromBool(!m_header->isSectionHidden(m_section));
    if (name == "visualIndex")
        return IString::fromInt(m_header->visualIndex(m_section));
    return IString();
}

GUIObjectPtr HeaderViewItem::parent() const
{
    return GUIObjectPtr();
}

std::list<GUIObjectPtr> HeaderViewItem::children() const
{
    return {};
}

QObject *HeaderViewItem::container() const
{
    return m_header;
}

bool headerview_selected_get(QHeaderView *header, int section)
{
    QItemSelectionModel *selection = header ? header->selectionModel() : nullptr;
    if (!selection)
        return false;
    const QModelIndex root = header->rootIndex();
    return header->orientation() == Qt::Horizontal ? selection->isColumnSelected(section, root)
                                                   : selection->isRowSelected(section, root);
}

} // namespace QtWrapper
} // namespace Wexel
