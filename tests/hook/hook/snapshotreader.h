#pragma once

// Reads a snapshot back the way the runner does, for tests: the count,
// then each element's fields in their order, children recursively.

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QImage>

struct ReadElement
{
    QString id, standardType, concreteType, simplifiedType, nameSpace;
    QStringList superTypes;
    bool transparentNode = false, subgraphTransparent = false, windowNode = false;
    QString text;
    QRect rect;
    bool relative = false;
    QImage image;
    QString realName, symbolicName;
    QHash<QString, QString> concreteProperties, identifyingProperties;
    QList<ReadElement> children;

    // "class name" lines, one per element in pre-order, indented by depth.
    QStringList outline(int depth = 0) const
    {
        QStringList lines{QString(depth * 2, QLatin1Char(' ')) + concreteType + QLatin1Char(' ') + realName};
        for (const ReadElement &child : children)
            lines += child.outline(depth + 1);
        return lines;
    }
};

inline bool readElement(QDataStream &in, ReadElement *e, int depth = 0)
{
    qint32 events = 0, count = 0;
    in >> e->id >> e->standardType >> e->concreteType >> e->simplifiedType >> e->nameSpace >> e->superTypes
        >> e->transparentNode >> e->subgraphTransparent >> e->windowNode >> e->text >> e->rect >> e->relative
        >> e->image >> e->realName >> e->symbolicName >> e->concreteProperties >> e->identifyingProperties >> events;
    for (qint32 i = 0; i < events && in.status() == QDataStream::Ok; ++i) {
        QString name;
        qint32 usage;
        in >> name >> usage;
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || depth > 64)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        ReadElement child;
        if (!readElement(in, &child, depth + 1))
            return false;
        e->children.append(child);
    }
    return true;
}

// The trees of a snapshot; false when the bytes are not one, or are more.
inline bool readSnapshot(const QByteArray &bytes, QList<ReadElement> *trees)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    qint32 count = 0;
    in >> count;
    for (qint32 i = 0; i < count; ++i) {
        ReadElement element;
        if (!readElement(in, &element))
            return false;
        trees->append(element);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}
