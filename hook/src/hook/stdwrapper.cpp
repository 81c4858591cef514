#include "stdwrapper.h"

#include "argument.h"
#include "constructor.h"
#include "inspector.h"
#include "signature.h"

#include <string>

namespace Wexel {

namespace {
// The primitive char class; its pointer form is a C string.
constexpr int CharClassId = 4;

bool isCString(const Class *target, bool toPointer)
{
    const Class *charClass = Inspector::self()->type(CharClassId);
    return charClass && toPointer && target && target->className() == QLatin1String("char");
}
}

StdStringClass::StdStringClass(const char *name) : Class(name, true)
{
    setNumConstructors(1);
    setNumMethods(0);
    setNumProperties(0);
    setNumEvents(0);
    setNumEnums(0);
}

StdStringClass::~StdStringClass() = default;

void StdStringClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<std::string *>(data);
}

void StdStringClass::initSuperClass()
{
    setSuperClass(nullptr);
}

Constructor *StdStringClass::createConstructor(int index) const
{
    if (index != 0)
        return nullptr;
    const Argument s(QStringLiteral("s"), Inspector::self()->type(CharClassId), ObjectAttribute::Pointer(),
                     nullptr);
    return new Constructor(this, Signature(s), 0);
}

bool StdStringClass::canCastTo(const Class *target, bool toPointer) const
{
    return isCString(target, toPointer);
}

SharedPtr<Object> StdStringClass::castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!isCString(target, toPointer) || !object || !object->data())
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive(static_cast<const std::string *>(object->data())->c_str());
}

SharedPtr<Object> StdStringClass::construct(int, const ObjectList &args, const Constructor *) const
{
    // Without an argument there is no text to hold.
    if (args.empty() || !args[0])
        return SharedPtr<Object>();
    auto *text = new std::string(args[0]->toString().toStdString());
    SharedPtr<Object> object = wrap(text, ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

namespace StdWrapper {
void init(LogInterface *)
{
    for (const char *name : {"std::basic_string<char>", "std::string"}) {
        if (!Inspector::self()->type(QString::fromLatin1(name)))
            new StdStringClass(name);
    }
}
} // namespace StdWrapper

} // namespace Wexel
