// Reads arbitrary bytes as the value part of every primitive holding, as the
// hook does with object records from the runner. Nothing may crash, read
// past its storage or leak what it allocates.
#include "inspector.h"
#include "primitive.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void readAs(const QByteArray &bytes, int classId, const Wexel::ObjectAttribute &attribute)
{
    const Wexel::Class *cls = Wexel::Inspector::self()->type(classId);
    // Room for the largest value times the element count.
    std::vector<char> storage(size_t(8 * qMax(1, attribute.count())), 0);
    Wexel::SharedPtr<Wexel::Object> object;
    if (classId == Wexel::Inspector::Char && (attribute.isPointer() || attribute.isArray())) {
        // Strings are read into new storage that the object then owns.
        object = cls->wrap(nullptr, attribute);
        object->setAutoDelete(true);
    } else {
        object = cls->wrap(storage.data(), attribute);
    }
    QDataStream stream(bytes);
    stream.setVersion(3);
    object->objectFromStream(stream);
    object->toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int count = data[0] % 8;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (int id = Wexel::Inspector::Short; id <= Wexel::Inspector::Int64; ++id) {
        readAs(bytes, id, Wexel::ObjectAttribute::Value());
        readAs(bytes, id, Wexel::ObjectAttribute(Wexel::ObjectAttribute::Array, count));
    }
    readAs(bytes, Wexel::Inspector::Char, Wexel::ObjectAttribute::Pointer());
    readAs(bytes, Wexel::Inspector::Char,
           Wexel::ObjectAttribute(Wexel::ObjectAttribute::PointerFlag | Wexel::ObjectAttribute::Array, count));
    return 0;
}
