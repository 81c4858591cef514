/*
 * Tests how Qt's value types are offered to scripts: their conversions, casts, comparisons, extra
 * methods, properties, constructors and children. initTestCase() fills the process-wide registries
 * of classes and delegates once, and the test functions look up what they need there by name.
 * Values are put into wrapper objects with owned() and the small helpers beside it, driven through
 * the class or directly through a delegate, and read back with valueOf() or textOf(). The order of
 * registration matters, and so does the ownership of each wrapped value, which many checks test
 * beside the result.
 */
#include "class.h"
#include "constructor.h"
#include "delegatefactory.h"
#include "enum.h"
#include "inspector.h"
#include "mapclass.h"
#include "method.h"
#include "methodlist.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qflagsclass.h"
#include "qflagsdelegate.h"
#include "staticconstructordelegate.h"
#include "staticpropertydelegate.h"
#include "qlistinit.h"
#include "qmarginsclass.h"
#include "qmarginsfclass.h"
#include "qobjectwrapper.h"
#include "qstringdelegates.h"
#include "qstringlisthierarchydelegate.h"
#include "qstringlistmethoddelegate.h"
#include "qstringmethoddelegate.h"
#include "qtpropertydelegate.h"
#include "qvaluehelpers.h"
#include "qvariantdelegates.h"
#include "qvariantmapclass.h"
#include "wexelclass_qlist.h"
#include "wexelqtwrapper.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringListModel>
#include <QUrl>
#include <QWidget>
#include <QtTest/QtTest>

#include <cstdio>
#include <iterator>
#include <utility>
#include <unistd.h>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
Inspector *inspector()
{
    return Inspector::self();
}

// The result is used without a check by owned() and many tests, so the name has to be registered
// by then. Tests for which the registration itself is in question verify the pointer first.
const Class *type(const char *name)
{
    return inspector()->type(QString::fromLatin1(name));
}

// Script text is a C string of the char class, not a QString. Its data is therefore read as UTF-8
// bytes by textOf(), and QString has a class of its own.
const Class *stringClass()
{
    return inspector()->type(Inspector::Char);
}

const Class *intClass()
{
    return inspector()->type(Inspector::Int);
}

SharedPtr<Object> integer(int v) { return inspector()->createPrimitive(v); }
SharedPtr<Object> text(const char *v) { return inspector()->createPrimitive(v); }

// An object of the class owning a new value.
template<typename T>
SharedPtr<Object> owned(const char *className, const T &value)
{
    // The class name and T have to describe the same type: the wrapper keeps an untyped pointer,
    // and nothing here compares the two.
    SharedPtr<Object> object = type(className)->wrap(new T(value), ObjectAttribute::Value());
    // Hands the new value over to the wrapper, which from then on deletes it; the tests never free
    // such values themselves.
    object->setAutoDelete(true);
    return object;
}

// The cast is unchecked, so T has to be the type the object really holds. A missing object or
// missing data reads as T(), which means that an expected empty value does not by itself prove
// that the call succeeded.
template<typename T>
T valueOf(const SharedPtr<Object> &object)
{
    return object && object->data() ? *static_cast<const T *>(object->data()) : T();
}

QString textOf(const SharedPtr<Object> &object)
{
    return object && object->data() ? QString::fromUtf8(static_cast<const char *>(object->data())) : QString();
}

// The signature is walked from its beginning, with no check of the range; k has to be below its
// size, which call() makes sure of by comparing the counts first.
const Argument &argAt(const Signature &signature, int k)
{
    return *std::next(signature.begin(), k);
}

// The method of that name that takes that many arguments, called.
SharedPtr<Object> call(const SharedPtr<Object> &self, const char *name, const ObjectList &args,
                       const Method **which = nullptr)
{
    // Walks the methods in order and takes the first whose name, argument count and argument
    // classes all agree. Classes have to be identical, without conversion: "join" with a QString
    // and "join" with a QChar thus reach different overloads.
    const Class *cls = self->type();
    for (int i = 0; i < cls->numMethods(); ++i) {
        const Method *m = cls->method(i);
        if (m && m->name() == QLatin1String(name) && m->signature().size() == args.size()) {
            bool fits = true;
            for (int k = 0; k < args.size() && fits; ++k)
                fits = argAt(m->signature(), k).type() == args.at(k)->type();
            if (!fits)
                continue;
            // Set only when a method was found. It lets a caller tell a missing overload from a
            // method that returned no object, since both give a null result.
            if (which)
                *which = m;
            return m->invoke(self, args);
        }
    }
    return SharedPtr<Object>();
}

// The question goes to the class of the source object, whichever side knows the conversion. A null
// result means that the cast was not possible.
SharedPtr<Object> cast(const SharedPtr<Object> &object, const Class *target)
{
    return object->type()->convertTo(object, target, false);
}

bool castable(const Class *from, const Class *to)
{
    return from->canConvertTo(to, false, false);
}

QStringList listOf(const SharedPtr<Object> &object)
{
    return valueOf<QStringList>(object);
}

// What a call printed on standard error.
template<typename F>
QByteArray stderrOf(F f)
{
    // Flushes what was buffered before, so that it goes to the real standard error and not into
    // the file. The second flush, after f(), does the opposite: it gets the new text into the file
    // before the descriptor is put back.
    std::fflush(stderr);
    const int saved = dup(2);
    // A writable array, because mkstemp() replaces the X's in place; the file is later opened and
    // removed by the resulting name.
    char path[] = "/tmp/qtvaluedelegatesXXXXXX";
    const int fd = mkstemp(path);
    // Redirects the descriptor itself and not just the C stream, so output written directly to
    // descriptor 2 is caught as well.
    dup2(fd, 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    // The file is opened a second time by name to read from its start; the descriptor used for
    // writing stands at the end of the text.
    QFile file(QString::fromLatin1(path));
    file.open(QIODevice::ReadOnly);
    const QByteArray out = file.readAll();
    ::close(fd);
    file.remove();
    return out;
}

// The flags enums by scope and name, as the classes are made.
const char *const flagEnums[][2] = {
    {"QAbstractItemView", "EditTrigger"}, {"QColorDialog", "ColorDialogOption"}, {"QDateTimeEdit", "Section"},
    {"QDialogButtonBox", "StandardButton"}, {"QDir", "Filter"}, {"QDir", "SortFlag"},
    {"QDockWidget", "DockWidgetFeature"}, {"QFileDevice", "FileHandleFlag"}, {"QFileDevice", "Permission"},
    {"QFileDialog", "Option"}, {"QFontComboBox", "FontFilter"}, {"QFontDialog", "FontDialogOption"},
    {"QGraphicsView", "CacheModeFlag"}, {"QGraphicsView", "OptimizationFlag"}, {"QInputDialog", "InputDialogOption"},
    {"QIODeviceBase", "OpenModeFlag"}, {"QLibrary", "LoadHint"}, {"QMainWindow", "DockOption"},
    {"QMessageBox", "StandardButton"}, {"QPainter", "RenderHint"}, {"QSizePolicy", "ControlType"},
    {"QString", "SectionFlag"}, {"Qt", "AlignmentFlag"}, {"Qt", "DockWidgetArea"}, {"Qt", "DropAction"},
    {"Qt", "ItemFlag"}, {"Qt", "InputMethodHint"}, {"Qt", "KeyboardModifier"}, {"Qt", "MatchFlag"},
    {"Qt", "MouseButton"}, {"Qt", "Orientation"}, {"Qt", "TextInteractionFlag"}, {"Qt", "ToolBarArea"},
    {"Qt", "WindowState"}, {"Qt", "WindowType"}, {"QTextEdit", "AutoFormattingFlag"}, {"QWizard", "WizardOption"},
};

// A class C declaring an enum with A = 1, B = 2, AB = 3 and, after A, N = 0 in a second.
class FlagTextClass : public Class
{
public:
    // The class name is part of the expected texts: flagTexts() wants "C::A" and not a bare "A".
    FlagTextClass() : Class("C", false) {}
};
}

// The functions share the registries and run in one process. Look classes up by name where they
// are needed instead of keeping the pointers: listClasses() registers the lists again and gives
// QStringList a new class.
class tst_QtValueDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // In the hook's order of start-up.
        wexelqtwrapper_init();
        // The returned pointer is dropped because constructing the object is what registers it;
        // margins() finds the class through the inspector. The delegates created below work the
        // same way.
        new QMarginsClass;
        new QMarginsFClass;
        addQtPropertyDelegates();
        // The map is registered under its full name and under its typedef as two separate classes;
        // variantMap() runs the same checks on both and verifies that neither derives from the
        // other.
        new QVariantMapClass("QMap<QString,QVariant>");
        new QVariantMapTypedefClass;
        initQFlagsClasses();
        initQFlagsDelegates();
        initQListClasses();
        initQColorDelegates();
        new QAbstractItemModelStaticPropertyDelegate;
        new QCharConstructorDelegate;
        initQUrlDelegates();
        new QVariantConversionDelegate;
        new QVariantCastDelegate;
        new QStringConversionDelegate;
        new QStringCastDelegate;
        new QStringComparisonDelegate;
        new QStringMethodDelegate;
        new QStringListHierarchyDelegate;
        new QStringListMethodDelegate;
        // Needed before anything calls wrapAndRegisterQObject(), as variantObjectCasts() and
        // modelRoles() do. cleanupTestCase() deletes the map again after the last function.
        createWrappedQObjectsMap();
    }

    void cleanupTestCase() { deleteWrappedQObjectsMap(); }

    void urlConversion();
    void variantConversions_data();
    void variantConversions();
    void variantCasts();
    void variantObjectCasts();
    void variantMap();
    void stringLists_data();
    void stringLists();
    void strings_data();
    void strings();
    void stringArg_data();
    void stringArg();
    void stringListChildren_data();
    void stringListChildren();
    void flagClasses_data();
    void flagClasses();
    void flagValues();
    void flagTexts_data();
    void flagTexts();
    void qflag();
    void endToEnd();
    void margins_data();
    void margins();
    void listClasses();
    void typedProperties_data();
    void typedProperties();
    void propertyChain();
    void qcharConstructors_data();
    void qcharConstructors();
    void colourNames();
    void modelRoles();
};

void tst_QtValueDelegates::urlConversion()
{
    SharedPtr<Object> url = owned("QUrl", QUrl());
    // QUrl, QString and QColor answer 1 here and convert to and from text; QVariant answers 15 and
    // converts text, integer, double and boolean.
    QCOMPARE(url->conversionDelegate()->supportedConversions(), 1);
    url->fromString(QStringLiteral("file:///tmp/a b"));
    QVERIFY(valueOf<QUrl>(url).isValid());
    // The space in the path shows that text is parsed tolerantly: the result has to read like that
    // of a QUrl built in TolerantMode from the same text.
    QCOMPARE(url->toString(), QUrl(QStringLiteral("file:///tmp/a b"), QUrl::TolerantMode).toString());
    // An object without data reads empty and ignores writes.
    SharedPtr<Object> empty = type("QUrl")->wrap(nullptr, ObjectAttribute::Pointer());
    QUrlConversionDelegate *d = static_cast<QUrlConversionDelegate *>(url->conversionDelegate());
    QCOMPARE(d->toString(empty), QString());
    // Nothing is compared after this call; the point is that a write to an object without data
    // returns without touching memory.
    d->fromString(QStringLiteral("x"), empty);
}

void tst_QtValueDelegates::variantConversions_data()
{
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QString>("asText");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<bool>("asBool");
    QTest::newRow("number text") << QVariant(QStringLiteral("12")) << "12" << 12 << 12.0 << true;
    // QVariant's own rules apply: a word has no number, so it reads as 0 and 0.0, yet it is true
    // because only an empty text, "0" and "false" count as false.
    QTest::newRow("word") << QVariant(QStringLiteral("abc")) << "abc" << 0 << 0.0 << true;
    QTest::newRow("invalid") << QVariant() << "" << 0 << 0.0 << false;
    // The text of 2.0 is "2", without a decimal part.
    QTest::newRow("double") << QVariant(2.0) << "2" << 2 << 2.0 << true;
}

void tst_QtValueDelegates::variantConversions()
{
    QFETCH(QVariant, held);
    SharedPtr<Object> v = owned("QVariant", held);
    ConversionDelegate *d = v->conversionDelegate();
    QVERIFY(d);
    QCOMPARE(d->supportedConversions(), 15);
    // The reads come first because each store below replaces what the variant holds.
    QTEST(d->toString(v), "asText");
    QTEST(d->toInteger(v), "asInt");
    QTEST(d->toDouble(v), "asDouble");
    QTEST(d->toBoolean(v), "asBool");
    // Storing changes the type whatever was held: an int casts to "int".
    d->fromInteger(5, v);
    // A store sets the type as well as the value. After fromInteger(5) even a variant that held
    // text is an int, which is what lets the exact-type cast to the int class succeed next.
    QCOMPARE(valueOf<QVariant>(v).userType(), int(QMetaType::Int));
    SharedPtr<Object> five = cast(v, intClass());
    QVERIFY(five);
    QCOMPARE(five->toInteger(), 5);
    d->fromString(QStringLiteral("x"), v);
    QCOMPARE(valueOf<QVariant>(v), QVariant(QStringLiteral("x")));
    d->fromDouble(1.5, v);
    QCOMPARE(valueOf<QVariant>(v), QVariant(1.5));
    d->fromBoolean(true, v);
    QCOMPARE(valueOf<QVariant>(v), QVariant(true));
}

void tst_QtValueDelegates::variantCasts()
{
    const Class *variant = type("QVariant");
    QVERIFY(castable(variant, stringClass()));
    QVERIFY(castable(stringClass(), variant));
    QVERIFY(castable(variant, type("QPoint")));
    QVariantCastDelegate *d = static_cast<QVariantCastDelegate *>(DelegateFactory::self()->delegate(variant, Delegate::Cast));
    QVERIFY(d);
    // Asks only that both directions agree about QMarginsF, not which answer they give.
    QCOMPARE(d->canCastTo(type("QMarginsF")), d->canCastFrom(type("QMarginsF")));
    // "Qt" is registered as a class but is a namespace, so no variant can hold a value of it.
    QVERIFY(!d->canCastTo(type("Qt")));
    QVERIFY(!d->canCastFrom(type("Qt")));

    QCOMPARE(textOf(cast(owned("QVariant", QVariant(7)), stringClass())), QStringLiteral("7"));
    // Types match exactly: only strings convert.
    QVERIFY(!d->castTo(owned("QVariant", QVariant(2.5)), intClass()));
    // An invalid variant holds nothing to convert, so even the cast to text, which accepts other
    // types such as the int 7 above, gives no object.
    QVERIFY(!d->castTo(owned("QVariant", QVariant()), intClass()));
    QVERIFY(!d->castTo(owned("QVariant", QVariant()), stringClass()));
    SharedPtr<Object> point = d->castTo(owned("QVariant", QVariant(QPoint(3, 4))), type("QPoint"));
    QVERIFY(point);
    QCOMPARE(valueOf<QPoint>(point), QPoint(3, 4));
    // The point is a copy taken out of the variant, and the new wrapper owns it; the variant in
    // the call is a temporary.
    QVERIFY(point->isAutoDelete());

    // The two bytes c3 a9 are one é in UTF-8. Read as Latin-1 they would give three characters in
    // all, and the comparison below would fail.
    SharedPtr<Object> fromText = d->castFrom(text("h\xc3\xa9"), stringClass());
    QCOMPARE(fromText->type(), variant);
    QCOMPARE(valueOf<QVariant>(fromText).toString(), QString::fromUtf8("h\xc3\xa9"));
    QVERIFY(fromText->isAutoDelete());
    SharedPtr<Object> fromPoint = d->castFrom(owned("QPoint", QPoint(1, 2)), type("QPoint"));
    QCOMPARE(valueOf<QVariant>(fromPoint), QVariant(QPoint(1, 2)));
    // Nothing Qt knows: the object itself comes back.
    QVERIFY(!QMetaType::fromName("QFlag").isValid());
    SharedPtr<Object> flag = type("QFlag")->construct(0, {integer(1)}, nullptr);
    QCOMPARE(d->castFrom(flag, type("QFlag")).data(), flag.data());
    // Frees the flag's data by hand, and only after the comparison: the cast handed back the very
    // same object, so there is one value and one release.
    type("QFlag")->deleteObjectData(flag->data(), flag->objectAttribute());
}

void tst_QtValueDelegates::variantObjectCasts()
{
    const Class *variant = type("QVariant");
    const Class *qobjectClass = type("QObject");
    auto *d = static_cast<QVariantCastDelegate *>(DelegateFactory::self()->delegate(variant, Delegate::Cast));
    // A null QObject pointer is a valid thing to hold. The cast gives a wrapper that is itself
    // present but wraps null, which differs from the missing object a refused cast returns.
    SharedPtr<Object> none = d->castTo(owned("QVariant", QVariant::fromValue<QObject *>(nullptr)), qobjectClass);
    QVERIFY(none);
    QVERIFY(none->isNull());
    QCOMPARE(none->type(), qobjectClass);

    QObject live;
    SharedPtr<Object> first = d->castTo(owned("QVariant", QVariant::fromValue(&live)), qobjectClass);
    SharedPtr<Object> second = d->castTo(owned("QVariant", QVariant::fromValue(&live)), qobjectClass);
    QVERIFY(first);
    // Both casts have to find the one wrapper registered for the object, so the addresses of the
    // wrappers are compared and not just the pointers they hold.
    QCOMPARE(first.data(), second.data());
    QCOMPARE(first.data(), wrapAndRegisterQObject(&live).data());
    // Through a variant and back: the registered wrapper again.
    SharedPtr<Object> asVariant = d->castFrom(first, first->type());
    QVERIFY(asVariant->type() == variant);
    QCOMPARE(d->castTo(asVariant, qobjectClass).data(), first.data());

    // Makes the pointer type known to Qt's meta-type system by name at run time.
    qRegisterMetaType<QWidget *>();
    auto *widget = new QWidget;
    SharedPtr<Object> registered = wrapAndRegisterQObject(widget);
    // Counted before the cast, so that the check further down measures only what the cast itself
    // adds to the registry.
    const int filed = numWrappedQObjects(widget);
    SharedPtr<Object> pointer = d->castTo(owned("QVariant", QVariant::fromValue(widget)), type("QWidget"));
    QVERIFY(pointer);
    QVERIFY(pointer->objectAttribute().isPointer());
    QCOMPARE(pointer->data(), static_cast<void *>(widget));
    // Unlike the casts to QObject above, a QWidget pointer gets a new wrapper of its own instead
    // of the registered one.
    QVERIFY(pointer.data() != registered.data());
    // The variant's type decides, not the object's: it holds a QObject pointer, and that is
    // refused for QWidget although the object is a widget.
    QVERIFY(!d->castTo(owned("QVariant", QVariant::fromValue<QObject *>(widget)), type("QWidget")));
    // Filed with the registry: it loses its pointer with the widget, as the
    // adapter's removal of a destroyed QObject makes it.
    QCOMPARE(numWrappedQObjects(widget), filed + 1);
    qtwrapper_removeWrappedQObject(widget);
    delete widget;
    QVERIFY(pointer->isNull());
}

void tst_QtValueDelegates::variantMap()
{
    for (const char *name : {"QMap<QString,QVariant>", "QVariantMap"}) {
        const Class *cls = type(name);
        QVERIFY2(cls, name);
        QCOMPARE(cls->numConstructors(), 2);
        QCOMPARE(cls->numMethods(), 12);
        QCOMPARE(cls->numProperties(), 2);
        QVERIFY(!cls->super());
        // Both properties, size and empty, follow from the contents and have no setter.
        QVERIFY(!cls->property(0)->isWritable());
        QVERIFY(!cls->property(1)->isWritable());
        SharedPtr<Object> map = cls->constructor(0)->construct(ObjectList());
        QCOMPARE(map->type(), cls);
        QCOMPARE(cls->property(QStringLiteral("empty"))->get(map)->toBoolean(), true);
        QCOMPARE(listOf(call(map, "keys", {})), QStringList());
        for (const char *key : {"b", "a", "C"})
            call(map, "insert", {owned("QString", QString::fromLatin1(key)), owned("QVariant", QVariant(1))});
        // Inserting an existing key replaces its value, so the map still has three entries: C = 1,
        // a = 2 and b = 1.
        call(map, "insert", {owned("QString", QStringLiteral("a")), owned("QVariant", QVariant(2))});
        QCOMPARE(cls->property(QStringLiteral("size"))->get(map)->toInteger(), 3);
        // Keys are sorted by character code, which puts the capital C (0x43) before a (0x61) and
        // b.
        QCOMPARE(listOf(call(map, "keys", {})), QStringList({"C", "a", "b"}));
        QCOMPARE(call(map, "count", {owned("QString", QStringLiteral("a"))})->toInteger(), 1);
        // The value 1 belongs to C and b. The first in key order is returned, although b was
        // inserted earlier.
        QCOMPARE(valueOf<QString>(call(map, "key", {owned("QVariant", QVariant(1))})), QStringLiteral("C"));
        QCOMPARE(valueOf<QString>(call(map, "key", {owned("QVariant", QVariant(9))})), QString());
        QCOMPARE(listOf(call(map, "keys", {owned("QVariant", QVariant(1))})), QStringList({"C", "b"}));
        // Values follow the order of their keys C, a, b, hence 1, 2, 1.
        QCOMPARE(valueOf<QVariantList>(call(map, "values", {})), QVariantList({1, 2, 1}));
        QCOMPARE(valueOf<QVariant>(call(map, "value", {owned("QString", QStringLiteral("a"))})), QVariant(2));
        // A missing key gives a wrapped invalid variant and not a missing object; take() below
        // behaves alike, and remove() reports 0 removed.
        QVERIFY(!valueOf<QVariant>(call(map, "value", {owned("QString", QStringLiteral("z"))})).isValid());
        QCOMPARE(call(map, "remove", {owned("QString", QStringLiteral("z"))})->toInteger(), 0);
        QVERIFY(!valueOf<QVariant>(call(map, "take", {owned("QString", QStringLiteral("z"))})).isValid());

        // Constructor 1 copies. A key added to the copy must not appear in the original.
        SharedPtr<Object> copy = cls->constructor(1)->construct({map});
        call(copy, "insert", {owned("QString", QStringLiteral("d")), owned("QVariant", QVariant(4))});
        QCOMPARE(call(map, "contains", {owned("QString", QStringLiteral("d"))})->toBoolean(), false);
        QCOMPARE(call(copy, "contains", {owned("QString", QStringLiteral("d"))})->toBoolean(), true);
        // Takes b out and returns its value; remove() then drops C, so clear() still has the entry
        // a to deal with.
        QCOMPARE(valueOf<QVariant>(call(map, "take", {owned("QString", QStringLiteral("b"))})), QVariant(1));
        QCOMPARE(call(map, "remove", {owned("QString", QStringLiteral("C"))})->toInteger(), 1);
        call(map, "clear", {});
        QCOMPARE(call(map, "isEmpty", {})->toBoolean(), true);
        // Arguments without data are never read.
        QVERIFY(!call(map, "contains", {type("QString")->wrap(nullptr, ObjectAttribute::Pointer())}));
        // Indexes run from 0 to 11 for the twelve methods and from 0 to 1 for the two
        // constructors. One past the end has to give null in both cases.
        QVERIFY(!cls->createMethod(12));
        QVERIFY(!cls->construct(2, ObjectList(), nullptr));
    }
    QVERIFY(!type("QVariantMap")->isSubClassOf(type("QMap<QString,QVariant>")));
    QVERIFY(!type("QMap<QString,QVariant>")->isSubClassOf(type("QVariantMap")));
}

void tst_QtValueDelegates::stringLists_data()
{
    // "after" is the list once the call is done, and the type held in "result" decides which
    // checks stringLists() makes; an invalid variant there stands for a method that returns
    // nothing.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("method");
    QTest::addColumn<ObjectList>("args");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QVariant>("result");
    const QStringList bac{"b", "a", "C"};
    const auto s = [](const char *v) { return owned("QString", QString::fromLatin1(v)); };
    QTest::newRow("sort") << bac << "sort" << ObjectList() << QStringList{"C", "a", "b"} << QVariant();
    // The 0 is Qt::CaseInsensitive. Without it the sort in the row above is case-sensitive and
    // puts "C" first.
    QTest::newRow("sort cs 0") << bac << "sort" << ObjectList{integer(0)} << QStringList{"a", "b", "C"} << QVariant();
    // The result is the number of entries removed, 2 of the 4, and the first of each equal group
    // stays.
    QTest::newRow("removeDuplicates") << QStringList{"a", "b", "a", "a"} << "removeDuplicates" << ObjectList()
                                      << QStringList{"a", "b"} << QVariant(2);
    QTest::newRow("join text") << QStringList{"x", "y"} << "join" << ObjectList{s(", ")} << QStringList{"x", "y"}
                               << QVariant(QStringLiteral("x, y"));
    // Has the same name and argument count as the row before; only the class of the argument leads
    // call() to the overload for a character.
    QTest::newRow("join char") << QStringList{"x", "y"} << "join" << ObjectList{owned("QChar", QChar(u'-'))}
                               << QStringList{"x", "y"} << QVariant(QStringLiteral("x-y"));
    QTest::newRow("join empty") << QStringList() << "join" << ObjectList{s(",")} << QStringList()
                                << QVariant(QString());
    QTest::newRow("join one") << QStringList{"x"} << "join" << ObjectList{s(",")} << QStringList{"x"}
                              << QVariant(QStringLiteral("x"));
    // filter() leaves the list alone and returns the matching entries, so "after" equals the
    // input.
    QTest::newRow("filter") << QStringList{"abc", "ABC"} << "filter" << ObjectList{s("A")}
                            << QStringList{"abc", "ABC"} << QVariant(QStringList{"ABC"});
    QTest::newRow("filter cs 0") << QStringList{"abc", "ABC"} << "filter" << ObjectList{s("A"), integer(0)}
                                 << QStringList{"abc", "ABC"} << QVariant(QStringList{"abc", "ABC"});
    QTest::newRow("replace") << QStringList{"banana", "BANANA"} << "replaceInStrings" << ObjectList{s("a"), s("o")}
                             << QStringList{"bonono", "BANANA"} << QVariant(QStringList{"bonono", "BANANA"});
    // Case is ignored in the search only: each A of "BANANA" becomes the small "o" as given, which
    // makes "BoNoNo".
    QTest::newRow("replace cs 0") << QStringList{"banana", "BANANA"} << "replaceInStrings"
                                  << ObjectList{s("a"), s("o"), integer(0)} << QStringList{"bonono", "BoNoNo"}
                                  << QVariant(QStringList{"bonono", "BoNoNo"});
}

void tst_QtValueDelegates::stringLists()
{
    QFETCH(QStringList, list);
    QFETCH(QString, method);
    QFETCH(ObjectList, args);
    QFETCH(QVariant, result);
    SharedPtr<Object> object = owned("QStringList", list);
    const Method *m = nullptr;
    SharedPtr<Object> r = call(object, method.toLatin1().constData(), args, &m);
    // Tells a missing overload apart from a method that ran but returned nothing.
    QVERIFY(m);
    QVERIFY(r);
    QTEST(listOf(object), "after");
    if (result.userType() == QMetaType::Int) {
        QCOMPARE(r->toInteger(), result.toInt());
    } else if (result.userType() == QMetaType::QString) {
        QCOMPARE(valueOf<QString>(r), result.toString());
        QVERIFY(r->isAutoDelete());
    } else if (result.userType() == QMetaType::QStringList) {
        QCOMPARE(listOf(r), result.toStringList());
        if (method == QLatin1String("replaceInStrings")) {
            // The same list, not owned by the result.
            QCOMPARE(r->data(), object->data());
            // The result refers to the data of the original wrapper. If it owned that data too,
            // the list would be deleted twice.
            QVERIFY(!r->isAutoDelete());
            QVERIFY(r->objectAttribute().isReference());
        } else {
            // A separate list.
            static_cast<QStringList *>(r->data())->append(QStringLiteral("z"));
            // The result has just been lengthened by "z"; the original has to stay as it was,
            // which proves that the two share no storage visible to a script.
            QTEST(listOf(object), "after");
        }
    } else {
        // Methods without a value return the inspector's one shared void object, so identity is
        // compared.
        QCOMPARE(r.data(), inspector()->voidObject().data());
    }
}

void tst_QtValueDelegates::strings_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    // QString's equality makes no difference between a null and an empty string, and the delegate
    // has to follow it.
    QTest::newRow("null and empty") << QString() << QString(QLatin1String("")) << true;
    QTest::newRow("null and null") << QString() << QString() << true;
    QTest::newRow("case") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("empty and text") << QString(QLatin1String("")) << QStringLiteral("a") << false;
}

void tst_QtValueDelegates::strings()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    SharedPtr<Object> x = owned("QString", a);
    SharedPtr<Object> y = owned("QString", b);
    ComparisonDelegate *d = x->comparisonDelegate();
    QVERIFY(d);
    QTEST(d->compare(x, y), "equal");
    // sameObjects() compares contents as well: x and y are separate wrappers with separate
    // strings, and equal text is enough.
    QTEST(d->sameObjects(x, y), "equal");

    // To and from script text, in place.
    ConversionDelegate *c = x->conversionDelegate();
    QCOMPARE(c->supportedConversions(), 1);
    QCOMPARE(c->toString(x), a);
    // The plain comparison above treats null and empty alike, so whether null survives the
    // conversion is checked separately.
    QCOMPARE(c->toString(x).isNull(), a.isNull());
    // Overwrites the string inside x. The comparisons of x with y have to stand before this line,
    // because afterwards both hold b.
    c->fromString(b, x);
    QCOMPARE(valueOf<QString>(x), b);

    auto *cast = static_cast<CastDelegate *>(DelegateFactory::self()->delegate(type("QString"), Delegate::Cast));
    QVERIFY(cast->canCastTo(stringClass()));
    QVERIFY(!cast->canCastTo(intClass()));
    QCOMPARE(textOf(cast->castTo(y, stringClass())), b);
    // canCastTo() is false for the int class, and a cast to a class that is not handled, here
    // QPoint, gives back the object itself and not null.
    QCOMPARE(cast->castTo(y, type("QPoint")).data(), y.data());
    // The UTF-8 bytes are a temporary that ends with this statement, so the result has to hold a
    // string of its own. A null b becomes an empty C string here, which still compares equal.
    SharedPtr<Object> back = cast->castFrom(text(b.toUtf8().constData()), stringClass());
    QCOMPARE(valueOf<QString>(back), b);
    QVERIFY(back->isAutoDelete());
}

void tst_QtValueDelegates::stringArg_data()
{
    // The number is the method's place among the delegate's own, 0 to 27. stringArg() adds the
    // count of the class's methods that come before them.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("format");
    QTest::addColumn<ObjectList>("args");
    QTest::addColumn<QString>("result");
    const auto s = [](const char *v) { return owned("QString", QString::fromLatin1(v)); };
    const auto c = [](char v) { return owned("QChar", QChar(QLatin1Char(v))); };
    QTest::newRow("3 int64") << 3 << "%1" << ObjectList{inspector()->createPrimitive(255LL)} << "255";
    // The width counts the digits: 255 takes three places of six, which leaves three spaces in
    // front.
    QTest::newRow("2 width") << 2 << "%1" << ObjectList{inspector()->createPrimitive(255LL), integer(6)} << "   255";
    QTest::newRow("1 base") << 1 << "%1" << ObjectList{inspector()->createPrimitive(255LL), integer(0), integer(16)}
                            << "ff";
    QTest::newRow("0 fill") << 0 << "%1"
                            << ObjectList{inspector()->createPrimitive(255LL), integer(5), integer(16), c('0')}
                            << "000ff";
    QTest::newRow("7 long") << 7 << "%1" << ObjectList{inspector()->createPrimitive(-3L)} << "-3";
    // The value 10 in base 2 is 1010, which fills the width of 4 exactly, so no padding appears.
    QTest::newRow("9 int base") << 9 << "%1" << ObjectList{integer(10), integer(4), integer(2)} << "1010";
    QTest::newRow("11 int") << 11 << "<%1>" << ObjectList{integer(42)} << "<42>";
    QTest::newRow("16 double") << 16 << "%1" << ObjectList{inspector()->createPrimitive(0.5)} << "0.5";
    QTest::newRow("13 double format") << 13 << "%1"
                                      << ObjectList{inspector()->createPrimitive(2.0), integer(0), text("f"), integer(2)}
                                      << "2.00";
    // A char argument arrives as script text, and only its first character is used.
    QTest::newRow("19 char") << 19 << "[%1]" << ObjectList{text("xyz")} << "[x]";
    QTest::newRow("17 char fill") << 17 << "%1" << ObjectList{text("x"), integer(3), c('.')} << "..x";
    QTest::newRow("22 QChar") << 22 << "%1" << ObjectList{c('q')} << "q";
    QTest::newRow("25 string") << 25 << "%1!" << ObjectList{s("hi")} << "hi!";
    // A negative width aligns to the left, so the two spaces follow the text.
    QTest::newRow("24 string width") << 24 << "%1" << ObjectList{s("hi"), integer(-4)} << "hi  ";
    // Both places are filled in one pass, so the inserted "%2" stays as text. Two calls in a row
    // would turn "%1 %2" first into "%2 %2" and then into "b b".
    QTest::newRow("26 two in one pass") << 26 << "%1 %2" << ObjectList{s("%2"), s("b")} << "%2 b";
    QTest::newRow("27 three") << 27 << "%3%2%1" << ObjectList{s("a"), s("b"), s("c")} << "cba";
}

void tst_QtValueDelegates::stringArg()
{
    QFETCH(int, number);
    QFETCH(QString, format);
    QFETCH(ObjectList, args);
    const Class *cls = type("QString");
    // The delegate's methods follow the class's own.
    const int first = cls->numMethods() - 28;
    // A class with fewer methods than the delegate brings would make the index negative, so this
    // stops before it is used.
    QVERIFY(first >= 0);
    // The overload is picked by index, not through call(), because its position is part of what is
    // tested.
    const Method *m = cls->method(first + number);
    QVERIFY(m);
    QCOMPARE(m->name(), QStringLiteral("arg"));
    QCOMPARE(m->signature().size(), args.size());
    SharedPtr<Object> self = owned("QString", format);
    SharedPtr<Object> r = m->invoke(self, args);
    QVERIFY(r);
    QTEST(valueOf<QString>(r), "result");
    // arg() is a const method: the filled text is a new string that the result owns, and the
    // format object stays unchanged.
    QCOMPARE(valueOf<QString>(self), format);
    QVERIFY(r->isAutoDelete());
}

void tst_QtValueDelegates::stringListChildren_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("found");
    QTest::newRow("0") << "0" << "x" << true;
    QTest::newRow("1") << "1" << "y" << true;
    QTest::newRow("2") << "2" << "z" << true;
    // Children are named by their index in decimal. With three entries the last valid name is "2";
    // a number outside the range or a word finds nothing.
    QTest::newRow("3") << "3" << "" << false;
    QTest::newRow("-1") << "-1" << "" << false;
    QTest::newRow("x") << "x" << "" << false;
}

void tst_QtValueDelegates::stringListChildren()
{
    QFETCH(QString, name);
    SharedPtr<Object> list = owned("QStringList", QStringList{"x", "y", "z"});
    QCOMPARE(list->numChildren(), 3);
    QCOMPARE(list->name(), QString());
    QCOMPARE(list->qualifiedName(), QString());
    SharedPtr<Object> child = list->childByName(name);
    QTEST(bool(child), "found");
    if (child) {
        QCOMPARE(child->type(), type("QString"));
        QTEST(valueOf<QString>(child), "child");
    }
    QCOMPARE(list->wrapperType(), 5);
}

void tst_QtValueDelegates::flagClasses_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("enumName");
    // One row for each pair of the table, named like the enum, for instance "Qt::AlignmentFlag",
    // so that a failure shows which class is at fault.
    for (const auto &row : flagEnums)
        QTest::newRow(QStringLiteral("%1::%2").arg(row[0], row[1]).toLatin1().constData())
            << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void tst_QtValueDelegates::flagClasses()
{
    QFETCH(QString, scope);
    QFETCH(QString, enumName);
    // Gives names such as "QFlags<Qt::AlignmentFlag>", under which both the class and its cast
    // delegate are registered.
    const QString name = QStringLiteral("QFlags<%1::%2>").arg(scope, enumName);
    const Class *cls = inspector()->type(name);
    QVERIFY(cls);
    // The three constructors take another flags value, the enum's own flag and a QFlag, in this
    // order; flagValues() relies on these indexes.
    QCOMPARE(cls->numConstructors(), 3);
    QCOMPARE(cls->numMethods(), 1);
    QCOMPARE(cls->numProperties(), 0);
    QCOMPARE(cls->numEnums(), 0);
    QVERIFY(!cls->super());
    QCOMPARE(cls->method(0)->name(), QStringLiteral("testFlag"));
    QCOMPARE(argAt(cls->constructor(0)->signature(), 0).name(), QStringLiteral("other"));
    QCOMPARE(argAt(cls->constructor(1)->signature(), 0).name(), QStringLiteral("flag"));
    // The argument has to carry its enum, not just a number, and it has to be the enum this flags
    // class is built on.
    QVERIFY(argAt(cls->constructor(1)->signature(), 0).enumerator());
    QCOMPARE(argAt(cls->constructor(1)->signature(), 0).enumerator()->name(), enumName);
    QCOMPARE(argAt(cls->constructor(2)->signature(), 0).type(), type("QFlag"));
    Delegate *d = DelegateFactory::self()->delegate(name, Delegate::Cast);
    QVERIFY(d);
    QVERIFY(castable(cls, stringClass()));
    QVERIFY(castable(cls, intClass()));
    QVERIFY(!castable(cls, type("QPoint")));
}

void tst_QtValueDelegates::flagValues()
{
    const Class *cls = type("QFlags<Qt::AlignmentFlag>");
    SharedPtr<Object> zero = cls->construct(1, {integer(0)}, cls->constructor(1));
    // 0x21 is Qt::AlignLeft (0x1) together with Qt::AlignTop (0x20), 33 in decimal.
    SharedPtr<Object> leftTop = cls->construct(1, {integer(0x21)}, cls->constructor(1));
    QVERIFY(leftTop);
    QCOMPARE(cast(leftTop, intClass())->toInteger(), 33);
    // Qt::AlignLeading has the same value as Qt::AlignLeft, so one bit gives two names in the
    // text.
    QCOMPARE(textOf(cast(leftTop, stringClass())), QStringLiteral("Qt::AlignLeft | Qt::AlignLeading | Qt::AlignTop"));
    // testFlag: a zero flag only on zero; two bits need both.
    const auto testFlag = [](const SharedPtr<Object> &v, int f) { return v->type()->method(0)->invoke(v, {integer(f)})->toBoolean(); };
    QVERIFY(testFlag(zero, 0));
    QVERIFY(!testFlag(leftTop, 0));
    QVERIFY(testFlag(leftTop, 0x21));
    // 0x41 is left and bottom. The value has the left bit but not 0x40, and a part of the asked
    // bits is not enough.
    QVERIFY(!testFlag(leftTop, 0x41));
    QVERIFY(testFlag(leftTop, 0x1));
    // A copy holds the same value in a new place.
    SharedPtr<Object> copy = cls->construct(0, {leftTop}, cls->constructor(0));
    // Each value needs storage of its own, because the loop at the end deletes the data of all
    // three.
    QVERIFY(copy->data() != leftTop->data());
    QCOMPARE(cast(copy, intClass())->toInteger(), 33);
    // The order of the keys is the enum's, as Qt has it.
    const QMetaEnum meta = QMetaEnum::fromType<Qt::Alignment>();
    QStringList keys;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const int v = meta.value(i);
        // A key counts when all its bits are in 0x21. Zero has to be left out first, since (0x21 &
        // 0) == 0 would hold for it every time.
        if (v && (0x21 & v) == v)
            keys << QStringLiteral("Qt::") + QLatin1String(meta.key(i));
    }
    QCOMPARE(textOf(cast(leftTop, stringClass())), keys.join(QStringLiteral(" | ")));
    // Zero without a key for it.
    QByteArray printed;
    SharedPtr<Object> zeroText;
    // The cast runs inside stderrOf() because its complaint on standard error is checked as well
    // as its result.
    printed = stderrOf([&] { zeroText = cast(zero, stringClass()); });
    QCOMPARE(textOf(zeroText), QStringLiteral("0"));
    QVERIFY2(printed.contains("Could not find value 0 in enum AlignmentFlag"), printed.constData());
    // Arguments of another class or without data are not read.
    QVERIFY(!cls->construct(0, {integer(1)}, cls->constructor(0)));
    // Constructor 2 wants a QFlag and is given an int; it has to refuse by class before it reads
    // the data. Constructor 0 above does the same for a flags value.
    QVERIFY(!cls->construct(2, {integer(1)}, cls->constructor(2)));
    QVERIFY(!cls->construct(3, {integer(1)}, nullptr));
    QVERIFY(!cls->createConstructor(3));
    QVERIFY(!cls->createMethod(1));
    for (const SharedPtr<Object> &v : {zero, leftTop, copy})
        cls->deleteObjectData(v->data(), v->objectAttribute());
}

void tst_QtValueDelegates::flagTexts_data()
{
    QTest::addColumn<bool>("withZero");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("complains");
    // With A = 1, B = 2 and AB = 3, all bits of each item are in 3, so all three are listed in the
    // order of declaration.
    QTest::newRow("3") << false << 3 << "C::A | C::B | C::AB" << false;
    // 5 is 1 + 4, and no item has the bit 4. The unknown bit is dropped without a word, and 4
    // alone gives an empty text; only an unnamed 0 complains.
    QTest::newRow("5") << false << 5 << "C::A" << false;
    QTest::newRow("4") << false << 4 << "" << false;
    QTest::newRow("0") << false << 0 << "0" << true;
    QTest::newRow("N, 0") << true << 0 << "C::N" << false;
    // N = 0 must not be listed for a value other than 0, although none of its bits are missing.
    QTest::newRow("N, 1") << true << 1 << "C::A" << false;
}

void tst_QtValueDelegates::flagTexts()
{
    QFETCH(bool, withZero);
    QFETCH(int, value);
    static FlagTextClass owner;
    // Each table ends with an item whose name is null, which marks its end in place of a count.
    static const Enum::Item plain[] = {{"A", 1}, {"B", 2}, {"AB", 3}, {nullptr, 0}};
    static const Enum::Item zero[] = {{"A", 1}, {"N", 0}, {nullptr, 0}};
    Enum e(&owner, QStringLiteral("E"), withZero ? zero : plain, 0);
    QString result;
    const QByteArray printed = stderrOf([&] { result = qflagsEnumToString(&e, value); });
    QTEST(result, "expected");
    // Checked in every row, so the rows that should be silent fail if the message appears.
    QTEST(printed.contains("Could not find value 0 in enum E\n"), "complains");
}

void tst_QtValueDelegates::qflag()
{
    const Class *cls = type("QFlag");
    QVERIFY(cls);
    QCOMPARE(cls->numConstructors(), 1);
    QCOMPARE(argAt(cls->constructor(0)->signature(), 0).name(), QStringLiteral("value"));
    SharedPtr<Object> eight = cls->constructor(0)->construct({integer(8)});
    QVERIFY(eight);
    QCOMPARE(cast(eight, intClass())->toInteger(), 8);
    // Text is out of reach for a QFlag: the class denies the cast, castTo() gives no object, and
    // the constructor refuses text as an argument.
    QVERIFY(!cls->canCastTo(stringClass(), false));
    QVERIFY(!cls->canCastTo(intClass(), true));
    QVERIFY(!cls->castTo(eight, stringClass(), false));
    QVERIFY(!cls->construct(0, {text("8")}, nullptr));
    // A call without the required argument has to return null before the argument is looked at.
    QVERIFY(!cls->construct(0, ObjectList(), nullptr));
    cls->deleteObjectData(eight->data(), eight->objectAttribute());
}

void tst_QtValueDelegates::endToEnd()
{
    // As a runner would: a flags value from a QFlag, read back as text.
    const Class *flags = type("QFlags<Qt::AlignmentFlag>");
    // 0x81 is Qt::AlignLeft (0x1) with Qt::AlignVCenter (0x80); the text below again names the
    // left bit twice.
    SharedPtr<Object> flag = type("QFlag")->construct({integer(0x81)});
    // No constructor index is given, so the class has to find the one for a QFlag from the
    // argument itself.
    SharedPtr<Object> alignment = flags->construct({flag});
    QVERIFY(alignment);
    QCOMPARE(alignment->type(), flags);
    QCOMPARE(textOf(cast(alignment, stringClass())),
             QStringLiteral("Qt::AlignLeft | Qt::AlignLeading | Qt::AlignVCenter"));
    flags->deleteObjectData(alignment->data(), alignment->objectAttribute());
    type("QFlag")->deleteObjectData(flag->data(), flag->objectAttribute());

    // A map filled from script values and read back.
    const Class *mapClass = type("QVariantMap");
    SharedPtr<Object> map = mapClass->construct(ObjectList());
    QVERIFY(map);
    // Script text belongs to the char class, while the map's methods want a QString key and a
    // QVariant value, so both are cast first.
    SharedPtr<Object> key = cast(text("answer"), type("QString"));
    SharedPtr<Object> value = cast(text("42"), type("QVariant"));
    QVERIFY(key && value);
    SharedPtr<Object> inserted;
    // The two calls report in opposite ways: this one returns success and delivers the object
    // through a pointer, the one for "value" returns the object and sets ok.
    QVERIFY(mapClass->methods(QStringLiteral("insert")).invoke(map, {key, value}, &inserted));
    bool ok = false;
    SharedPtr<Object> read = mapClass->methods(QStringLiteral("value")).invoke(map, {key}, &ok);
    QVERIFY(ok);
    // The variant still holds the text "42", which reads both as a number and as text.
    QCOMPARE(read->toInteger(), 42);
    QCOMPARE(read->toString(), QStringLiteral("42"));
}

void tst_QtValueDelegates::margins_data()
{
    // "one" carries the number type of the class, int or double, and "tiny" is left invalid for
    // QMargins because whole numbers have no rounding limit to test.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("one");
    QTest::addColumn<QVariant>("tiny");
    QTest::newRow("QMargins") << "QMargins" << QVariant(1) << QVariant();
    QTest::newRow("QMarginsF") << "QMarginsF" << QVariant(1.0) << QVariant(1e-13);
}

void tst_QtValueDelegates::margins()
{
    QFETCH(QString, name);
    QFETCH(QVariant, one);
    QFETCH(QVariant, tiny);
    const Class *cls = inspector()->type(name);
    QVERIFY(cls);
    // Of no sides and of the four, as Qt's.
    QCOMPARE(cls->numConstructors(), 2);
    QCOMPARE(cls->constructor(1)->signature().size(), 4);
    QCOMPARE(cls->numMethods(), 1);
    QStringList names;
    for (int i = 0; i < cls->numProperties(); ++i) {
        names << cls->property(i)->name();
        QVERIFY(cls->property(i)->isWritable());
    }
    // Sorted by name, which fixes the indexes used below: 3 is "top", and 4 is the first beyond
    // the end.
    QCOMPARE(names, QStringList({"bottom", "left", "right", "top"}));
    // Setters accept only the class's own number type, so the primitive is made as an int or a
    // double according to the row.
    const auto number = [&one](double v) {
        return one.userType() == QMetaType::Int ? integer(int(v)) : inspector()->createPrimitive(v);
    };
    SharedPtr<Object> m = cls->constructor(0)->construct(ObjectList());
    QVERIFY(m->isAutoDelete());
    for (const QString &p : names)
        QCOMPARE(cls->property(p)->get(m)->toDouble(), 0.0);
    QVERIFY(call(m, "isNull", {})->toBoolean());
    QVERIFY(cls->property(QStringLiteral("top"))->set(m, number(one.toDouble())));
    QCOMPARE(cls->property(QStringLiteral("top"))->get(m)->toDouble(), 1.0);
    QVERIFY(!call(m, "isNull", {})->toBoolean());
    // A value of another class is refused, not read.
    QVERIFY(!cls->setProperty(3, m, text("2"), nullptr));
    // The value itself is of the right type here, so it is the index that gets refused.
    QVERIFY(!cls->setProperty(4, m, number(1), nullptr));
    QVERIFY(!cls->getProperty(4, m, nullptr));
    // The four sides in Qt's order: left, top, right, bottom; each a number
    // of the class's own type.
    const SharedPtr<Object> sides =
        cls->constructor(1)->construct(ObjectList{number(1), number(2), number(3), number(4)});
    QVERIFY(sides && sides->isAutoDelete());
    QCOMPARE(cls->property(QStringLiteral("right"))->get(sides)->toDouble(), 3.0);
    QCOMPARE(cls->property(QStringLiteral("bottom"))->get(sides)->toDouble(), 4.0);
    // One side of the wrong class is enough to refuse the whole construction, although the first
    // three are right.
    QVERIFY(!cls->constructor(1)->construct(ObjectList{number(1), number(2), number(3), text("4")}));
    if (tiny.isValid()) {
        SharedPtr<Object> fuzzy = cls->constructor(0)->construct(ObjectList());
        // Qt's isNull() for QMarginsF treats a side as zero below about 1e-12. With 1e-13 on all
        // four sides the getter still returns a number other than 0.0, yet isNull() is true.
        for (int i = 0; i < 4; ++i)
            QVERIFY(cls->setProperty(i, fuzzy, number(tiny.toDouble()), nullptr));
        QVERIFY(cls->getProperty(0, fuzzy, nullptr)->toDouble() != 0.0);
        QVERIFY(call(fuzzy, "isNull", {})->toBoolean());
    }
}

void tst_QtValueDelegates::listClasses()
{
    const Class *colours = type("QList<QColor>");
    QVERIFY(colours);
    const Class *strings = type("QStringList");
    // Runs the registration a second time. The class of QList<QColor> is kept, while QStringList
    // gets a new one, so the old pointer is merely compared afterwards.
    initQListClasses();
    QCOMPARE(type("QList<QColor>"), colours);
    QVERIFY(type("QStringList") != strings);
    SharedPtr<Object> list = type("QStringList")->construct(ObjectList());
    QVERIFY(list);
    QCOMPARE(list->numChildren(), 0);
}

void tst_QtValueDelegates::typedProperties_data()
{
    // The three texts are lists split at spaces and matched by position, so each row needs as many
    // getters and setters as names. A dash stands for a property without a setter.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("getters");
    QTest::addColumn<QString>("setters");
    QTest::newRow("QSize") << "QSize" << "width height" << "width height" << "setWidth setHeight";
    // The names need not follow one pattern: "name" is written through setNamedColor, and for
    // QRegularExpression "valid" is read through isValid.
    QTest::newRow("QColor") << "QColor" << "name red green blue" << "name red green blue"
                            << "setNamedColor setRed setGreen setBlue";
    QTest::newRow("QRegularExpression") << "QRegularExpression" << "pattern valid errorString"
                                        << "pattern isValid errorString" << "setPattern - -";
    QTest::newRow("QUrl user") << "QUrl" << "password host port path query fragment userName scheme"
                               << "password host port path query fragment userName scheme"
                               << "setPassword setHost setPort setPath setQuery setFragment setUserName setScheme";
    QTest::newRow("QPalette") << "QPalette"
                              << "alternateBase base brightText button buttonText dark highlight highlightedText "
                                 "light link linkVisited mid midlight shadow text toolTipBase toolTipText window "
                                 "windowText"
                              << "alternateBase base brightText button buttonText dark highlight highlightedText "
                                 "light link linkVisited mid midlight shadow text toolTipBase toolTipText window "
                                 "windowText"
                              << "- - - - - - - - - - - - - - - - - - -";
    QTest::newRow("QLineEdit") << "QLineEdit" << "textMargins" << "textMargins" << "-";
    QTest::newRow("QWidget") << "QWidget" << "contentsMargins" << "contentsMargins" << "-";
    QTest::newRow("QAbstractScrollArea") << "QAbstractScrollArea" << "viewportMargins" << "viewportMargins" << "-";
}

void tst_QtValueDelegates::typedProperties()
{
    QFETCH(QString, className);
    QFETCH(QString, names);
    QFETCH(QString, getters);
    QFETCH(QString, setters);
    auto *d = static_cast<StaticPropertyDelegate *>(DelegateFactory::self()->delegate(className, Delegate::StaticProperty));
    QVERIFY(d);
    const QStringList n = names.split(QLatin1Char(' '));
    const QStringList g = getters.split(QLatin1Char(' '));
    const QStringList s = setters.split(QLatin1Char(' '));
    // The delegate may declare more properties than the row lists; only the first ones are
    // compared, in order.
    QVERIFY(d->numProperties() >= n.size());
    for (int i = 0; i < n.size(); ++i) {
        const PropertyDeclaration *p = d->propertyDeclaration(i);
        QVERIFY(p);
        QCOMPARE(p->name(), n.at(i));
        QCOMPARE(p->owner(), inspector()->type(className));
        QCOMPARE(p->getterName(), g.at(i));
        QCOMPARE(p->setterName(), s.at(i) == QLatin1String("-") ? QString() : s.at(i));
        QVERIFY(!p->isStatic());
    }
}

void tst_QtValueDelegates::propertyChain()
{
    // Through the object model: reads call the getter, writes the setter.
    const Class *size = type("QSize");
    const Property *width = size->property(QStringLiteral("width"));
    QVERIFY(width);
    QVERIFY(width->isReadable());
    QVERIFY(width->isWritable());
    SharedPtr<Object> s = owned("QSize", QSize(3, 4));
    QCOMPARE(width->get(s)->toInteger(), 3);
    QVERIFY(width->set(s, integer(9)));
    // The setter changed the wrapped size in place and left the height alone.
    QCOMPARE(valueOf<QSize>(s), QSize(9, 4));
    const Property *name = type("QColor")->property(QStringLiteral("name"));
    QVERIFY(name);
    SharedPtr<Object> c = owned("QColor", QColor(Qt::red));
    QVERIFY(name->set(c, owned("QString", QStringLiteral("#00ff00"))));
    QCOMPARE(valueOf<QColor>(c), QColor(Qt::green));
    const Property *valid = type("QRegularExpression")->property(QStringLiteral("valid"));
    QVERIFY(valid);
    QVERIFY(!valid->isWritable());
    // A lone opening bracket is not a valid pattern, so the getter has to report false.
    QCOMPARE(valid->get(owned("QRegularExpression", QRegularExpression(QStringLiteral("("))))->toBoolean(), false);

    for (const auto &[cls, property] : {std::pair{"QWidget", "contentsMargins"}, std::pair{"QPalette", "base"},
                                        std::pair{"QLineEdit", "textMargins"}}) {
        const Property *p = type(cls)->property(QString::fromLatin1(property));
        QVERIFY2(p, property);
        QVERIFY2(!p->isWritable(), property);
    }

    // A class that had a delegate: the declared ones first, then the earlier.
    const QString name2 = QStringLiteral("QToolButton");
    // QToolButton has more than one source of declared properties, and they share one index range.
    // The checks look at the first, at one further on and at the place just past the end, which
    // has to be null.
    auto *d = static_cast<StaticPropertyDelegate *>(DelegateFactory::self()->delegate(name2, Delegate::StaticProperty));
    QVERIFY(d->numProperties() > 3);
    QCOMPARE(d->propertyDeclaration(0)->name(), QStringLiteral("autoRaise"));
    QVERIFY(d->propertyDeclaration(3));
    QVERIFY(!d->propertyDeclaration(d->numProperties()));
}

void tst_QtValueDelegates::qcharConstructors_data()
{
    // The index selects the constructor directly: 0 takes a short, 1 an int, 2 a QLatin1Char and 3
    // a char.
    QTest::addColumn<int>("index");
    QTest::addColumn<ObjectList>("args");
    QTest::addColumn<int>("unicode");
    // The short is given as native data: scripts make no short primitive.
    QTest::newRow("short -1") << 0 << ObjectList() << 0xFFFF;
    QTest::newRow("int 65") << 1 << ObjectList{integer(65)} << 65;
    // Only the low 16 bits fit into a QChar, so 0x10041 becomes 0x41, the letter A.
    QTest::newRow("int low bits") << 1 << ObjectList{integer(0x10041)} << 0x41;
    QTest::newRow("latin1") << 2 << ObjectList{owned("QLatin1Char", QLatin1Char('z'))} << int('z');
    // The é is the two bytes c3 a9 in UTF-8. The constructor takes a single char, so the first
    // byte alone decides and gives 0xC3.
    QTest::newRow("text é") << 3 << ObjectList{text("\xc3\xa9")} << 0xC3;
    QTest::newRow("text ab") << 3 << ObjectList{text("ab")} << int('a');
}

void tst_QtValueDelegates::qcharConstructors()
{
    QFETCH(int, index);
    QFETCH(ObjectList, args);
    const Class *cls = type("QChar");
    auto *d = static_cast<StaticConstructorDelegate *>(DelegateFactory::self()->delegate(cls, Delegate::StaticConstructor));
    QVERIFY(d);
    QCOMPARE(d->numConstructors(), 4);
    QStringList argNames;
    for (int i = 0; i < 4; ++i) {
        Constructor *c = d->createConstructor(cls, i, i);
        argNames << argAt(c->signature(), 0).name();
        // Constructors made by createConstructor() belong to the caller, so each is deleted once
        // its argument's name has been copied.
        delete c;
    }
    QCOMPARE(argNames, QStringList({"rc", "rc", "ch", "c"}));
    short minusOne = -1;
    // The row for the short has no arguments, so args.at(0) must not be evaluated for it. The
    // local short stands in, and its -1 becomes 0xFFFF as an unsigned 16-bit code.
    void *data = index == 0 ? static_cast<void *>(&minusOne) : args.at(0)->data();
    // The delegate takes an array of pointers to the argument values; with one argument, the
    // address of the single pointer serves as that array.
    SharedPtr<Object> c = d->construct(cls, index, &data);
    QVERIFY(c);
    QVERIFY(c->isAutoDelete());
    QTEST(int(valueOf<QChar>(c).unicode()), "unicode");
}

void tst_QtValueDelegates::colourNames()
{
    SharedPtr<Object> c = owned("QColor", QColor(Qt::red));
    ConversionDelegate *d = c->conversionDelegate();
    QVERIFY(d);
    QCOMPARE(d->supportedConversions(), 1);
    QCOMPARE(d->toString(c), QStringLiteral("#ff0000"));
    d->fromString(QStringLiteral("blue"), c);
    QCOMPARE(valueOf<QColor>(c), QColor(Qt::blue));
    d->fromString(QStringLiteral("no such colour"), c);
    // An unknown name does not leave the previous blue in place: the colour becomes invalid.
    QVERIFY(!valueOf<QColor>(c).isValid());
    SharedPtr<Object> empty = type("QColor")->wrap(nullptr, ObjectAttribute::Pointer());
    QCOMPARE(d->toString(empty), QString());
}

void tst_QtValueDelegates::modelRoles()
{
    QStringListModel model;
    SharedPtr<Object> object = wrapAndRegisterQObject(&model);
    QVERIFY(object);
    SharedPtr<Object> roles = aim_roles(object);
    QVERIFY(roles);
    // The cast has to name exactly the map type that aim_roles() stores, since the wrapper gives
    // out an untyped pointer.
    const auto *map = static_cast<const QMap<QString, SharedPtr<Object>> *>(roles->data());
    QCOMPARE(map->keys(), QStringList({"decoration", "display", "edit", "statusTip", "toolTip", "whatsThis"}));
    QList<int> numbers;
    for (const SharedPtr<Object> &v : *map)
        numbers << v->toInteger();
    // The numbers follow the sorted names and not their own size: decoration is 1, display 0, edit
    // 2, statusTip 4, toolTip 3 and whatsThis 5, as in Qt::ItemDataRole.
    QCOMPARE(numbers, QList<int>({1, 0, 2, 4, 3, 5}));
    // Without a model: an empty map.
    SharedPtr<Object> none = aim_roles(SharedPtr<Object>());
    QVERIFY(none);
    using Roles = QMap<QString, SharedPtr<Object>>;
    // Missing input gives a real, empty map, so a caller can walk the result without testing for
    // null.
    QVERIFY(static_cast<const Roles *>(none->data())->isEmpty());
    auto *d = static_cast<StaticPropertyDelegate *>(
        DelegateFactory::self()->delegate(QStringLiteral("QAbstractItemModel"), Delegate::StaticProperty));
    QVERIFY(d);
    QCOMPARE(d->numProperties(), 1);
    QVERIFY(!d->propertyDeclaration(1));
}

// With Qt Widgets in use this macro creates a QApplication, which variantObjectCasts() needs for
// its QWidget.
QTEST_MAIN(tst_QtValueDelegates)

#include "tst_qtvaluedelegates.moc"
