#pragma once

// A shown graphics view over a scene whose coordinates are the viewport's,
// with items that record the input reaching them, and the name generator
// the graphics delegates of these tests use.

#include "namegenerator.h"
#include "propertyvaluedelegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtTest/QtTest>

#include <memory>

// STAND-IN for the Qt wrapper's own name generator: it asks the
// property-value delegates of the object's class first, as that one does.
class DelegateNameGeneratorStandIn : public Wexel::NameGenerator
{
public:
    QString getPropertyValue(const QString &name, Wexel::SharedPtr<Wexel::Object> object,
                             bool isObject) const override
    {
        QString value;
        const auto *delegate =
            object ? Wexel::QtWrapper::propertyValueDelegate(object->type()) : nullptr;
        if (delegate && delegate->getPropertyValue(this, name, object, isObject, value))
            return value;
        return NameGenerator::getPropertyValue(name, object, isObject);
    }
};

// Remembers where presses, releases and context menus reach it, in item
// coordinates.
template<typename Base>
class RecordingItem : public Base
{
public:
    using Base::Base;
    QList<QPointF> presses;
    QList<QPointF> releases;
    QList<QPointF> menus;
    QList<Qt::KeyboardModifiers> modifiers;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        presses.append(event->pos());
        modifiers.append(event->modifiers());
        event->accept();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override { releases.append(event->pos()); }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override { menus.append(event->pos()); }
};

using RecordingRect = RecordingItem<QGraphicsRectItem>;
using RecordingEllipse = RecordingItem<QGraphicsEllipseItem>;

// A view of 400x300 whose viewport shows scene (0, 0) at its top-left.
struct SceneView
{
    explicit SceneView(QGraphicsScene *scene, const QString &name = QStringLiteral("view"))
        : view(new QGraphicsView(scene))
    {
        view->setObjectName(name);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setRenderHint(QPainter::Antialiasing, false);
        view->resize(400, 300);
    }
    bool show()
    {
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    std::unique_ptr<QGraphicsView> view;
};
