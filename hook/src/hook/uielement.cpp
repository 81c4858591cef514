#include "uielement.h"

#include <QtCore/QDataStream>
#include <QtCore/QUuid>

namespace Wexel {
namespace UIAbstraction {

UIElement::UIElement(const QString &concreteType, const StandardType &standardType, const QString &id)
    : m_id(id.isEmpty() ? QUuid::createUuid().toString() : id)
    , m_standardType(standardType)
    , m_geometry(QRect(), false)
    , m_concreteType(concreteType)
{
    static const int ids[] = {qRegisterMetaType<UIElement *>(), qRegisterMetaType<const UIElement *>()};
    Q_UNUSED(ids)
}

UIElement::~UIElement()
{
    if (m_parent)
        m_parent->m_children.removeOne(this);
    // Each child takes itself out of the list as it goes.
    while (!m_children.isEmpty()) {
        UIElement *child = m_children.first();
        child->m_parent = nullptr;
        m_children.removeFirst();
        delete child;
    }
}

QString UIElement::parentId() const
{
    return m_parent ? m_parent->m_id : QString();
}

void UIElement::setParent(UIElement *element)
{
    if (!m_parent)
        m_parent = element;
}

void UIElement::setText(const QString &text)
{
    m_text = text;
    emit textChanged(this, m_text);
}

void UIElement::setStandardType(const StandardType &type)
{
    m_standardType = type;
    emit standardTypeChanged(this, m_standardType);
}

void UIElement::setGeometry(const ElementGeometry &geometry)
{
    m_geometry = geometry;
    emit geometryChanged(this, m_geometry);
}

void UIElement::setImage(const QImage &image)
{
    m_image = image;
    emit imageChanged(this, m_image);
}

void UIElement::setWindowNode(bool on)
{
    m_windowNode = on;
    emit windowNodeChanged(this, on);
}

void UIElement::setTransparentNode(bool on)
{
    m_transparentNode = on;
    emit transparentNodeChanged(this, on);
}

void UIElement::setSubgraphTransparent(bool on)
{
    m_subgraphTransparent = on;
    emit subgraphTransparentChanged(this, on);
}

void UIElement::addChild(UIElement *child)
{
    if (!child || m_children.contains(child))
        return;
    m_children.append(child);
    child->setParent(this);
    emit childAdded(this, child);
}

UIElement *UIElement::takeFirstChild()
{
    if (m_children.isEmpty())
        return nullptr;
    UIElement *child = m_children.takeFirst();
    child->m_parent = nullptr;
    return child;
}

QList<const UIElement *> UIElement::children() const
{
    QList<const UIElement *> list;
    list.reserve(m_children.size());
    for (const UIElement *child : m_children)
        list.append(child);
    return list;
}

void UIElement::serialize(QDataStream &stream) const
{
    stream << m_id;
    m_standardType.serialize(stream);
    stream << m_concreteType << m_simplifiedType << m_nameSpace << m_superTypes << m_transparentNode
           << m_subgraphTransparent << m_windowNode << m_text << m_geometry << m_image << m_realName
           << m_symbolicName << m_concreteProperties << m_identifyingProperties;
    stream << qint32(m_usage.size());
    for (auto it = m_usage.cbegin(); it != m_usage.cend(); ++it) {
        it.key().serialize(stream);
        stream << qint32(it.value());
    }
    stream << qint32(m_children.size());
    for (const UIElement *child : m_children)
        child->serialize(stream);
}

} // namespace UIAbstraction
} // namespace Wexel
