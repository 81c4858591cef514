#include "qstringlistmethoddelegate.h"

#include "class.h"
#include "inspector.h"
#include "method.h"
#include "qtarguments.h"

#include <QtCore/QStringList>

#include <cstdlib>

namespace Wexel {
namespace QtWrapper {

namespace {
constexpr int NumMethods = 9;
constexpr unsigned ConstRef = ObjectAttribute::Const | ObjectAttribute::Reference;

Argument listResult(unsigned flags)
{
    return classArg("QStringList", QString(), flags);
}

template<typename T>
SharedPtr<Object> ownedValue(const Class *cls, const T &value)
{
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new T(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

Qt::CaseSensitivity sensitivity(void *arg)
{
    return Qt::CaseSensitivity(*static_cast<int *>(arg));
}

const QString &text(void *arg)
{
    return *static_cast<const QString *>(arg);
}
}

int QStringListMethodDelegate::numMethods()
{
    return NumMethods;
}

Method *QStringListMethodDelegate::createMethod(const Class *owner, int own, int index)
{
    const auto method = [owner, index](const Argument &ret, const char *name, const Signature &signature) {
        return new Method(owner, ret, QString::fromLatin1(name), signature, false, index);
    };
    const Argument cs = intArg(QStringLiteral("cs"));
    const Argument str = classArg("QString", QStringLiteral("str"), ConstRef);
    const Argument before = classArg("QString", QStringLiteral("before"), ConstRef);
    const Argument after = classArg("QString", QStringLiteral("after"), ConstRef);
    switch (own) {
    case 0: return method(voidArg(), "sort", Signature());
    case 1: return method(voidArg(), "sort", Signature(cs));
    case 2: return method(intArg(), "removeDuplicates", Signature());
    case 3: return method(classArg("QString", QString(), 0), "join", Signature(classArg("QString", QStringLiteral("sep"), ConstRef)));
    case 4: return method(classArg("QString", QString(), 0), "join", Signature(classArg("QChar", QStringLiteral("sep"), 0)));
    case 5: return method(listResult(0), "filter", Signature(str));
    case 6: return method(listResult(0), "filter", Signature(str, cs));
    case 7: return method(listResult(ObjectAttribute::Reference), "replaceInStrings", Signature(before, after));
    case 8: return method(listResult(ObjectAttribute::Reference), "replaceInStrings", Signature(before, after, cs));
    default: std::abort();
    }
}

SharedPtr<Object> QStringListMethodDelegate::invoke(const Class *, int index, void *data, void **args,
                                                    const Class *returnType)
{
    auto *list = static_cast<QStringList *>(data);
    if (index < 0 || index >= NumMethods)
        std::abort();
    static const int argumentCounts[NumMethods] = {0, 1, 0, 1, 1, 1, 2, 2, 3};
    if (!list)
        return SharedPtr<Object>();
    for (int k = 0; k < argumentCounts[index]; ++k) {
        if (!args || !args[k])
            return SharedPtr<Object>();
    }
    Inspector *inspector = Inspector::self();
    switch (index) {
    case 0:
        list->sort();
        return inspector->voidObject();
    case 1:
        list->sort(sensitivity(args[0]));
        return inspector->voidObject();
    case 2: return inspector->createPrimitive(int(list->removeDuplicates()));
    case 3: return ownedValue(returnType, list->join(text(args[0])));
    case 4: return ownedValue(returnType, list->join(*static_cast<const QChar *>(args[0])));
    case 5: return ownedValue(returnType, list->filter(text(args[0])));
    case 6: return ownedValue(returnType, list->filter(text(args[0]), sensitivity(args[1])));
    case 7:
        list->replaceInStrings(text(args[0]), text(args[1]));
        return returnType ? returnType->wrap(list, ObjectAttribute(ObjectAttribute::Reference, 0)) : SharedPtr<Object>();
    default:
        list->replaceInStrings(text(args[0]), text(args[1]), sensitivity(args[2]));
        return returnType ? returnType->wrap(list, ObjectAttribute(ObjectAttribute::Reference, 0)) : SharedPtr<Object>();
    }
}

} // namespace QtWrapper
} // namespace Wexel
