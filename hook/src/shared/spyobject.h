#ifndef WEXEL_SPYOBJECT_H
#define WEXEL_SPYOBJECT_H

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <list>

class QDataStream;

namespace Wexel {

// One entry of the object tree the runner's object spy shows.
class SpyObject
{
public:
    SpyObject() = default;
    SpyObject(const QString &name, const QString &className, bool reported, bool supportsHighlight)
        : m_name(name), m_className(className), m_reported(reported), m_supportsHighlight(supportsHighlight) {}

    QString name() const { return m_name; }
    QString className() const { return m_className; }
    bool isReported() const { return m_reported; }
    bool supportsHighlight() const { return m_supportsHighlight; }

    void writeObject(QDataStream &stream) const;
    void readObject(QDataStream &stream);

    // The records one after another, with no count, in one byte array.
    static QVariant listToVariant(const std::list<SpyObject> &list);
    // Appends the records of a byte array; false, and the list untouched,
    // for any other value.
    static bool listFromVariant(const QVariant &value, std::list<SpyObject> *list);

private:
    QString m_name;
    QString m_className;
    bool m_reported = false;
    bool m_supportsHighlight = false;
};

} // namespace Wexel

#endif // WEXEL_SPYOBJECT_H
