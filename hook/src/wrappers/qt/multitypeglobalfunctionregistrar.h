#ifndef WEXEL_QTWRAPPER_MULTITYPEGLOBALFUNCTIONREGISTRAR_H
#define WEXEL_QTWRAPPER_MULTITYPEGLOBALFUNCTIONREGISTRAR_H

// One global function overload served for several classes: each key N is a
// name with one argument shape. Registering a class adds its own overload
// and, the first time for the key, one by-name overload that resolves the
// name, picks the nearest class with an implementation and otherwise
// hands the call to the by-name overload it took the place of.

#include "class.h"
#include "globalclass.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "qtarguments.h"

#include <map>
#include <utility>

namespace Wexel {
namespace QtWrapper {

using ImplementationFunction = SharedPtr<Object> (*)(const ObjectList &args, const Class *);

GlobalClass *globalClassForRegistration();
// Runs a stored method, whichever callback form it carries.
SharedPtr<Object> invokeStoredGlobalMethod(const GlobalMethod *method, const ObjectList &args, const Class *cls);

template<int N>
class MultiTypeGlobalFunctionRegistrar
{
public:
    MultiTypeGlobalFunctionRegistrar(ImplementationFunction function, const Argument &ret, const QString &name,
                                     const Signature &signature, const Class *cls)
    {
        GlobalClass *global = globalClassForRegistration();
        global->addMethod(new GlobalMethod(function, ret, name, signature));
        if (!byNameMethod) {
            Signature byName;
            if (signature.size() > 0) {
                byName.append(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag));
                bool first = true;
                for (const Argument &argument : signature) {
                    if (!std::exchange(first, false))
                        byName.append(argument);
                }
            }
            byNameMethod = new GlobalMethod(&byNameFn, ret, name, byName);
            oldByNameMethod = global->injectMethod(byNameMethod);
        }
        byObjectFunctions[cls] = function;
    }

    static SharedPtr<Object> byNameFn(const ObjectList &args, const Class *cls)
    {
        const SharedPtr<Object> first = args.empty() ? SharedPtr<Object>() : args[0];
        const SharedPtr<Object> object = Inspector::self()->findObject(first ? first->toString() : QString());
        if (!object)
            return SharedPtr<Object>();
        for (const Class *type = object->type(); type; type = type->super()) {
            const auto found = byObjectFunctions.find(type);
            if (found == byObjectFunctions.end())
                continue;
            ObjectList resolved{object};
            for (int i = 1; i < args.size(); ++i)
                resolved.push_back(args[i]);
            return found->second(resolved, cls);
        }
        if (oldByNameMethod)
            return invokeGlobalMethod(oldByNameMethod, args, cls);
        return failWith(QStringLiteral("No suitable function overload for objects of type '%1' found")
                            .arg(object->className()));
    }

    static SharedPtr<Object> invokeGlobalMethod(GlobalMethod *method, const ObjectList &args, const Class *cls)
    {
        return invokeStoredGlobalMethod(method, args, cls);
    }

    static inline std::map<const Class *, ImplementationFunction> byObjectFunctions;
    static inline GlobalMethod *byNameMethod = nullptr;
    static inline GlobalMethod *oldByNameMethod = nullptr;
};

// The window functions, once, after the widget and touch functions whose
// by-name forms they take over.
void setupQWindowFunctions();
// setFocus, the pointer, touch, typing and dragAndDrop overloads of a class.
void registerInteractionOverloadsFor(const Class *cls);
// The four dragAndDrop overloads from a source class to a target class.
void registerDragAndDropOverloadsWithTarget(const Class *sourceClass, const Class *targetClass);
// flick(object, dx, dy) for the object argument's class.
void registerFlickODOverload(ImplementationFunction function, const Argument &object);

// The by-name overload of each key; null before it is registered.
GlobalMethod *closeWindowByNameFn();
GlobalMethod *doubleClickOByNameFn();
GlobalMethod *doubleClickOBByNameFn();
GlobalMethod *doubleClickOBMByNameFn();
GlobalMethod *doubleClickOCBByNameFn();
GlobalMethod *doubleClickOCBMByNameFn();
GlobalMethod *doubleTapOByNameFn();
GlobalMethod *doubleTapOCByNameFn();
GlobalMethod *doubleTapOCMByNameFn();
GlobalMethod *doubleTapOMByNameFn();
GlobalMethod *flickODByNameFn();
GlobalMethod *gestureOGByNameFn();
GlobalMethod *longMouseClickOByNameFn();
GlobalMethod *longMouseClickOBByNameFn();
GlobalMethod *longMouseClickOBMByNameFn();
GlobalMethod *longMouseClickOCBByNameFn();
GlobalMethod *longMouseClickOCBMByNameFn();
GlobalMethod *longMouseDragByNameFn();
GlobalMethod *mouseClickOByNameFn();
GlobalMethod *mouseClickOBByNameFn();
GlobalMethod *mouseClickOBMByNameFn();
GlobalMethod *mouseClickOCBByNameFn();
GlobalMethod *mouseClickOCBMByNameFn();
GlobalMethod *mouseDragByNameFn();
GlobalMethod *mouseWheelByNameFn();
GlobalMethod *moveWindowByNameFn();
GlobalMethod *setWindowSizeByNameFn();
GlobalMethod *setWindowStateByNameFn();
GlobalMethod *tapObjectOByNameFn();
GlobalMethod *tapObjectOCByNameFn();
GlobalMethod *tapObjectOCMByNameFn();
GlobalMethod *tapObjectOCMDByNameFn();
GlobalMethod *tapObjectOMByNameFn();
GlobalMethod *touchAndDragOCDByNameFn();
GlobalMethod *touchAndDragOCDMByNameFn();
GlobalMethod *touchAndDragOCDMDByNameFn();
GlobalMethod *touchPressOCByNameFn();
GlobalMethod *touchPressOCMByNameFn();
GlobalMethod *touchReleaseOCByNameFn();
GlobalMethod *touchReleaseOCMByNameFn();
GlobalMethod *typeByNameFn();

} // namespace QtWrapper

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MULTITYPEGLOBALFUNCTIONREGISTRAR_H
