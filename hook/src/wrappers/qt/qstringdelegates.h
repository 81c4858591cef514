#ifndef WEXEL_QSTRINGDELEGATES_H
#define WEXEL_QSTRINGDELEGATES_H

// How "QString" objects turn into script text and back, and how two of them
// compare.

#include "castdelegate.h"
#include "comparisondelegate.h"
#include "conversiondelegate.h"

namespace Wexel {
namespace QtWrapper {

class QStringConversionDelegate : public ConversionDelegate
{
public:
    QStringConversionDelegate() : ConversionDelegate(QStringLiteral("QString")) {}
    int supportedConversions() override { return String; }
    QString toString(SharedPtr<Object> object) override;
    void fromString(const QString &value, SharedPtr<Object> object) override;
};

class QStringCastDelegate : public CastDelegate
{
public:
    QStringCastDelegate() : CastDelegate(QStringLiteral("QString")) {}
    bool canCastTo(const Class *target) override;
    bool canCastFrom(const Class *source) override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) override;
    SharedPtr<Object> castFrom(SharedPtr<Object> object, const Class *source) override;
};

// Null and empty strings are equal; otherwise code unit for code unit.
class QStringComparisonDelegate : public ComparisonDelegate
{
public:
    QStringComparisonDelegate() : ComparisonDelegate(QStringLiteral("QString")) {}
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) override;
    bool sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QSTRINGDELEGATES_H
