// Parses arbitrary text as an object name the runner sends, prints it back
// and looks it up. A valid multi-property name must survive its canonical
// text; nothing may crash.
#include "inspector.h"
#include "objectmap.h"
#include "objectname.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

// Walks both maps in step, so entries must match in iteration order too. A value that compares
// equal but answers isObject() differently still counts as changed.
bool sameProperties(const Wexel::PropertyMap &a, const Wexel::PropertyMap &b)
{
    // The loop tests only the end of a; equal sizes keep other from running past the end of b.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
        if (it.key() != other.key() || it.value() != other.value()
            || it.value().isObject() != other.value().isObject())
            return false;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static initializer runs once, so the first input installs the handler and it stays for
    // later ones.
    static const auto previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous)
    static Wexel::ObjectMap *map = [] {
        auto *m = new Wexel::ObjectMap(false);
        // a and b name each other as buddy, so following these references leads round in a cycle;
        // w refers to nothing.
        m->loadFromString(QStringLiteral(":a\t{type='A' buddy=':b'}\n:b\t{type='B' buddy=':a'}\n"
                                         ":w\t{type='W' name='w'}\n"));
        return m;
    }();

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Wexel::ObjectName name(text);
    if (name.isValid() && name.isMultiProperty()) {
        // Built from the parsed properties, not from text, so the input's own spelling need not be
        // canonical.
        const Wexel::ObjectName again(Wexel::qualifiedNameFromProperties(name.properties()));
        if (!again.isValid() || !sameProperties(name.properties(), again.properties()))
            __builtin_trap();
        for (const Wexel::PropertyValue &value : name.properties())
            value.matches(text);
    }
    name.occurrenceValue();
    // The input is both pattern and subject here, so its wildcard characters meet themselves.
    Wexel::PropertyValue(text, Wexel::PropertyValue::Wildcard, Wexel::PropertyValue::TextValue).matches(text);
    map->printableName(text);
    map->convertToOldName(text);
    Wexel::ObjectMap::symbolFromMultiPropName(text);
    Wexel::Inspector::self()->findObject(text);
    Wexel::Inspector::self()->lastError();
    return 0;
}
