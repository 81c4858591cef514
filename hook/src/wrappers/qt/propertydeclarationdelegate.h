#ifndef WEXEL_PROPERTYDECLARATIONDELEGATE_H
#define WEXEL_PROPERTYDECLARATIONDELEGATE_H

// Properties of a class declared by the names of its getter and setter
// methods, registered as the class's static-property delegate in front of
// the one it had.

#include "staticpropertydelegate.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Wexel {

class PropertyDeclaration;

namespace QtWrapper {

class PropertyDeclarationDelegate
{
public:
    class DelegateImpl;

    class Builder
    {
    public:
        explicit Builder(const QString &className) : m_className(className) {}
        Builder &property(const QString &typeName, const QString &name, const QString &getter, const QString &setter);
        Builder &readonlyProperty(const char *typeName, const char *name);
        Builder &getSetProperty(const char *typeName, const char *name);
        // The declarations pass to the delegate made here.
        DelegateImpl *build();

    private:
        QString m_className;
        QList<PropertyDeclaration *> m_declarations;
    };

    class DelegateImpl : public StaticPropertyDelegate
    {
    public:
        DelegateImpl(const QString &className, const QList<PropertyDeclaration *> &declarations,
                     StaticPropertyDelegate *previous);
        ~DelegateImpl() override;
        int numProperties() override;
        const PropertyDeclaration *propertyDeclaration(int index) override;

    private:
        QList<PropertyDeclaration *> m_declarations;
        StaticPropertyDelegate *m_previous;
    };

    static Builder forType(const QString &className) { return Builder(className); }
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_PROPERTYDECLARATIONDELEGATE_H
