// The colour parts of an int rgb value, as global script functions.

#include "globalclass.h"
#include "inspector.h"
#include "wexelqtwrapper.h"

#include <QColor>

namespace Wexel {

namespace {

// Free functions of the colour value header.
SharedPtr<Object> rgbPart(void **args, int (*part)(QRgb))
{
    return Inspector::self()->createPrimitive(part(QRgb(*static_cast<int *>(args[0]))));
}

} // namespace

void Hand::wexelginit_qrgb()
{
    auto *global = static_cast<GlobalClass *>(const_cast<Class *>(Inspector::self()->globalClass()));
    if (!global)
        return;
    const Class *integer = Inspector::self()->type(Inspector::Int);
    Signature one;
    one.append(Argument(QStringLiteral("rgb"), integer, 0, 0));
    const Argument ret(integer, 0, 0);
    struct Part
    {
        const char *name;
        GlobalMethod::RawFunction function;
    };
    static const Part parts[] = {
        {"qRed", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qRed(v); }); }},
        {"qGreen", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qGreen(v); }); }},
        {"qBlue", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qBlue(v); }); }},
        {"qAlpha", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qAlpha(v); }); }},
        {"qGray", [](void **a, const Class *) { return rgbPart(a, [](QRgb v) { return qGray(v); }); }},
    };
    for (const Part &p : parts)
        global->addMethod(new GlobalMethod(p.function, ret, QString::fromLatin1(p.name), one, true));
}

} // namespace Wexel
