#pragma once

#include "bindingthunks.h"

#include <QList>

namespace Wexel {

// The script class of a QList of T, registered under the given name
// ("QList<QString>", "QStringList"). Its objects hold a QList<T>.
template<typename T>
class WexelClass_QList : public BindingClass
{
public:
    using List = QList<T>;

    explicit WexelClass_QList(const char *className)
        : BindingClass(className, Binding::valueTables<List>(constructors(), 2, methods(), numMethods))
    {
    }

private:
    static T value(List *l, int i) { return l->value(i); }
    static int size(List *l) { return int(l->size()); }
    static void append(List *l, const T &v) { l->append(v); }
    static void prepend(List *l, const T &v) { l->prepend(v); }
    static int indexOf(List *l, const T &v) { return int(l->indexOf(v)); }
    static bool contains(List *l, const T &v) { return l->contains(v); }

    static constexpr int numMethods = 13;
    static const Binding::ConstructorRow *constructors()
    {
        static const Binding::ConstructorRow rows[] = {
            Binding::constructor<List>(),
            {&Binding::Construct<List, const List &>::thunk, &describeCopy, 1}};
        return rows;
    }
    static const Binding::MethodRow *methods()
    {
        // Indexes are ints in scripts; a position outside the list is
        // refused before Qt sees it.
        static const Binding::MethodRow rows[numMethods] = {
            Binding::adapter<List, &WexelClass_QList::size>("size"),
            Binding::adapter<List, &WexelClass_QList::size>("count"),
            Binding::adapter<List, &WexelClass_QList::isEmpty>("isEmpty"),
            Binding::adapter<List, &WexelClass_QList::checkedAt>("at"),
            Binding::adapter<List, &WexelClass_QList::value>("value"),
            Binding::adapter<List, &WexelClass_QList::append>("append"),
            Binding::adapter<List, &WexelClass_QList::prepend>("prepend"),
            Binding::adapter<List, &WexelClass_QList::checkedInsert>("insert"),
            Binding::adapter<List, &WexelClass_QList::checkedReplace>("replace"),
            Binding::adapter<List, &WexelClass_QList::checkedRemoveAt>("removeAt"),
            Binding::adapter<List, &WexelClass_QList::indexOf>("indexOf"),
            Binding::adapter<List, &WexelClass_QList::contains>("contains"),
            Binding::adapter<List, &WexelClass_QList::clear>("clear"),
        };
        return rows;
    }
    // Qt names some lists by a typedef; the copy takes this very class.
    static void describeCopy(Binding::TypeSpec *out)
    {
        out[0] = Binding::typeSpec<void>();
        out[1] = {Binding::TypeSpec::Own, nullptr, 0, 0, nullptr};
    }
    static bool isEmpty(List *l) { return l->isEmpty(); }
    static void clear(List *l) { l->clear(); }
    // A position outside the list is refused with its reason, as the
    // generated members' positions are.
    static bool within(List *l, int i, bool strict, const char *member)
    {
        return Binding::withinExtent(i, l->size(), strict, member, 1, "list", "elements");
    }
    static T checkedAt(List *l, int i) { return within(l, i, true, "QList::at") ? l->at(i) : T(); }
    static void checkedInsert(List *l, int i, const T &v)
    {
        if (within(l, i, false, "QList::insert"))
            l->insert(i, v);
    }
    static void checkedReplace(List *l, int i, const T &v)
    {
        if (within(l, i, true, "QList::replace"))
            l->replace(i, v);
    }
    static void checkedRemoveAt(List *l, int i)
    {
        if (within(l, i, true, "QList::removeAt"))
            l->removeAt(i);
    }
};

} // namespace Wexel
