#pragma once

// The typed thunks behind the binding tables. Only the files that declare
// tables include this; a thunk is one small function per member and the
// type descriptions are shared by every member of the same signature.

#include "bindingclass.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QLatin1StringView>
#include <QMetaType>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>
#include <QtGui/qtguiglobal.h>
#if QT_CONFIG(opengl)
#include <QOpenGLFunctions>
#endif

#include <chrono>
#include <filesystem>
#include <type_traits>
#include <utility>

namespace Wexel::Binding {

template<typename T>
struct IsFlags : std::false_type
{
};
template<typename E>
struct IsFlags<QFlags<E>> : std::true_type
{
    using Enum = E;
};

template<typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template<typename T>
constexpr bool IsPath = std::is_same_v<T, std::filesystem::path>;

// A duration crosses as the count of its unit.
template<typename T>
struct IsDuration : std::false_type
{
};
template<typename R, typename P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type
{
};

// A "QModelIndex" object holds a persistent index, so that a kept item
// follows its row and reads as invalid once its row or model is gone.
template<typename T>
constexpr bool IsModelIndex = std::is_same_v<Plain<T>, QModelIndex>;

template<typename T>
constexpr bool IsQObjectPointer =
    std::is_pointer_v<T> && std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

template<typename T, typename = void>
struct IsComplete : std::false_type
{
};
template<typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type
{
};

// An address a script can only hold and hand back as the "void" object:
// untyped memory, raw bytes, or a handle to a type that is never defined.
template<typename T, typename P = std::remove_cv_t<std::remove_pointer_t<T>>>
constexpr bool IsOpaquePointer =
    std::is_pointer_v<T> && (std::is_void_v<P> || std::is_same_v<P, unsigned char> || !IsComplete<P>::value);

#if QT_CONFIG(opengl)
// A QOpenGLFunctions calls through the table initializeOpenGLFunctions()
// resolves for a current context; before that every entry point is null.
struct OpenGLFunctionsAccess : QOpenGLFunctions
{
    static bool resolved(const QOpenGLFunctions *f) { return f->*(&OpenGLFunctionsAccess::d_ptr) != nullptr; }
};
inline bool glResolved(const QOpenGLFunctions *f)
{
    return OpenGLFunctionsAccess::resolved(f);
}
#endif

// A view parameter takes the value class a script holds: the view refers to
// the script's QString or QByteArray, which lives for the call.
template<typename T>
constexpr bool IsStringView = std::is_same_v<T, QStringView> || std::is_same_v<T, QAnyStringView>;
template<typename T>
constexpr bool IsByteView =
    std::is_same_v<T, QByteArrayView> || std::is_same_v<T, QLatin1StringView> || std::is_same_v<T, QUtf8StringView>;

// A QAnyStringView parameter offered a second time, for UTF-8 bytes: the
// view refers to the script's QByteArray.
struct Utf8Text
{
};
inline QAnyStringView utf8View(void *p)
{
    return QAnyStringView(QUtf8StringView(*static_cast<const QByteArray *>(p)));
}

template<typename T>
const char *metaTypeName()
{
    return QMetaType::fromType<T>().name();
}

// How the object model holds a value of the C++ type T.
template<typename T>
TypeSpec typeSpec()
{
    using D = Plain<T>;
    if constexpr (std::is_void_v<D>) {
        return {TypeSpec::Primitive, nullptr, Void, 0, nullptr};
    } else if constexpr (std::is_same_v<D, bool>) {
        return {TypeSpec::Primitive, nullptr, Bool, 0, nullptr};
    } else if constexpr (std::is_same_v<D, const char *> || std::is_same_v<D, char *>) {
        return {TypeSpec::Primitive, nullptr, Char, TypeSpec::PointerFlag, nullptr};
    } else if constexpr (IsDuration<D>::value) {
        return {TypeSpec::Primitive, nullptr, Int64, 0, nullptr};
    } else if constexpr (IsPath<D>) {
        return {TypeSpec::Named, "QString", 0, 0, nullptr};
    } else if constexpr (std::is_enum_v<D>) {
        return {TypeSpec::Primitive, nullptr, Int, 0, metaTypeName<D>()};
    } else if constexpr (IsFlags<D>::value) {
        return {TypeSpec::Primitive, nullptr, Int, 0, metaTypeName<typename IsFlags<D>::Enum>(), true};
    } else if constexpr (std::is_floating_point_v<D>) {
        return {TypeSpec::Primitive, nullptr, Double, 0, nullptr};
    } else if constexpr (std::is_integral_v<D>) {
        if constexpr (std::is_same_v<D, long> || std::is_same_v<D, unsigned long>)
            return {TypeSpec::Primitive, nullptr, Long, 0, nullptr};
        else if constexpr (sizeof(D) == 8)
            return {TypeSpec::Primitive, nullptr, Int64, 0, nullptr};
        else if constexpr (sizeof(D) == 2)
            return {TypeSpec::Primitive, nullptr, Short, 0, nullptr};
        else if constexpr (sizeof(D) == 1)
            return {TypeSpec::Primitive, nullptr, Char, 0, nullptr};
        else
            return {TypeSpec::Primitive, nullptr, Int, 0, nullptr};
    } else if constexpr (IsQObjectPointer<D>) {
        return {TypeSpec::Named, std::remove_pointer_t<D>::staticMetaObject.className(), 0, TypeSpec::PointerFlag,
                nullptr};
    } else if constexpr (IsOpaquePointer<D>) {
        return {TypeSpec::Named, "void", 0, TypeSpec::PointerFlag, nullptr};
    } else if constexpr (std::is_pointer_v<D>) {
        return {TypeSpec::Named, metaTypeName<std::remove_cv_t<std::remove_pointer_t<D>>>(), 0,
                TypeSpec::PointerFlag, nullptr};
    } else {
        // A reference result refers to data the callee keeps; a model index
        // is always held as a persistent copy.
        return {TypeSpec::Named, metaTypeName<D>(), 0,
                std::is_lvalue_reference_v<T> && !IsModelIndex<T> ? TypeSpec::ReferenceFlag : 0u, nullptr};
    }
}

// How a parameter of type T takes its argument: as typeSpec says, a view
// as the value class it views.
template<typename T>
TypeSpec parameterSpec()
{
    using D = Plain<T>;
    if constexpr (IsStringView<D>)
        return {TypeSpec::Named, "QString", 0, 0, nullptr};
    else if constexpr (IsByteView<D> || std::is_same_v<D, Utf8Text>)
        return {TypeSpec::Named, "QByteArray", 0, 0, nullptr};
    else
        return typeSpec<T>();
}

// A const reference result of a value class is handed on as a copy: the
// script's object then outlives what it was read from (a palette's brush).
template<typename R, typename D = Plain<R>>
constexpr bool IsCopiedReference = std::is_lvalue_reference_v<R> && std::is_const_v<std::remove_reference_t<R>>
    && std::is_class_v<D> && !std::is_base_of_v<QObject, D> && std::is_copy_constructible_v<D> && !IsModelIndex<D>;

template<typename R>
TypeSpec resultSpec()
{
    TypeSpec spec = typeSpec<R>();
    if constexpr (IsCopiedReference<R>)
        spec.flags &= ~unsigned(TypeSpec::ReferenceFlag);
    return spec;
}

template<typename R, typename... A>
void describe(TypeSpec *out)
{
    static_assert(sizeof...(A) <= MaxArguments, "the callers' description arrays hold MaxArguments");
    out[0] = resultSpec<R>();
    int k = 1;
    ((out[k++] = parameterSpec<A>()), ...);
    (void)k;
}

// The native argument as the C++ parameter: primitives arrive as the
// object model's int, double, bool or text, everything else as its address.
template<typename T>
decltype(auto) native(void *p)
{
    using D = Plain<T>;
    if constexpr (std::is_same_v<D, bool>) {
        return *static_cast<bool *>(p);
    } else if constexpr (std::is_same_v<D, const char *> || std::is_same_v<D, char *>) {
        return static_cast<D>(p);
    } else if constexpr (IsDuration<D>::value) {
        return D(typename D::rep(*static_cast<long long *>(p)));
    } else if constexpr (IsPath<D>) {
        return std::filesystem::path(static_cast<const QString *>(p)->toStdU16String());
    } else if constexpr (std::is_enum_v<D>) {
        return D(*static_cast<int *>(p));
    } else if constexpr (IsFlags<D>::value) {
        return D::fromInt(*static_cast<int *>(p));
    } else if constexpr (std::is_floating_point_v<D>) {
        return D(*static_cast<double *>(p));
    } else if constexpr (std::is_integral_v<D>) {
        if constexpr (std::is_same_v<D, long> || std::is_same_v<D, unsigned long>)
            return D(*static_cast<long *>(p));
        else if constexpr (sizeof(D) == 8)
            return D(*static_cast<long long *>(p));
        else if constexpr (sizeof(D) == 2)
            return D(*static_cast<qint16 *>(p));
        else if constexpr (sizeof(D) == 1)
            return D(*static_cast<char *>(p));
        else
            return D(*static_cast<int *>(p));
    } else if constexpr (IsQObjectPointer<D>) {
        return static_cast<D>(static_cast<QObject *>(p));
    } else if constexpr (std::is_pointer_v<D>) {
        return static_cast<D>(p);
    } else if constexpr (IsModelIndex<D>) {
        return QModelIndex(*static_cast<const QPersistentModelIndex *>(p));
    } else if constexpr (IsStringView<D>) {
        return D(*static_cast<const QString *>(p));
    } else if constexpr (IsByteView<D>) {
        return D(*static_cast<const QByteArray *>(p));
    } else {
        return static_cast<D &>(*static_cast<D *>(p));
    }
}

// A result as the object model holds it: a new heap copy, or the address of
// what a pointer or reference result points at.
template<typename R>
void *result(R &&r)
{
    using D = Plain<R>;
    if constexpr (std::is_same_v<D, bool>) {
        return new bool(r);
    } else if constexpr (std::is_same_v<D, const char *> || std::is_same_v<D, char *>) {
        return const_cast<char *>(r);
    } else if constexpr (IsDuration<D>::value) {
        return new long long(static_cast<long long>(r.count()));
    } else if constexpr (IsPath<D>) {
        return new QString(QString::fromStdU16String(r.u16string()));
    } else if constexpr (std::is_enum_v<D>) {
        return new int(int(r));
    } else if constexpr (IsFlags<D>::value) {
        return new int(r.toInt());
    } else if constexpr (std::is_floating_point_v<D>) {
        return new double(r);
    } else if constexpr (std::is_integral_v<D>) {
        if constexpr (std::is_same_v<D, long> || std::is_same_v<D, unsigned long>)
            return new long(long(r));
        else if constexpr (sizeof(D) == 8)
            return new long long(static_cast<long long>(r));
        else if constexpr (sizeof(D) == 2)
            return new qint16(qint16(r));
        else if constexpr (sizeof(D) == 1)
            return new char(char(r));
        else
            return new int(int(r));
    } else if constexpr (IsQObjectPointer<D>) {
        return static_cast<QObject *>(const_cast<std::remove_cv_t<std::remove_pointer_t<D>> *>(r));
    } else if constexpr (std::is_pointer_v<D>) {
        return const_cast<void *>(static_cast<const void *>(r));
    } else if constexpr (IsModelIndex<D>) {
        return new QPersistentModelIndex(r);
    } else if constexpr (IsCopiedReference<R>) {
        return new D(r);
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        return const_cast<D *>(&r);
    } else {
        return new D(std::forward<R>(r));
    }
}

// The native object an object of class Self holds; QObjects are held as
// their QObject address.
template<typename Self>
Self *self(void *p)
{
    if constexpr (std::is_base_of_v<QObject, Self>)
        return static_cast<Self *>(static_cast<QObject *>(p));
    else
        return static_cast<Self *>(p);
}

// The address an object of class T holds: a QObject's as a QObject.
template<typename T>
void *holder(T *p)
{
    if constexpr (std::is_base_of_v<QObject, T>)
        return static_cast<QObject *>(p);
    else
        return p;
}

template<typename Self, auto F, bool Member, typename R, typename... A>
struct Invoker
{
    static constexpr int Arguments = int(sizeof...(A));
    static constexpr bool Static = !Member;

    template<std::size_t... I>
    static void *call(void *object, void **args, std::index_sequence<I...>)
    {
        (void)args;
        if constexpr (Member) {
            Self *s = self<Self>(object);
            if constexpr (std::is_void_v<R>) {
                (s->*F)(native<A>(args[I])...);
                return nullptr;
            } else {
                return result<R>((s->*F)(native<A>(args[I])...));
            }
        } else {
            (void)object;
            if constexpr (std::is_void_v<R>) {
                F(native<A>(args[I])...);
                return nullptr;
            } else {
                return result<R>(F(native<A>(args[I])...));
            }
        }
    }
    static void *thunk(void *object, void **args) { return call(object, args, std::index_sequence_for<A...>{}); }
};

template<typename Self, auto F, typename T = decltype(F)>
struct Call;

#define WEXEL_BINDING_MEMBER_CALL(QUALIFIERS)                                                                      \
    template<typename Self, auto F, typename C, typename R, typename... A>                                         \
    struct Call<Self, F, R (C::*)(A...) QUALIFIERS> : Invoker<Self, F, true, R, A...>                              \
    {                                                                                                              \
        static constexpr auto Describe = &describe<R, A...>;                                                       \
    };
WEXEL_BINDING_MEMBER_CALL()
WEXEL_BINDING_MEMBER_CALL(const)
WEXEL_BINDING_MEMBER_CALL(noexcept)
WEXEL_BINDING_MEMBER_CALL(const noexcept)
WEXEL_BINDING_MEMBER_CALL(const &)
WEXEL_BINDING_MEMBER_CALL(const &noexcept)
#undef WEXEL_BINDING_MEMBER_CALL

template<typename Self, auto F, typename R, typename... A>
struct Call<Self, F, R (*)(A...)> : Invoker<Self, F, false, R, A...>
{
    static constexpr auto Describe = &describe<R, A...>;
};
template<typename Self, auto F, typename R, typename... A>
struct Call<Self, F, R (*)(A...) noexcept> : Invoker<Self, F, false, R, A...>
{
    static constexpr auto Describe = &describe<R, A...>;
};

// A member written as a function of the object, where Qt's own member
// cannot be named (a template overload, default arguments folded in).
template<typename Self, auto F, typename T = decltype(F)>
struct Adapter;
template<typename Self, auto F, typename R, typename... A>
struct Adapter<Self, F, R (*)(Self *, A...)>
{
    static constexpr int Arguments = int(sizeof...(A));
    static constexpr bool Static = false;
    static constexpr auto Describe = &describe<R, A...>;

    template<std::size_t... I>
    static void *call(void *object, void **args, std::index_sequence<I...>)
    {
        (void)args;
        if constexpr (std::is_void_v<R>) {
            F(self<Self>(object), native<A>(args[I])...);
            return nullptr;
        } else {
            return result<R>(F(self<Self>(object), native<A>(args[I])...));
        }
    }
    static void *thunk(void *object, void **args) { return call(object, args, std::index_sequence_for<A...>{}); }
};

template<typename Self, auto F>
constexpr MethodRow adapter(const char *name)
{
    using C = Adapter<Self, F>;
    return {name, &C::thunk, C::Describe, C::Arguments, C::Static};
}

template<typename Self, auto F>
constexpr MethodRow method(const char *name)
{
    using C = Call<Self, F>;
    return {name, &C::thunk, C::Describe, C::Arguments, C::Static};
}

template<typename T, typename... A>
struct Construct
{
    template<std::size_t... I>
    static void *call(void **args, std::index_sequence<I...>)
    {
        (void)args;
        return new T(native<A>(args[I])...);
    }
    static void *thunk(void *, void **args) { return call(args, std::index_sequence_for<A...>{}); }
};

template<typename T, typename... A>
constexpr ConstructorRow constructor()
{
    return {&Construct<T, A...>::thunk, &describe<void, A...>, int(sizeof...(A))};
}

// A script-made object of a class Qt's owners delete through a virtual
// destructor tells the bindings when it goes.
template<typename T>
class Tracked final : public T
{
public:
    using T::T;
    ~Tracked() override { nativeGone(static_cast<T *>(this)); }
};

// Tracked<T> is only looked at for a class it fits.
template<typename T>
struct CanTrack : std::bool_constant<std::has_virtual_destructor_v<T> && !std::is_final_v<T>
                                     && !std::is_base_of_v<QObject, T> && !std::is_abstract_v<T>>
{
};
template<typename T, typename... A>
constexpr bool IsTrackable = std::conjunction_v<CanTrack<T>, std::is_constructible<Tracked<T>, A &&...>>;

// The object a bound constructor makes: a tracked one where the class allows.
template<typename T, typename... A>
T *make(A &&...a)
{
    if constexpr (IsTrackable<T, A...>) {
        T *made = new Tracked<T>(std::forward<A>(a)...);
        nativeMade(made);
        return made;
    } else {
        return new T(std::forward<A>(a)...);
    }
}

// The node above one in its tree: a QObject's parent, a graphics item's
// parent item, a graphics layout item's parent layout item, else its parent.
template<typename T, typename = void>
struct HasParentItem : std::false_type
{
};
template<typename T>
struct HasParentItem<T, std::void_t<decltype(std::declval<const T *>()->parentItem())>> : std::true_type
{
};
template<typename T, typename = void>
struct HasParentLayoutItem : std::false_type
{
};
template<typename T>
struct HasParentLayoutItem<T, std::void_t<decltype(std::declval<const T *>()->parentLayoutItem())>>
    : std::true_type
{
};
template<typename T, typename = void>
struct HasParent : std::false_type
{
};
template<typename T>
struct HasParent<T, std::void_t<decltype(std::declval<const T *>()->parent())>>
    : std::is_pointer<decltype(std::declval<const T *>()->parent())>
{
};
template<typename T>
auto parentOf(const T *t)
{
    if constexpr (std::is_base_of_v<QObject, T>)
        return static_cast<const QObject *>(t)->parent();
    else if constexpr (HasParentItem<T>::value)
        return t->parentItem();
    else if constexpr (HasParentLayoutItem<T>::value)
        return t->parentLayoutItem();
    else if constexpr (HasParent<T>::value)
        return t->parent();
    else
        return static_cast<const T *>(nullptr);
}

// Whether target is from itself or above it in from's tree: making from
// target's parent would close a cycle.
template<typename F, typename T>
bool reaches(const F *from, const T *target)
{
    using Node = std::remove_cv_t<std::remove_pointer_t<decltype(parentOf(from))>>;
    if constexpr (std::is_convertible_v<const T *, const Node *>) {
        const Node *t = target;
        for (const Node *p = from; p && t; p = parentOf(p)) {
            if (p == t)
                return true;
        }
    }
    return false;
}

// The element a pointer into a value's storage points at, as a value of its
// own (text as a QByteArray): the pointer would dangle once the value moves
// its storage.
template<typename P>
auto copied(P p)
{
    using E = std::remove_cv_t<std::remove_pointer_t<P>>;
    if constexpr (std::is_same_v<E, char>)
        return QByteArray(p);
    else
        return p ? E(*p) : E();
}

// The element an iterator points at as a value of its own; a default one
// at the end, where it points at none.
template<typename I>
auto copiedAt(I it, I end)
{
    using E = std::remove_cv_t<std::remove_reference_t<decltype(*it)>>;
    return it == end ? E() : E(*it);
}

template<typename T>
void destroy(void *data, bool array)
{
    if (array)
        delete[] self<T>(data);
    else
        delete self<T>(data);
}

template<typename T>
bool equal(const void *a, const void *b)
{
    return *static_cast<const T *>(a) == *static_cast<const T *>(b);
}

template<typename T>
void *copy(const void *value)
{
    return new T(*static_cast<const T *>(value));
}

} // namespace Wexel::Binding

// A member by name; an overloaded one with its C++ type.
#define WEXEL_METHOD(Self, name) ::Wexel::Binding::method<Self, &Self::name>(#name)
#define WEXEL_ADAPTER(Self, name, function) ::Wexel::Binding::adapter<Self, function>(#name)
#define WEXEL_OVERLOAD(Self, name, type) ::Wexel::Binding::method<Self, static_cast<type>(&Self::name)>(#name)

namespace Wexel::Binding {

template<typename T, typename = void>
struct HasEqual : std::false_type
{
};
template<typename T>
struct HasEqual<T, std::void_t<decltype(std::declval<const T &>() == std::declval<const T &>())>>
    : std::true_type
{
};

inline void destroyQObject(void *data, bool)
{
    delete static_cast<QObject *>(data);
}

// A value class: objects own or point at one T (or an array of them).
template<typename T>
Tables valueTables(const ConstructorRow *constructors, int numConstructors, const MethodRow *methods,
                   int numMethods, const EnumRow *enums = nullptr, int numEnums = 0)
{
    Tables t;
    t.constructors = constructors;
    t.numConstructors = numConstructors;
    t.methods = methods;
    t.numMethods = numMethods;
    t.enums = enums;
    t.numEnums = numEnums;
    t.destroy = &destroy<T>;
    if constexpr (HasEqual<T>::value)
        t.equal = &equal<T>;
    return t;
}

template<typename T>
Tables qobjectTables(const MethodRow *methods, int numMethods, const EnumRow *enums = nullptr, int numEnums = 0)
{
    Tables t;
    t.metaObject = &T::staticMetaObject;
    t.isQObject = true;
    t.methods = methods;
    t.numMethods = numMethods;
    t.enums = enums;
    t.numEnums = numEnums;
    t.destroy = &destroyQObject;
    return t;
}

} // namespace Wexel::Binding

#define WEXEL_ROWS(rows) rows, int(sizeof(rows) / sizeof(rows[0]))
#define WEXEL_NO_ROWS nullptr, 0

// The script class of the Qt class C, named like it.
#define WEXEL_BINDING_CLASS(C, ...)                                                                                \
    class WexelClass_##C : public ::Wexel::BindingClass                                                            \
    {                                                                                                              \
    public:                                                                                                        \
        WexelClass_##C() : BindingClass(#C, __VA_ARGS__) {}                                                        \
    };
