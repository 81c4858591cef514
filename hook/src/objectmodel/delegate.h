#pragma once

#include <QString>

namespace Wexel {

// How the hook itself handles objects of one class: registered by class name
// and kind, found for a class or its nearest super class that has one.
class Delegate
{
public:
    enum Type {
        Hierarchy = 0,
        StaticConstructor = 1,
        StaticMethod = 2,
        StaticProperty = 3,
        Serialize = 5,
        Conversion = 6,
        Comparison = 7,
        Cast = 8,
        Geometry = 9,
        Interaction = 10,
        DumpObjectTree = 11,
        WindowInteraction = 12,
    };

    // Registers the delegate with the factory, which keeps it.
    Delegate(const QString &className, Type kind);
    virtual ~Delegate();
    Delegate(const Delegate &) = delete;
    Delegate &operator=(const Delegate &) = delete;

    QString className() const { return m_className; }
    Type kind() const { return m_kind; }
    // The delegate of the same kind that this one stands in front of; fixed
    // on the first call.
    Delegate *super();

private:
    QString m_className;
    Type m_kind;
    bool m_superResolved = false;
    Delegate *m_super = nullptr;
};

} // namespace Wexel
