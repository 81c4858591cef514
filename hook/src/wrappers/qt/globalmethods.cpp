#include "globalmethods.h"

#include "globalclass.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "signature.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGraphicsObject>

#include <utility>

namespace Wexel {

Argument constStringArg(const char *name)
{
    return Argument(QString::fromLatin1(name), Inspector::self()->type(Inspector::Char),
                    ObjectAttribute(ObjectAttribute::Const | ObjectAttribute::PointerFlag, 0), nullptr);
}

namespace QtWrapper {

namespace {

SharedPtr<Object> translated(const char *id, int n, const Class *returnType)
{
    if (!returnType)
        return SharedPtr<Object>();
    auto *text = new QString(qtTrId(id, n));
    SharedPtr<Object> object = returnType->wrap(text, ObjectAttribute::Value());
    if (!object) {
        delete text;
        return object;
    }
    object->setAutoDelete(true);
    return object;
}

} // namespace

SharedPtr<Object> castQObjectToQObject(void **args, const Class *)
{
    QObject *object = static_cast<QObject *>(args[0]);
    if (!object)
        return failWith(QStringLiteral("Cannot cast null QObject"));
    SharedPtr<Object> wrapper = wrapQObject(object);
    registerQObject(object, wrapper);
    return wrapper;
}

SharedPtr<Object> castQGraphicsItemToQObject(void **args, const Class *)
{
    auto *item = static_cast<QGraphicsItem *>(args[0]);
    if (!item)
        return failWith(QStringLiteral("Cannot cast null QGraphicsItem"));
    QGraphicsObject *object = item->toGraphicsObject();
    if (!object)
        return failWith(QStringLiteral("Cannot cast QGraphicsItem without QObject"));
    return wrapAndRegisterQObject(object);
}

SharedPtr<Object> qVersionInvoke(void **, const Class *returnType)
{
    if (!returnType)
        return SharedPtr<Object>();
    return returnType->wrap(const_cast<char *>(qVersion()),
                            ObjectAttribute(ObjectAttribute::Const | ObjectAttribute::PointerFlag, 0));
}

SharedPtr<Object> qtTrIdInvoke1(void **args, const Class *returnType)
{
    return translated(static_cast<const char *>(args[0]), -1, returnType);
}

SharedPtr<Object> qtTrIdInvoke2(void **args, const Class *returnType)
{
    return translated(static_cast<const char *>(args[0]), *static_cast<int *>(args[1]), returnType);
}

void registerGlobalMethods()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const Argument qobject = classArg("QObject", QString(), ObjectAttribute::PointerFlag);
    const Argument text = qstringArg(QString(), 0);
    global->addMethod(new GlobalMethod(castQObjectToQObject, qobject, QStringLiteral("castToQObject"),
                                       Signature(classArg("QObject", QStringLiteral("object"),
                                                          ObjectAttribute::PointerFlag)),
                                       true));
    global->addMethod(new GlobalMethod(castQGraphicsItemToQObject, qobject, QStringLiteral("castToQObject"),
                                       Signature(classArg("QGraphicsItem", QStringLiteral("object"),
                                                          ObjectAttribute::PointerFlag)),
                                       true));
    global->addMethod(new GlobalMethod(qVersionInvoke, constStringArg(""), QStringLiteral("qVersion"), Signature(),
                                       true));
    global->addMethod(new GlobalMethod(qtTrIdInvoke1, text, QStringLiteral("qtTrId"),
                                       Signature(constStringArg("id")), true));
    global->addMethod(new GlobalMethod(qtTrIdInvoke2, text, QStringLiteral("qtTrId"),
                                       Signature(constStringArg("id"), intArg(QStringLiteral("n"))), true));
}

} // namespace QtWrapper
} // namespace Wexel
