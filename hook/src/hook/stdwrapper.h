#ifndef WEXEL_STDWRAPPER_H
#define WEXEL_STDWRAPPER_H

#include "class.h"

namespace Wexel {

class LogInterface;

// A script class over a C++ standard string: built from a C string, cast
// back to one. Its objects own their string.
class StdStringClass : public Class
{
public:
    explicit StdStringClass(const char *name);
    ~StdStringClass() override;

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    void initSuperClass() override;
    Constructor *createConstructor(int index) const override;
    bool canCastTo(const Class *target, bool toPointer) const override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    using Class::construct;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;
};

namespace StdWrapper {
// Makes the classes "std::basic_string<char>" and "std::string" once; they
// live as long as the process.
void init(LogInterface *log);
} // namespace StdWrapper

} // namespace Wexel

#endif // WEXEL_STDWRAPPER_H
