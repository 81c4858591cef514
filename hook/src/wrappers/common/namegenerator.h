#pragma once

#include "object.h"
#include "objectname.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Wexel {

class Wrapper;

// Makes names for application objects from object descriptors, rules per
// class saying which properties identify an object: real names
// ({type='QPushButton' text='OK' window={...}}) that the lookup finds again,
// and short symbolic names (:OK_QPushButton). Toolkits derive from it to
// read their own properties.
class NameGenerator
{
public:
    explicit NameGenerator(Wrapper *wrapper = nullptr);
    NameGenerator(NameGenerator &&other) noexcept;
    virtual ~NameGenerator();
    NameGenerator(const NameGenerator &) = delete;
    NameGenerator &operator=(const NameGenerator &) = delete;

    static NameGenerator fromFile(const QString &path);
    static NameGenerator fromMarkup(const QByteArray &markup);

    bool loadFile(const QString &path);
    bool parseMarkup(const QByteArray &markup);

    ObjectName objectName(SharedPtr<Object> object, bool withOccurrence) const;
    QString realName(SharedPtr<Object> object, bool withOccurrence) const;
    QString symbolicName(SharedPtr<Object> object) const;

    virtual QString getPropertyValue(const QString &name, SharedPtr<Object> object, bool isObject) const;
    virtual QList<QString> extraObjectProperties(SharedPtr<Object> object) const;
    virtual QList<QString> getTypeNames(SharedPtr<Object> object) const;
    virtual int computeOccurrence(SharedPtr<Object> object, const ObjectName &name) const;

    class Private;

private:
    Private *d;
};

} // namespace Wexel
