#include "recordedcallsstandin.h"

#include "globalfunctions.h"
#include "qtarguments.h"


namespace Wexel {
namespace QtWrapper {

namespace {
SharedPtr<Object> notAvailable(void **, const Class *)
{
    return failWith(QStringLiteral("Not available"));
}

GlobalMethod *standInMethod(const char *name, const Signature &signature)
{
    return new GlobalMethod(&notAvailable, voidReturn(), QLatin1String(name), signature, true);
}

Signature dragSignature()
{
    return Signature(stringArg(QStringLiteral("object")), intArg(QStringLiteral("x")), intArg(QStringLiteral("y")),
                     intArg(QStringLiteral("dx")), intArg(QStringLiteral("dy")), modifierArg(), buttonArg());
}
}

GlobalMethod *dragAndDropNCNCAMethod()
{
    static GlobalMethod *const method = standInMethod(
        "dragAndDrop", Signature(stringArg(QStringLiteral("source")), intArg(QStringLiteral("sx")),
                                 intArg(QStringLiteral("sy")), stringArg(QStringLiteral("target")),
                                 intArg(QStringLiteral("tx")), intArg(QStringLiteral("ty")), actionArg()));
    return method;
}

GlobalMethod *mouseDragByNameMethod()
{
    static GlobalMethod *const method = standInMethod("mouseDrag", dragSignature());
    return method;
}

GlobalMethod *dragItemByByNameMethod()
{
    static GlobalMethod *const method = standInMethod("dragItemBy", dragSignature());
    return method;
}

GlobalMethod *openContextMenuByNameMethod()
{
    static GlobalMethod *const method =
        standInMethod("openContextMenu", Signature(stringArg(QStringLiteral("object")), intArg(QStringLiteral("x")),
                                                   intArg(QStringLiteral("y")), modifierArg()));
    return method;
}

GlobalMethod *clickTabByNameMethod()
{
    static GlobalMethod *const method = standInMethod(
        "clickTab", Signature(stringArg(QStringLiteral("object")), stringArg(QStringLiteral("tab"))));
    return method;
}

} // namespace QtWrapper
} // namespace Wexel
