#ifndef WEXEL_QVARIANTMAPCLASS_H
#define WEXEL_QVARIANTMAPCLASS_H

// The script class of QMap<QString, QVariant>, under each of its two names.

#include "class.h"

namespace Wexel {
namespace QtWrapper {

class QVariantMapClass : public Class
{
public:
    explicit QVariantMapClass(const char *name);

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;
};

// The same members under the typedef's name; no script subclass of the first.
class QVariantMapTypedefClass : public QVariantMapClass
{
public:
    explicit QVariantMapTypedefClass(const char *name = "QVariantMap") : QVariantMapClass(name) {}
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QVARIANTMAPCLASS_H
