#pragma once

// A QObject that answers with the meta-object it is given, as an object of
// a class built at run time (by the QML engine, a later plug-in) does.

#include <QtCore/QObject>

class MetaObjectStandIn : public QObject
{
public:
    explicit MetaObjectStandIn(const QMetaObject *meta) : m_meta(meta) {}
    const QMetaObject *metaObject() const override { return m_meta; }

private:
    const QMetaObject *m_meta;
};
