#ifndef WEXEL_QVALUEHELPERS_H
#define WEXEL_QVALUEHELPERS_H

// Script constructors of "QChar", colour names of "QColor" objects and the
// "roles" of every item model.

#include "conversiondelegate.h"
#include "staticconstructordelegate.h"
#include "staticpropertydelegate.h"

namespace Wexel {
namespace QtWrapper {

class QCharConstructorDelegate : public StaticConstructorDelegate
{
public:
    QCharConstructorDelegate() : StaticConstructorDelegate(QStringLiteral("QChar")) {}
    int numConstructors() override { return 4; }
    Constructor *createConstructor(const Class *owner, int own, int index) override;
    SharedPtr<Object> construct(const Class *owner, int index, void **args) override;
};

class QColorConversionDelegate : public ConversionDelegate
{
public:
    QColorConversionDelegate() : ConversionDelegate(QStringLiteral("QColor")) {}
    int supportedConversions() override { return String; }
    QString toString(SharedPtr<Object> object) override;
    void fromString(const QString &value, SharedPtr<Object> object) override;
};

class QAbstractItemModelStaticPropertyDelegate : public StaticPropertyDelegate
{
public:
    QAbstractItemModelStaticPropertyDelegate() : StaticPropertyDelegate(QStringLiteral("QAbstractItemModel")) {}
    int numProperties() override { return 1; }
    const PropertyDeclaration *propertyDeclaration(int index) override;
};

void initQColorDelegates();
// The role names of the model with their numbers, as a script map.
SharedPtr<Object> aim_roles(SharedPtr<Object> model);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QVALUEHELPERS_H
