#pragma once

#include "serializable.h"

#include <QString>

namespace Wexel {

class Class;

class Enum : public Serializable
{
public:
    struct Item
    {
        const char *key;
        int value;
    };

    // Refers to the caller's table, ended by an item with a null key.
    Enum(const Class *c, const QString &name, const Item *items, int index);
    Enum(const Class *c, const Enum *other);
    explicit Enum(const Class *c);
    ~Enum() override;
    Enum(const Enum &) = delete;
    Enum &operator=(const Enum &) = delete;

    const Class *enumClass() const { return m_class; }
    QString name() const { return m_name; }
    int count() const { return m_count; }
    int index() const { return m_index; }
    bool isMask() const { return m_isMask; }
    void setIsMask(bool on) { m_isMask = on; }
    bool detectIsMask() const;
    QString key(int i) const;
    int value(int i) const;
    int value(const QString &key, bool *ok) const;
    QString valueToKey(int value, bool *ok) const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    void freeTable();

    const Class *m_class;
    QString m_name;
    const Item *m_items = nullptr;
    int m_count = 0;
    int m_index = -1;
    bool m_owned = false;
    bool m_isMask = false;
};

} // namespace Wexel
