#pragma once

#include "objectname.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QScopedPointer>
#include <QString>

namespace Wexel {

class ObjectMapPrivate;

// The runner's table from symbolic names (":Dialog.OK_QPushButton") to real
// names, held in both directions. The map made last is the current one.
class ObjectMap
{
public:
    explicit ObjectMap(bool flag = false);
    ~ObjectMap();
    ObjectMap(const ObjectMap &) = delete;
    ObjectMap &operator=(const ObjectMap &) = delete;

    static ObjectMap *self();

    void add(const ObjectName &name, const QString &symbolic);
    void clear();
    ObjectName objectName(const QString &name) const;
    QString realName(const QString &name) const;
    const QMap<QString, ObjectName> &symbolicNames() const;
    bool isModified() const;

    QString toString() const;
    static QString escapeForSerialize(QString text);
    static QString unescapeFromSerialize(const QString &text);
    static QList<QPair<QString, ObjectName>> parseSerializedMap(const QString &text);
    void loadFromString(const QString &text);
    bool loadFromFile(const QString &path);
    bool saveToFile(const QString &path);
    void setSymbolicNames(const QMap<QString, ObjectName> &names);

    static bool isMultiPropertyName(const QString &text);
    QString convertToOldName(const QString &name) const;
    QString printableName(const QString &name) const;
    QString symbolicName(const QString &name, bool create);
    QString fixedName(const QString &name, bool create);
    static QString symbolFromMultiPropName(const QString &name);
    QString multiPropNameToSymbolic(const QString &name) const;

private:
    Q_DECLARE_PRIVATE(ObjectMap)
    QScopedPointer<ObjectMapPrivate> d_ptr;
};

} // namespace Wexel
