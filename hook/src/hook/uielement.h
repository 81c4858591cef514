#pragma once

#include "uielementtypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class QDataStream;

namespace Wexel {
namespace UIAbstraction {

// One node of a toolkit-neutral picture of the user interface. The tree
// keeps its own links: an element owns its children and leaves its
// parent's list when it is destroyed.
class UIElement : public QObject
{
    Q_OBJECT

public:
    UIElement(const QString &concreteType, const StandardType &standardType, const QString &id = QString());
    ~UIElement() override;

    QString id() const { return m_id; }
    QString parentId() const;
    UIElement *parentElement() const { return m_parent; }
    bool hasParent() const { return m_parent; }
    bool isTopLevelElement() const { return !m_parent; }
    // Only an element without parent takes one.
    void setParent(UIElement *element);

    QString text() const { return m_text; }
    void setText(const QString &text);
    StandardType standardType() const { return m_standardType; }
    void setStandardType(const StandardType &type);
    QString concreteType() const { return m_concreteType; }
    QString simplifiedType() const { return m_simplifiedType; }
    void setSimplifiedType(const QString &name) { m_simplifiedType = name; }
    QString nameSpace() const { return m_nameSpace; }
    void setNameSpace(const QString &name) { m_nameSpace = name; }
    QStringList superTypes() const { return m_superTypes; }
    void setSuperTypes(const QStringList &types) { m_superTypes = types; }
    ElementGeometry geometry() const { return m_geometry; }
    void setGeometry(const ElementGeometry &geometry);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool isImageSet() const { return !m_image.isNull(); }
    bool isWindowNode() const { return m_windowNode; }
    void setWindowNode(bool on);
    bool isTransparentNode() const { return m_transparentNode; }
    void setTransparentNode(bool on);
    bool isSubgraphTransparent() const { return m_subgraphTransparent; }
    void setSubgraphTransparent(bool on);
    QString realName() const { return m_realName; }
    void setRealName(const QString &name) { m_realName = name; }
    QString symbolicName() const { return m_symbolicName; }
    void setSymbolicName(const QString &name) { m_symbolicName = name; }
    QHash<QString, QString> concreteProperties() const { return m_concreteProperties; }
    void setConcreteProperty(const QString &name, const QString &value) { m_concreteProperties.insert(name, value); }
    QHash<QString, QString> identifyingProperties() const { return m_identifyingProperties; }
    void setIdentifyingProperty(const QString &name, const QString &value)
    {
        m_identifyingProperties.insert(name, value);
    }
    QMap<UIEvent, int> usageMap() const { return m_usage; }
    static QString unknownConcreteType() { return QStringLiteral("unknown"); }

    void addChild(UIElement *child);
    // Detaches the first child; null without children.
    UIElement *takeFirstChild();
    QList<const UIElement *> children() const;

    // This element, then its subtree; the caller sets the stream's version.
    void serialize(QDataStream &stream) const;

Q_SIGNALS:
    void childAdded(const Wexel::UIAbstraction::UIElement *element, const Wexel::UIAbstraction::UIElement *child);
    void geometryChanged(const Wexel::UIAbstraction::UIElement *element,
                         const Wexel::UIAbstraction::ElementGeometry &geometry);
    void imageChanged(const Wexel::UIAbstraction::UIElement *element, const QImage &image);
    void standardTypeChanged(const Wexel::UIAbstraction::UIElement *element,
                             const Wexel::UIAbstraction::StandardType &standardType);
    void subgraphTransparentChanged(const Wexel::UIAbstraction::UIElement *element, bool isSubgraphTransparent);
    void textChanged(const Wexel::UIAbstraction::UIElement *element, const QString &text);
    void transparentNodeChanged(const Wexel::UIAbstraction::UIElement *element, bool isTransparentNode);
    void windowNodeChanged(const Wexel::UIAbstraction::UIElement *element, bool isWindowNode);

private:
    QString m_id;
    bool m_transparentNode = false;
    bool m_subgraphTransparent = false;
    bool m_windowNode = false;
    QImage m_image;
    QList<UIElement *> m_children;
    UIElement *m_parent = nullptr;
    QMap<UIEvent, int> m_usage;
    QString m_realName;
    QString m_symbolicName;
    StandardType m_standardType;
    QString m_text;
    ElementGeometry m_geometry;
    QString m_concreteType;
    QString m_simplifiedType;
    QString m_nameSpace;
    QStringList m_superTypes;
    QHash<QString, QString> m_concreteProperties;
    QHash<QString, QString> m_identifyingProperties;
};

} // namespace UIAbstraction
} // namespace Wexel

Q_DECLARE_METATYPE(Wexel::UIAbstraction::UIElement *)
Q_DECLARE_METATYPE(const Wexel::UIAbstraction::UIElement *)
