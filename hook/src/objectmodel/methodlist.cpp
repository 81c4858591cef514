#include "methodlist.h"

#include "class.h"
#include "inspector.h"
#include "method.h"

namespace Wexel {

bool argumentsFit(const Signature &signature, const ObjectList &args, ObjectList *values, bool convert)
{
    if (signature.size() != args.size())
        return false;
    *values = ObjectList();
    const Class *voidClass = Inspector::self()->type(Inspector::Void);
    int k = 0;
    for (const Argument &parameter : signature) {
        const SharedPtr<Object> &x = args.at(k++);
        if (!x || !x->type() || !parameter.type())
            return false;
        // A void parameter takes an object of any class.
        if (x->type()->isSubClassOf(parameter.type()) || parameter.type() == voidClass) {
            values->push_back(x);
            continue;
        }
        const bool toPointer = parameter.attribute().isPointer();
        if (!convert || !x->type()->canConvertTo(parameter.type(), x->objectAttribute().isPointer(), toPointer))
            return false;
        SharedPtr<Object> value = x->type()->convertTo(x, parameter.type(), toPointer);
        if (value)
            values->push_back(value);
    }
    return true;
}

const Method *MethodList::methodForArguments(const ObjectList &args) const
{
    ObjectList values;
    for (const Method *m : *this) {
        if (m && argumentsFit(m->signature(), args, &values, false))
            return m;
    }
    return nullptr;
}

bool MethodList::invoke(SharedPtr<Object> self, const ObjectList &args, SharedPtr<Object> *result) const
{
    if (empty()) {
        Inspector::self()->setError(QStringLiteral("Function not available"));
        return false;
    }
    const Method *m = methodForArguments(args);
    if (!m) {
        Inspector::self()->setError(QStringLiteral("Found no matching overload"));
        return false;
    }
    SharedPtr<Object> r = m->invoke(self, args);
    if (result)
        *result = r;
    return true;
}

SharedPtr<Object> MethodList::invoke(SharedPtr<Object> self, const ObjectList &args, bool *ok) const
{
    if (empty()) {
        Inspector::self()->setError(QStringLiteral("Function not available"));
        return SharedPtr<Object>();
    }
    ObjectList values;
    for (const Method *m : *this) {
        if (m && argumentsFit(m->signature(), args, &values, true)) {
            if (ok)
                *ok = true;
            return m->invoke(self, values);
        }
    }
    if (ok)
        *ok = false;
    Inspector::self()->setError(QStringLiteral("Found no matching overload"));
    return SharedPtr<Object>();
}

} // namespace Wexel
