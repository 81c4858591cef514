#include "argumentdata.h"

#include "argument.h"
#include "class.h"
#include "inspector.h"
#include "object.h"
#include "signature.h"

#include <QString>

#include <cstdio>
#include <iterator>

namespace Wexel {

namespace {
// An untyped address is only one the hook gave out as a "void" object, or
// null: the storage of a number or of any other value is no address.
bool addressFits(const Signature *signature, int k, const Object &a)
{
    if (!signature || k >= int(signature->size()))
        return true;
    const Argument &parameter = *std::next(signature->begin(), k);
    const Class *untyped = Inspector::self()->type(Inspector::Void);
    return parameter.type() != untyped || !parameter.attribute().isPointer() || a.isA(untyped) || a.isNull();
}
} // namespace

bool argumentData(const char *operation, const Class *cls, int index, const ObjectList &args,
                  std::vector<void *> *data, const Signature *signature)
{
    data->reserve(size_t(args.size()));
    for (int k = 0; k < args.size(); ++k) {
        const SharedPtr<Object> &a = args.at(k);
        void *p = nullptr;
        if (!a || !a->type() || !addressFits(signature, k, *a)) {
            const QString text = QStringLiteral("Class::%1 %2::%3: argument %4 is %5")
                                     .arg(QLatin1String(operation), cls->className()).arg(index).arg(k)
                                     .arg(a && a->type() ? QStringLiteral("no address the hook gave out")
                                                         : QStringLiteral("an empty handle"));
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            Inspector::self()->setError(text);
            return false;
        }
        a->type()->convert(a, &p);
        data->push_back(p);
    }
    return true;
}

} // namespace Wexel
