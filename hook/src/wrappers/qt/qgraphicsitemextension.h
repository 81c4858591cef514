#ifndef WEXEL_QTWRAPPER_QGRAPHICSITEMEXTENSION_H
#define WEXEL_QTWRAPPER_QGRAPHICSITEMEXTENSION_H

#include "interactiondelegate.h"
#include "staticpropertydelegate.h"

#include <QtCore/QRect>

class QGraphicsItem;
class QGraphicsView;

namespace Wexel {
namespace QtWrapper {

// The script properties every graphics item gets.
class QGraphicsItemStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    explicit QGraphicsItemStaticPropertyDelegate(const QString &className) : StaticPropertyDelegate(className) {}
    int numProperties() override { return 16; }
    const PropertyDeclaration *propertyDeclaration(int index) override;
};

// Properties read through script methods of the class, named by a table.
class GraphicsNamedPropertyDelegate : public StaticPropertyDelegate
{
public:
    struct Row
    {
        const char *type;
        const char *name;
        const char *getter;
        const char *setter;
    };
    GraphicsNamedPropertyDelegate(const QString &className, const Row *rows, int count);
    int numProperties() override { return m_count; }
    const PropertyDeclaration *propertyDeclaration(int index) override;

private:
    const Row *m_rows;
    int m_count;
};

class QAbstractGraphicsShapeItemStaticPropertyDelegate : public GraphicsNamedPropertyDelegate
{
public:
    explicit QAbstractGraphicsShapeItemStaticPropertyDelegate(const QString &className);
};

class QGraphicsWidgetStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    explicit QGraphicsWidgetStaticPropertyDelegate(const QString &className) : StaticPropertyDelegate(className) {}
    int numProperties() override { return 0; }
    const PropertyDeclaration *propertyDeclaration(int) override { return nullptr; }
};

class QGraphicsTextItemStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    QGraphicsTextItemStaticPropertyDelegate() : StaticPropertyDelegate(QStringLiteral("QGraphicsTextItem")) {}
    int numProperties() override { return 5; }
    const PropertyDeclaration *propertyDeclaration(int index) override;
};

// The table-driven delegates of the item classes.
void initGraphicsShapeStaticPropertyDelegates();

// Where an item shows in its view: its bounding box in viewport coordinates.
QRect viewBoundingBox(QGraphicsItem *item, QGraphicsView *view);

class GraphicsItemInteractionDelegate : public InteractionDelegate
{
public:
    explicit GraphicsItemInteractionDelegate(const QString &className) : InteractionDelegate(className) {}

    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    FunctionCallResult<void> mousePress(SharedPtr<Object> object, int x, int y, int button, int modifiers,
                                        bool press) override;
    bool doubleClick(SharedPtr<Object> object) override;
    bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
    SharedPtr<Object> dragItemBy(SharedPtr<Object> object, int x, int y, int dx, int dy, int button,
                                 int modifiers) override;

protected:
    virtual QString invalidText() const;
    virtual QString disabledText() const;
};

class QGraphicsProxyWidgetInteractionDelegate : public GraphicsItemInteractionDelegate
{
public:
    QGraphicsProxyWidgetInteractionDelegate() : GraphicsItemInteractionDelegate(QStringLiteral("QGraphicsProxyWidget")) {}

    FunctionCallResult<void> mousePress(SharedPtr<Object> object, int x, int y, int button, int modifiers,
                                        bool press) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    FunctionCallResult<void> setFocus(SharedPtr<Object> object) override;

protected:
    QString invalidText() const override;
    QString disabledText() const override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QGRAPHICSITEMEXTENSION_H
