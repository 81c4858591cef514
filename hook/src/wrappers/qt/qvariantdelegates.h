#ifndef WEXEL_QVARIANTDELEGATES_H
#define WEXEL_QVARIANTDELEGATES_H

// How QUrl and QVariant objects convert to and from script values, and how a
// variant casts to the class of what it holds and back.

#include "castdelegate.h"
#include "conversiondelegate.h"

namespace Wexel {

class Class;

namespace QtWrapper {

class QUrlConversionDelegate : public ConversionDelegate
{
public:
    QUrlConversionDelegate() : ConversionDelegate(QStringLiteral("QUrl")) {}
    int supportedConversions() override { return String; }
    QString toString(SharedPtr<Object> object) override;
    void fromString(const QString &value, SharedPtr<Object> object) override;
};

class QVariantConversionDelegate : public ConversionDelegate
{
public:
    QVariantConversionDelegate() : ConversionDelegate(QStringLiteral("QVariant")) {}
    int supportedConversions() override { return String | Integer | Double | Boolean; }
    QString toString(SharedPtr<Object> object) override;
    int toInteger(SharedPtr<Object> object) override;
    double toDouble(SharedPtr<Object> object) override;
    bool toBoolean(SharedPtr<Object> object) override;
    void fromString(const QString &value, SharedPtr<Object> object) override;
    void fromInteger(int value, SharedPtr<Object> object) override;
    void fromDouble(double value, SharedPtr<Object> object) override;
    void fromBoolean(bool value, SharedPtr<Object> object) override;
};

// Every object it makes owns the variant or value copy it holds.
class QVariantCastDelegate : public CastDelegate
{
public:
    QVariantCastDelegate();
    bool canCastTo(const Class *target) override;
    bool canCastFrom(const Class *source) override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) override;
    SharedPtr<Object> castFrom(SharedPtr<Object> object, const Class *source) override;

private:
    const Class *m_variantClass;
};

void initQUrlDelegates();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QVARIANTDELEGATES_H
