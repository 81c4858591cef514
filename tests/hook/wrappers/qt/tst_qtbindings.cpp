/*
 * Exercises the Qt class bindings the way a script does: classes are found by name in one shared
 * Inspector, objects come from wrap or construct, members are invoked by name, and results are
 * compared as text. Registration in initTestCase must come first, because even the data slots
 * already look up classes and build wrapped objects. Most value checks take one path: owned wraps
 * a new C++ value, call invokes a member and returns an empty pointer on refusal, and describe
 * prints the outcome. The inspector also holds the last error, so tests read it right after the
 * call that was refused.
 */
#include "arrayblockwatch.h"
#include "bindingclass.h"
#include "wexelclass_qlist.h"
#include "constructor.h"
#include "enum.h"
#include "inspector.h"
#include "method.h"
#include "methodlist.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qlistinit.h"
#include "qmarginsclass.h"
#include "qmarginsfclass.h"
#include "qvariantmapclass.h"
#include "wexelqtwrapper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGraphicsView>
#include <QHeaderView>
#include <QInputDialog>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTextStream>
#include <QTextEdit>
#include <QToolButton>
#include <QWizard>
#include <QtTest/QtTest>

#include <functional>

using namespace Wexel;
using Wexel::Binding::TypeSpec;

// QtTest stores table cells as QVariant, so both types must be known to the meta-type system
// before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Wexel::SharedPtr<Wexel::Object>)
Q_DECLARE_METATYPE(Wexel::ObjectList)

namespace {
Inspector *inspector()
{
    return Inspector::self();
}

// The result is handed on unchecked, and owned calls through it at once, so the name must be of a
// class that is already registered.
const Class *type(const char *name)
{
    return inspector()->type(QString::fromLatin1(name));
}

// These make the object model's own primitives, not bound Qt objects. text("x") is therefore a
// different kind of argument from owned("QString", ...), and the tests pass both where a member
// takes a QString.
SharedPtr<Object> integer(int v) { return inspector()->createPrimitive(v); }
SharedPtr<Object> text(const char *v) { return inspector()->createPrimitive(v); }

// An object of the class holding a new value it owns.
template<typename T>
SharedPtr<Object> owned(const char *className, const T &value)
{
    // wrap takes an untyped address, so nothing checks that className fits T. A wrong pair would
    // make later casts read the copy as another type.
    SharedPtr<Object> object = type(className)->wrap(new T(value), ObjectAttribute::Pointer());
    // Wrapping alone leaves the value with its maker; this flag makes the object delete the copy
    // when its last reference goes.
    object->setAutoDelete(true);
    return object;
}

// All overloads of the name are looked up and the list picks one by the arguments. self must not
// be empty, since its type is read before anything else.
SharedPtr<Object> call(SharedPtr<Object> self, const char *name, const ObjectList &args = ObjectList())
{
    bool ok = false;
    SharedPtr<Object> result = self->type()->methods(QString::fromLatin1(name)).invoke(self, args, &ok);
    // A void member that ran returns the non-empty void object, so callers can test the result as
    // a plain success flag.
    return ok ? result : SharedPtr<Object>();
}

// A result as text: primitives as the object model prints them, the value
// classes the table uses through their C++ value.
QString describe(SharedPtr<Object> r)
{
    // An empty pointer means a refused call. It has to be sorted out first, because everything
    // below reads through r.
    if (!r)
        return QStringLiteral("<empty>");
    // There is one shared void object, so comparing the pointers is enough to recognise it.
    if (r == inspector()->voidObject())
        return QStringLiteral("<void>");
    const QString cls = r->type()->className();
    // Results with these ids print through toString and never reach the casts below; the width of
    // QSize(3, 4) comes out as "3".
    if (r->type()->classId() < 8)
        return r->toString();
    // The casts below dereference the data, so a wrapper around null ends here. parentWidget of a
    // top-level widget gives "<null QWidget>", which stays distinct from the "<empty>" of a
    // refused call.
    if (!r->data())
        return QStringLiteral("<null %1>").arg(cls);
    // data() is untyped, so the class name decides which C++ type to read. Each cast must name
    // exactly the class it is guarded by.
    if (cls == QLatin1String("QSize")) {
        const QSize s = *static_cast<QSize *>(r->data());
        return QStringLiteral("QSize(%1,%2)").arg(s.width()).arg(s.height());
    }
    if (cls == QLatin1String("QPoint")) {
        const QPoint p = *static_cast<QPoint *>(r->data());
        return QStringLiteral("QPoint(%1,%2)").arg(p.x()).arg(p.y());
    }
    if (cls == QLatin1String("QString"))
        return *static_cast<QString *>(r->data());
    // QColor::name gives "#rrggbb" without alpha, so two colours that differ in alpha alone print
    // the same.
    if (cls == QLatin1String("QColor"))
        return static_cast<QColor *>(r->data())->name();
    // The colour is all that is printed; brushes that differ in style or texture look alike here.
    if (cls == QLatin1String("QBrush"))
        return QStringLiteral("QBrush(%1)").arg(static_cast<QBrush *>(r->data())->color().name());
    // Any other class prints as its bare name, so such rows check the type of a result and not its
    // contents.
    return cls;
}

// Shared by membersResolve and metaObjectProperty. Each name must belong to a BindingClass: the
// first test checks that, the second dereferences the cast without a check.
const char *const boundClasses[] = {
    "Qt", "QObject", "QMetaObject", "QString", "QChar", "QLatin1Char", "QByteArray", "QBitArray", "QDate", "QTime",
    "QDateTime", "QUrl", "QPoint", "QPointF", "QSize", "QSizeF", "QRect", "QRectF", "QVariant",
    "QRegularExpression", "QEasingCurve", "QModelIndex", "QPersistentModelIndex", "QDir", "QIODeviceBase",
    "QFileDevice", "QLibrary", "QList<int>", "QList<QString>", "QList<QPoint>", "QList<QObject*>",
    "QList<QVariant>", "QList<QAction*>", "QColor", "QBrush", "QPen", "QFont", "QPalette", "QImage", "QPixmap",
    "QBitmap", "QIcon", "QCursor", "QKeySequence", "QPolygon", "QRegion", "QMatrix4x4", "QVector2D", "QVector3D",
    "QVector4D", "QQuaternion", "QPainter", "QAction", "QWidget", "QAbstractScrollArea", "QAbstractItemView",
    "QHeaderView", "QToolButton", "QLineEdit", "QMenu", "QSizePolicy", "QTreeWidgetItem", "QColorDialog",
    "QDateTimeEdit", "QDialogButtonBox", "QDockWidget", "QFileDialog", "QFontComboBox", "QFontDialog",
    "QGraphicsView", "QInputDialog", "QMainWindow", "QMessageBox", "QTextEdit", "QWizard",
};
}

// Slots run in the order declared here, with initTestCase before all others. The classes some of
// them add to the inspector stay there for the slots that follow.
class tst_QtBindings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        wexelqtwrapper_init();
        // A second run registers nothing twice.
        wexelqtwrapper_init();
        // The pointers are not kept: class objects are meant to last for the whole run, so nothing
        // here deletes them.
        new QtWrapper::QMarginsClass;
        new QtWrapper::QMarginsFClass;
        new QtWrapper::QVariantMapClass("QMap<QString,QVariant>");
        new QtWrapper::QVariantMapTypedefClass;
        QtWrapper::initQListClasses();
    }

    void registration_data();
    void registration();
    void membersResolve();
    void calls_data();
    void calls();
    void outsideTheTables();
    void fieldOfAnUnknownClassTakesNoValue();
    void arraysAreFreedAsArrays();
    void valueComparison_data();
    void valueComparison();
    void metaObjectProperty();
    void scopeEnums_data();
    void scopeEnums();
    void masks();
    void propertyDelegates_data();
    void propertyDelegates();
    void sizeRoundTrip();
    void accessors_data();
    void accessors();
    void listTemplate();
    void globalFunctions();
    void itemsGoNullWithTheirOwner_data();
    void itemsGoNullWithTheirOwner();
    void keptArgumentsOutliveTheirScriptObject();
    void cyclesAreRefused_data();
    void cyclesAreRefused();
    void basesAreTheParsedOnes();
};

void tst_QtBindings::registration_data()
{
    // An empty super stands for a class without one. Where there is a super, it is the direct one,
    // so QAbstractScrollArea names QFrame and not QWidget.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("super");
    QTest::newRow("QSize") << "QSize" << "";
    QTest::newRow("QWidget") << "QWidget" << "QObject";
    QTest::newRow("QAction") << "QAction" << "QObject";
    QTest::newRow("QMenu") << "QMenu" << "QWidget";
    QTest::newRow("QLineEdit") << "QLineEdit" << "QWidget";
    QTest::newRow("QAbstractScrollArea") << "QAbstractScrollArea" << "QFrame";
    QTest::newRow("QHeaderView") << "QHeaderView" << "QAbstractItemView";
    QTest::newRow("QGraphicsView") << "QGraphicsView" << "QAbstractScrollArea";
    QTest::newRow("QFileDevice") << "QFileDevice" << "QIODevice";
    QTest::newRow("QBitmap") << "QBitmap" << "QPixmap";
    QTest::newRow("list") << "QList<QAction*>" << "";
}

void tst_QtBindings::registration()
{
    QFETCH(QString, name);
    QFETCH(QString, super);
    const Class *cls = inspector()->type(name);
    QVERIFY(cls);
    QCOMPARE(cls->className(), name);
    QCOMPARE(cls->nameSpace(), inspector()->globalNamespace());
    // A missing super class becomes a null string, which compares equal to the empty string of the
    // table.
    QCOMPARE(cls->super() ? cls->super()->className() : QString(), super);
    // Inherited members come first.
    const int own = dynamic_cast<const BindingClass *>(cls)->tables().numMethods;
    // The table counts a class's own methods, without inherited ones. With none of its own there
    // would be nothing at the index checked below.
    if (cls->super() && own > 0) {
        QCOMPARE(cls->method(0), cls->super()->method(0));
        // The super class fills indexes 0 to its count minus one, so the first own method sits at
        // the count itself: with 40 inherited methods, at 40. The null check keeps the owner()
        // call below from crashing.
        QVERIFY(cls->method(cls->super()->numMethods()));
        QCOMPARE(cls->method(cls->super()->numMethods())->owner(), cls);
    }
}

// Every type a bound member names has a class, and every enum it names is
// found, so no member is left uncallable by a slip in a table.
void tst_QtBindings::membersResolve()
{
    for (const char *name : boundClasses) {
        const Class *cls = type(name);
        QVERIFY2(cls, name);
        const auto *binding = dynamic_cast<const BindingClass *>(cls);
        // A successful cast shows that the class is one driven by tables, whose rows can be
        // compared with what the class reports.
        QVERIFY2(binding, name);
        // Constructors are not inherited, so the count must match the table exactly, whereas the
        // method count also includes those of the super classes.
        QCOMPARE(cls->numConstructors(), binding->tables().numConstructors);
        // Own methods start at this offset, so row i of the table is method inherited + i of the
        // class.
        const int inherited = cls->superClassOffset(Class::MethodOffset);
        QVERIFY(cls->numMethods() >= inherited + binding->tables().numMethods);
        // An unknown name gives the class "undefined".
        const Class *undefined = inspector()->type(Inspector::Undefined);
        // Unresolved names are gathered instead of failing at once, so one run reports every slip
        // in a class's members.
        QStringList unresolved;
        const auto check = [&](const Argument &a, const QString &where) {
            if (!a.type() || a.type() == undefined)
                unresolved << where;
        };
        for (int i = 0; i < binding->tables().numMethods; ++i) {
            const Method *m = cls->method(inherited + i);
            QVERIFY2(m, name);
            // Comparing names row by row also proves the offset: a shift by one would pair each
            // method with its neighbour's row.
            QCOMPARE(m->name(), QString::fromLatin1(binding->tables().methods[i].name));
            const QString where = QStringLiteral("%1::%2").arg(QLatin1String(name), m->name());
            check(m->returnType(), where + QStringLiteral(" result"));
            for (const Argument &a : m->signature())
                check(a, where);
            // One entry more than the arguments, which leaves room for the result. Each describe
            // call fills it afresh for its own member.
            TypeSpec specs[Wexel::Binding::MaxArguments + 1];
            binding->tables().methods[i].describe(specs);
            // The bound is inclusive because of that extra entry: a member with two arguments has
            // entries 0, 1 and 2.
            for (int k = 0; k <= binding->tables().methods[i].arguments; ++k) {
                // The type check above does not look at enum names. An argument can have a valid
                // class and still name an enumeration that nobody registered, so the name is
                // looked up separately.
                if (specs[k].enumName && !inspector()->enumerator(QString::fromLatin1(specs[k].enumName)))
                    unresolved << where + QStringLiteral(" enum ") + QLatin1String(specs[k].enumName);
            }
        }
        // Constructors share the class's name, so the index is what tells them apart in the
        // report.
        for (int i = 0; i < cls->numConstructors(); ++i) {
            QVERIFY(cls->constructor(i));
            for (const Argument &a : cls->constructor(i)->signature())
                check(a, QStringLiteral("%1 constructor %2").arg(QLatin1String(name)).arg(i));
        }
        QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(QLatin1String(", "))));
        // numEnums includes inherited enumerations. With 5 in all and an offset of 3, the class
        // has 2 of its own, at indexes 3 and 4.
        const int ownEnums = cls->numEnums() - cls->superClassOffset(Class::EnumOffset);
        QCOMPARE(ownEnums, binding->tables().numEnums);
        for (int i = 0; i < ownEnums; ++i) {
            const Enum *e = cls->enumerator(cls->superClassOffset(Class::EnumOffset) + i);
            // An enumeration without keys counts as a failure too, since a script could not name
            // any of its values.
            QVERIFY2(e && e->count() > 0, name);
        }
    }
}

void tst_QtBindings::calls_data()
{
    QTest::addColumn<SharedPtr<Object>>("self");
    QTest::addColumn<QString>("method");
    QTest::addColumn<ObjectList>("args");
    QTest::addColumn<QString>("expected");
    // Tells whether the result object must delete its value: true for results returned by value
    // and for copies, false for void, pointers and references into the object called.
    QTest::addColumn<bool>("isOwned");

    // Static because the rows wrap nothing but the address, and calls() runs after this function
    // has returned. A local window would be gone by then.
    static QWidget window;
    window.setWindowTitle(QStringLiteral("Bound"));
    // Being a child, the line edit belongs to the window, which deletes it.
    static QLineEdit *edit = new QLineEdit(&window);
    edit->setText(QStringLiteral("typed"));
    // For QObject classes the wrapped address is that of the QObject part, hence the cast before
    // the type is lost. Auto-delete stays off, since the window is not the wrapper's to delete.
    const SharedPtr<Object> windowObject = type("QWidget")->wrap(static_cast<QObject *>(&window),
                                                                  ObjectAttribute::Pointer());
    const SharedPtr<Object> editObject = type("QLineEdit")->wrap(static_cast<QObject *>(edit),
                                                                  ObjectAttribute::Pointer());

    QTest::newRow("int result") << owned("QSize", QSize(3, 4)) << "width" << ObjectList() << "3" << true;
    QTest::newRow("bool result") << owned("QSize", QSize(3, 4)) << "isEmpty" << ObjectList() << "false" << true;
    QTest::newRow("double result") << owned("QPointF", QPointF(1.5, 2)) << "x" << ObjectList() << "1.5" << true;
    QTest::newRow("value result") << owned("QRect", QRect(1, 2, 3, 4)) << "size" << ObjectList() << "QSize(3,4)"
                                  << true;
    QTest::newRow("void result") << owned("QSize", QSize(3, 4)) << "setWidth" << ObjectList{integer(9)} << "<void>"
                                 << false;
    QTest::newRow("string result") << owned("QString", QStringLiteral("abc")) << "toUpper" << ObjectList() << "ABC"
                                   << true;
    // section counts fields from 0, so start 1 and end 1 of "a,b,c" give "b". The positions are
    // made as 64-bit primitives, the flags as an int.
    QTest::newRow("text argument") << owned("QString", QStringLiteral("a,b,c")) << "section"
                                   << ObjectList{text(","), inspector()->createPrimitive(1LL),
                                                 inspector()->createPrimitive(1LL), integer(0)}
                                   << "b" << true;
    // The flag has to arrive for this to pass: skipping empty fields leaves "a" and "b", so field
    // 1 is "b". Without it field 1 would be the empty string between the commas.
    QTest::newRow("enum argument") << owned("QString", QStringLiteral("a,,b")) << "section"
                                   << ObjectList{text(","), inspector()->createPrimitive(1LL),
                                                 inspector()->createPrimitive(1LL),
                                                 integer(QString::SectionSkipEmpty)}
                                   << "b" << true;
    // A const reference is a copy of its own, which outlives the palette.
    QTest::newRow("const reference result") << owned("QPalette", QPalette(Qt::red)) << "button" << ObjectList()
                                            << "QBrush(#ff0000)" << true;
    // append returns the string it was called on. The result refers into that object, so it must
    // not delete it.
    QTest::newRow("reference result") << owned("QString", QString("ab")) << "append"
                                      << ObjectList{owned("QString", QString("c"))} << "abc" << false;
    QTest::newRow("pointer result") << editObject << "window" << ObjectList() << "QWidget" << false;
    // A null pointer is a valid result, so the call must return a wrapper around null and not the
    // empty pointer that means refusal.
    QTest::newRow("null pointer result") << windowObject << "parentWidget" << ObjectList() << "<null QWidget>"
                                         << false;
    // The name was never set, so the expected text is truly empty, unlike the "<empty>" that
    // describe gives for a refused call.
    QTest::newRow("inherited member") << editObject << "objectName" << ObjectList() << "" << true;
    QTest::newRow("own member") << editObject << "text" << ObjectList() << "typed" << true;
    QTest::newRow("widget member") << windowObject << "windowTitle" << ObjectList() << "Bound" << true;
    QTest::newRow("list result") << owned("QList<QString>", QList<QString>{"x", "y"}) << "at"
                                 << ObjectList{integer(1)} << "y" << true;
    // The member is static, but call() still needs an object here to find the class through.
    QTest::newRow("static member") << owned("QCursor", QCursor()) << "pos" << ObjectList() << "QPoint" << true;
}

void tst_QtBindings::calls()
{
    QFETCH(SharedPtr<Object>, self);
    QFETCH(QString, method);
    QFETCH(ObjectList, args);
    QFETCH(QString, expected);
    QFETCH(bool, isOwned);
    SharedPtr<Object> result = call(self, method.toLatin1().constData(), args);
    QVERIFY(result);
    // The cursor position depends on the machine, so the row expecting "QPoint" compares the class
    // name and leaves the coordinates alone.
    if (expected != QLatin1String("QPoint"))
        QCOMPARE(describe(result), expected);
    else
        QCOMPARE(result->type()->className(), expected);
    // Ownership matters as much as the value: an unowned copy would leak, and an owned pointer or
    // reference would be deleted twice.
    QCOMPARE(result->isAutoDelete(), isOwned);
}

namespace {
// A table's field whose class the hook does not have.
struct FieldHolder
{
    // Stays null unless the setter runs, which makes even one write visible.
    void *written = nullptr;
};
// A field has a single type, so one entry is filled.
void describeUnknownField(TypeSpec *out)
{
    out[0] = {TypeSpec::Named, "NoClassOfTheHook", 0, 0, nullptr};
}
void *getUnknownField(void *, void **)
{
    return nullptr;
}
// Stores the address it is given without using the value, so a call leaves a trace whatever was
// passed.
void *setUnknownField(void *o, void **a)
{
    static_cast<FieldHolder *>(o)->written = a[0];
    return nullptr;
}
} // namespace

// Its value could not be checked against a class: it is not written.
void tst_QtBindings::fieldOfAnUnknownClassTakesNoValue()
{
    // Static like the class made from them, which outlives this call. tables.fields merely points
    // at the rows, so both must last as long as the class may read them.
    static const Binding::FieldRow rows[] = {{"unknown", &getUnknownField, &setUnknownField, &describeUnknownField}};
    static Binding::Tables tables;
    tables.fields = rows;
    tables.numFields = 1;
    // Registered with the inspector, it lives as long as the other classes.
    static BindingClass *owner = new BindingClass("tst_QtBindings_FieldOwner", tables);
    owner->initSuperClass();
    FieldHolder holder;
    int value = 7;
    // Index 0 is the one row above. The value is a valid int, so the field's unknown class is the
    // reason for the refusal, not a missing argument.
    QVERIFY(!owner->setProperty(0, &holder, &value));
    QVERIFY(!holder.written);
    // A refusal has to leave a reason behind, or a script would see a failed write with nothing to
    // explain it.
    QVERIFY(!inspector()->lastError().isEmpty());
}

void tst_QtBindings::outsideTheTables()
{
    const Class *size = type("QSize");
    QSize value(1, 1);
    // Members are addressed by index, from 0 to the count minus one. A bad index must be refused
    // before the null argument array is touched.
    QVERIFY(!size->invoke(size->numMethods() + 5, &value, nullptr, nullptr));
    QVERIFY(!size->invoke(-1, &value, nullptr, nullptr));
    // The count itself is the first index past the end, so these checks catch a bound that is off
    // by one.
    QVERIFY(!size->construct(size->numConstructors(), nullptr));
    QVERIFY(!size->method(size->numMethods()));
    QVERIFY(!size->constructor(size->numConstructors()));
    // A missing argument is refused before the member runs.
    const Method *setWidth = size->methods(QStringLiteral("setWidth")).front();
    // The array has the one slot that setWidth reads, but the slot is null. Running the member
    // would dereference it.
    void *noArgument[] = {nullptr};
    QVERIFY(!size->invoke(setWidth->id(), &value, noArgument, nullptr));
    // Here the object is missing as well; the refusal has to come before either pointer is used.
    QVERIFY(!size->invoke(setWidth->id(), nullptr, noArgument, nullptr));
    QCOMPARE(value, QSize(1, 1));
    // A constructor wraps with the pointer attribute and owns the value.
    int w = 5, h = 6;
    // Arguments are passed as the addresses of their values, in order, so w and h must stay alive
    // during the call.
    void *sizeArgs[] = {&w, &h};
    // This form takes a constructor's index, not its arguments. Index 1 is the one with width and
    // height, as the QSize(5, 6) below confirms.
    SharedPtr<Object> made = size->construct(1, sizeArgs);
    QVERIFY(made);
    QVERIFY(made->objectAttribute().isPointer());
    QVERIFY(made->isAutoDelete());
    QCOMPARE(*static_cast<QSize *>(made->data()), QSize(5, 6));
}

// An array is given back with delete[], whole.
void tst_QtBindings::arraysAreFreedAsArrays()
{
    for (const char *name : {"QSize", "QString", "QColor"}) {
        const Class *cls = type(name);
        void *data = nullptr;
        // The address loses its type in data, and the class has to supply it again when it frees
        // the block. The element type allocated must therefore match the name.
        if (QByteArray(name) == "QSize")
            data = new QSize[3];
        else if (QByteArray(name) == "QString")
            data = new QString[3];
        else
            data = new QColor[3];
        // watchLast takes no address, so it must directly follow the new[]; another array
        // allocated in between would be the one watched.
        const int block = TestSupport::ArrayBlockWatch::watchLast();
        {
            // The attribute carries both the array flag and the element count of 3. This is the
            // sole reference, and the inner block ends it, so the array is already gone when
            // released is asked.
            SharedPtr<Object> array =
                cls->wrap(data, ObjectAttribute(ObjectAttribute::PointerFlag | ObjectAttribute::Array, 3));
            array->setAutoDelete(true);
        }
        QVERIFY2(TestSupport::ArrayBlockWatch::released(block), name);
    }
}

void tst_QtBindings::valueComparison_data()
{
    QTest::addColumn<SharedPtr<Object>>("a");
    QTest::addColumn<SharedPtr<Object>>("b");
    QTest::addColumn<bool>("equal");
    const Class *point = type("QPoint");
    // Two separate objects hold equal values, so a comparison of addresses would fail this row.
    QTest::newRow("same value") << owned("QPoint", QPoint(1, 2)) << owned("QPoint", QPoint(1, 2)) << true;
    QTest::newRow("other value") << owned("QPoint", QPoint(1, 2)) << owned("QPoint", QPoint(2, 1)) << false;
    // Two nulls are equal, and null differs from a value. Both rows would crash a comparison that
    // dereferences before testing for null.
    QTest::newRow("two nulls") << point->wrap(nullptr, ObjectAttribute::Pointer())
                               << point->wrap(nullptr, ObjectAttribute::Pointer()) << true;
    QTest::newRow("null and value") << point->wrap(nullptr, ObjectAttribute::Pointer())
                                    << owned("QPoint", QPoint(1, 2)) << false;
    QTest::newRow("strings") << owned("QString", QStringLiteral("x")) << owned("QString", QStringLiteral("x"))
                             << true;
    QTest::newRow("colors") << owned("QColor", QColor(Qt::red)) << owned("QColor", QColor(Qt::blue)) << false;
}

void tst_QtBindings::valueComparison()
{
    QFETCH(SharedPtr<Object>, a);
    QFETCH(SharedPtr<Object>, b);
    QFETCH(bool, equal);
    // The class of the first object does the comparing, so each row pairs two objects of the same
    // class.
    QCOMPARE(a->type()->compare(a, b), equal);
}

void tst_QtBindings::metaObjectProperty()
{
    const Class *metaObject = type("QMetaObject");
    for (const char *name : boundClasses) {
        const Class *cls = type(name);
        // The cast is not checked here, so this relies on the names in boundClasses being binding
        // classes. Value classes and others without a meta-object are skipped.
        if (!dynamic_cast<const BindingClass *>(cls)->tables().isQObject)
            continue;
        const Property *p = cls->property(QStringLiteral("staticMetaObject"));
        QVERIFY2(p, name);
        // Each QObject class has a staticMetaObject that hides the inherited one. An owner further
        // up would mean the lookup fell through to a super class and would read the wrong
        // meta-object.
        QCOMPARE(p->owner(), cls);
        QVERIFY(p->isStatic());
        QVERIFY(p->isReadable());
        QVERIFY(p->stored());
        QVERIFY(!p->isWritable());
        QCOMPARE(p->type().type(), metaObject);
        // A static property is read without an object.
        SharedPtr<Object> value = p->get(SharedPtr<Object>());
        QVERIFY2(value, name);
        // Reading the property gives a copy that the result object owns.
        QVERIFY(value->isAutoDelete());
        QCOMPARE(describe(call(value, "className")), QString::fromLatin1(name));
    }
    // End to end: the widget's meta-object leads to its Qt super class.
    SharedPtr<Object> widgetMeta = type("QWidget")->property(QStringLiteral("staticMetaObject"))
                                       ->get(SharedPtr<Object>());
    QCOMPARE(describe(call(widgetMeta, "className")), QStringLiteral("QWidget"));
    SharedPtr<Object> super = call(widgetMeta, "superClass");
    // superClass returns a pointer to Qt's own static data, so unlike the copy read from the
    // property it must not be deleted.
    QVERIFY(super && !super->isAutoDelete());
    QCOMPARE(describe(call(super, "className")), QStringLiteral("QObject"));
}

void tst_QtBindings::scopeEnums_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("name");
    QTest::addColumn<const QMetaObject *>("meta");
    // Scopes without a meta-object enumerator: some keys with their values.
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");

    // Every row has to fill all columns. The 0, the empty string and the last 0 are fillers that
    // scopeEnums does not fetch when a meta-object is given.
    const auto meta = [](const char *scope, const char *name, const QMetaObject *m) {
        QTest::addRow("%s::%s", scope, name) << scope << name << m << 0 << QString() << 0;
    };
    // The cast gives the null the column's exact type; a bare nullptr has a type of its own, which
    // QtTest would not match with the column.
    const auto table = [](const char *scope, const char *name, int keys, const char *key, int value) {
        QTest::addRow("%s::%s", scope, name) << scope << name << static_cast<const QMetaObject *>(nullptr) << keys
                                             << key << value;
    };
    meta("QAbstractItemView", "EditTrigger", &QAbstractItemView::staticMetaObject);
    meta("QColorDialog", "ColorDialogOption", &QColorDialog::staticMetaObject);
    meta("QDateTimeEdit", "Section", &QDateTimeEdit::staticMetaObject);
    meta("QDialogButtonBox", "StandardButton", &QDialogButtonBox::staticMetaObject);
    table("QDir", "Filter", 20, "NoFilter", -1);
    table("QDir", "SortFlag", 12, "LocaleAware", 0x40);
    meta("QDockWidget", "DockWidgetFeature", &QDockWidget::staticMetaObject);
    table("QFileDevice", "FileHandleFlag", 2, "AutoCloseHandle", 1);
    table("QFileDevice", "Permission", 12, "ReadOwner", 0x4000);
    meta("QFileDialog", "Option", &QFileDialog::staticMetaObject);
    meta("QFontComboBox", "FontFilter", &QFontComboBox::staticMetaObject);
    meta("QFontDialog", "FontDialogOption", &QFontDialog::staticMetaObject);
    meta("QGraphicsView", "CacheModeFlag", &QGraphicsView::staticMetaObject);
    meta("QGraphicsView", "OptimizationFlag", &QGraphicsView::staticMetaObject);
    table("QInputDialog", "InputDialogOption", 3, "UsePlainTextEditForTextInput", 4);
    table("QIODeviceBase", "OpenModeFlag", 10, "ExistingOnly", 0x80);
    meta("QLibrary", "LoadHint", &QLibrary::staticMetaObject);
    meta("QMainWindow", "DockOption", &QMainWindow::staticMetaObject);
    meta("QMessageBox", "StandardButton", &QMessageBox::staticMetaObject);
    meta("QPainter", "RenderHint", &QPainter::staticMetaObject);
    meta("QSizePolicy", "ControlType", &QSizePolicy::staticMetaObject);
    table("QString", "SectionFlag", 5, "SectionCaseInsensitiveSeps", 8);
    // These are the names of the enumerations themselves, not of their flags types, so
    // "AlignmentFlag" and not "Alignment". scopeEnums matches them in the same form.
    for (const char *e : {"AlignmentFlag", "DockWidgetArea", "DropAction", "ItemFlag", "InputMethodHint",
                          "KeyboardModifier", "MatchFlag", "MouseButton", "Orientation", "TextInteractionFlag",
                          "ToolBarArea", "WindowState", "WindowType"})
        meta("Qt", e, &Qt::staticMetaObject);
    meta("QTextEdit", "AutoFormattingFlag", &QTextEdit::staticMetaObject);
    meta("QWizard", "WizardOption", &QWizard::staticMetaObject);
}

void tst_QtBindings::scopeEnums()
{
    QFETCH(QString, scope);
    QFETCH(QString, name);
    QFETCH(const QMetaObject *, meta);
    const Class *cls = inspector()->type(scope);
    QVERIFY(cls);
    const Enum *e = cls->enumerator(name);
    QVERIFY(e);
    QCOMPARE(e->name(), name);
    QCOMPARE(e->enumClass(), cls);
    // The lookup by class and the lookup by full name, such as "Qt::ItemFlag", must lead to the
    // same object.
    QCOMPARE(inspector()->enumerator(scope + QStringLiteral("::") + name), e);
    if (meta) {
        // Qt's lookup by name knows a flag enumerator by its flags type, so the loop compares
        // enumName instead. It runs to the end, and as inherited enumerators come first, the
        // class's own one wins if a name occurs twice.
        QMetaEnum qt;
        for (int i = 0; i < meta->enumeratorCount(); ++i) {
            if (name == QLatin1String(meta->enumerator(i).enumName()))
                qt = meta->enumerator(i);
        }
        // Without a match qt is still the default, invalid enumerator, and the comparisons below
        // would prove nothing.
        QVERIFY(qt.isValid());
        QCOMPARE(e->count(), qt.keyCount());
        for (int i = 0; i < qt.keyCount(); ++i) {
            // Keys are compared by index, so their order has to agree with Qt's as well as their
            // names.
            QCOMPARE(e->key(i), QString::fromLatin1(qt.key(i)));
            QCOMPARE(e->value(i), qt.value(i));
        }
    } else {
        QFETCH(int, keys);
        QFETCH(QString, key);
        QFETCH(int, value);
        QCOMPARE(e->count(), keys);
        bool ok = false;
        // The returned value alone cannot signal a missing key, since -1 is a real one: it is
        // QDir's NoFilter. That is why ok is checked too.
        QCOMPARE(e->value(key, &ok), value);
        QVERIFY(ok);
    }
}

void tst_QtBindings::masks()
{
    const Class *qt = type("Qt");
    QVERIFY(qt->enumerator(QStringLiteral("KeyboardModifier"))->isMask());
    QVERIFY(qt->enumerator(QStringLiteral("MouseButton"))->isMask());
    // Qt has a flags type for WindowType too, namely WindowFlags, so being a mask here does not
    // simply follow from having one.
    QVERIFY(!qt->enumerator(QStringLiteral("WindowType"))->isMask());
    // Qt names the flag enumerator "Alignment"; the script enum goes by the
    // C++ name, keys in Qt's order.
    const Enum *alignment = qt->enumerator(QStringLiteral("AlignmentFlag"));
    QVERIFY(alignment);
    QCOMPARE(alignment->key(0), QStringLiteral("AlignLeft"));
    // AlignLeft and AlignLeading have the same value, so this also shows that a second key for one
    // value is kept.
    QCOMPARE(alignment->key(1), QStringLiteral("AlignLeading"));
    // The flags type's name finds nothing; a script has to use the name of the enumeration.
    QVERIFY(!qt->enumerator(QStringLiteral("Alignment")));
}

void tst_QtBindings::propertyDelegates_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("writable");
    QTest::newRow("QWidget enabled") << "QWidget" << "enabled" << true;
    QTest::newRow("QWidget geometry") << "QWidget" << "geometry" << true;
    QTest::newRow("QWidget read only") << "QWidget" << "isActiveWindow" << false;
    QTest::newRow("QLineEdit text") << "QLineEdit" << "text" << true;
    // windowTitle is declared by QWidget, and checked in the next row by QAbstractButton. The
    // lookup starts at the class named and must climb to them.
    QTest::newRow("QLineEdit inherited") << "QLineEdit" << "windowTitle" << true;
    QTest::newRow("QToolButton inherited") << "QToolButton" << "checked" << true;
    QTest::newRow("QLineEdit read only") << "QLineEdit" << "acceptableInput" << false;
    // A getter and setter pair that is no Qt property.
    QTest::newRow("QAbstractScrollArea viewport") << "QAbstractScrollArea" << "viewport" << true;
}

void tst_QtBindings::propertyDelegates()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(bool, writable);
    const Property *p = inspector()->type(className)->property(property);
    QVERIFY(p);
    QVERIFY(p->isReadable());
    QCOMPARE(p->isWritable(), writable);
    QVERIFY(p->declaration()->readMethod());
    // A writer must exist exactly when the property says it is writable; one without the other
    // would offer a write that cannot happen, or hide one that can.
    QCOMPARE(bool(p->declaration()->writeMethod()), writable);
    QVERIFY(p->type().type());

    // Read and written through the getter and setter of a real widget.
    QLineEdit edit;
    edit.setText(QStringLiteral("before"));
    // edit lives on the stack, so the wrapper stays without auto-delete. It is declared after edit
    // and therefore goes first.
    SharedPtr<Object> object = type("QLineEdit")->wrap(static_cast<QObject *>(&edit), ObjectAttribute::Pointer());
    const Property *textProperty = type("QLineEdit")->property(QStringLiteral("text"));
    QCOMPARE(describe(textProperty->get(object)), QStringLiteral("before"));
    // The written value is a bound QString object, and reading edit directly afterwards shows that
    // it reached the widget and not just the wrapper.
    QVERIFY(textProperty->set(object, owned("QString", QStringLiteral("after"))));
    QCOMPARE(edit.text(), QStringLiteral("after"));
}

// End to end: the class found by name makes a size whose width round-trips.
void tst_QtBindings::sizeRoundTrip()
{
    const Class *size = inspector()->type(QStringLiteral("QSize"));
    QVERIFY(size);
    // Given objects instead of an index, construct picks the constructor that fits the arguments;
    // two integers lead to width and height.
    SharedPtr<Object> made = size->construct(ObjectList{integer(3), integer(4)});
    QVERIFY(made);
    QCOMPARE(made->type(), size);
    QCOMPARE(describe(call(made, "width")), QStringLiteral("3"));
    QCOMPARE(describe(call(made, "setWidth", ObjectList{integer(11)})), QStringLiteral("<void>"));
    QCOMPARE(describe(call(made, "width")), QStringLiteral("11"));
    // The height must still be 4, which shows that setWidth changed this size in place and touched
    // nothing else.
    QCOMPARE(describe(call(made, "height")), QStringLiteral("4"));

    // The empty list selects the constructor without arguments.
    SharedPtr<Object> color = type("QColor")->construct(ObjectList());
    QVERIFY(color);
    QVERIFY(call(color, "setNamedColor", ObjectList{owned("QString", QStringLiteral("#102030"))}));
    // The first pair of digits in "#102030" is red, and hexadecimal 10 is 16.
    QCOMPARE(describe(call(color, "red")), QStringLiteral("16"));
    QCOMPARE(describe(call(color, "name")), QStringLiteral("#102030"));
}

// The getters (no argument) and setters (one) that typed properties are
// declared over.
void tst_QtBindings::accessors_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("getters");
    QTest::addColumn<QString>("setters");
    // Names are separated by spaces. The class name doubles as the row name, so each class gets a
    // single row.
    const auto row = [](const char *c, const char *getters, const char *setters) {
        QTest::newRow(c) << c << getters << setters;
    };
    row("QSize", "width height", "setWidth setHeight");
    row("QPoint", "x y", "setX setY");
    row("QRect", "x y width height", "setX setY setWidth setHeight");
    row("QSizeF", "width height", "setWidth setHeight");
    row("QPointF", "x y", "setX setY");
    row("QRectF", "x y width height", "setX setY setWidth setHeight");
    row("QFont", "family pointSize pixelSize weight bold italic underline strikeOut fixedPitch",
        "setFamily setPointSize setPixelSize setWeight setBold setItalic setUnderline setStrikeOut setFixedPitch");
    row("QUrl", "password host port path query fragment userName scheme",
        "setPassword setHost setPort setPath setQuery setFragment setUserName setScheme");
    row("QColor", "name red green blue", "setNamedColor setRed setGreen setBlue");
    row("QPen", "width color capStyle joinStyle", "setWidth setColor setCapStyle setJoinStyle");
    row("QBrush", "style color", "setStyle setColor");
    // No setters are listed, so just the getters are looked up for this class.
    row("QHeaderView", "orientation", "");
    row("QImage", "depth hasAlphaChannel height width", "");
    row("QPixmap", "depth hasAlphaChannel height width", "");
    row("QToolButton", "autoRaise defaultAction menu", "");
    row("QLineEdit", "textMargins", "");
    row("QQuaternion", "scalar x y z", "setScalar setX setY setZ");
    row("QVector2D", "x y", "setX setY");
    row("QVector3D", "x y z", "setX setY setZ");
    row("QVector4D", "w x y z", "setW setX setY setZ");
    row("QWidget", "contentsMargins", "");
    row("QRegularExpression", "pattern isValid errorString", "setPattern");
    row("QPalette",
        "alternateBase base brightText button buttonText dark highlight highlightedText light link linkVisited mid "
        "midlight shadow text toolTipBase toolTipText window windowText",
        "");
    row("QAbstractScrollArea", "viewportMargins", "");
}

void tst_QtBindings::accessors()
{
    QFETCH(QString, className);
    QFETCH(QString, getters);
    QFETCH(QString, setters);
    const Class *cls = inspector()->type(className);
    QVERIFY(cls);
    const auto check = [&](const QString &names, int arguments) {
        // An empty list has to yield no names at all. Without SkipEmptyParts it would split into
        // one empty name, and the lookup of that would fail.
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const MethodList found = cls->methods(name);
            QVERIFY2(!found.empty(), qPrintable(name));
            // The first overload is what counts. In C++, QColor::name has an optional format and
            // QUrl::setHost an optional parsing mode, so the forms with 0 and 1 arguments must
            // come first in the list.
            QCOMPARE(found.front()->signature().size(), arguments);
        }
    };
    check(getters, 0);
    check(setters, 1);
}

// The list template makes further list classes under any name.
void tst_QtBindings::listTemplate()
{
    const Class *colors = new WexelClass_QList<QColor>("QList<QColor>");
    // Creating the class object is enough to register it: the lookup by name returns this very
    // pointer.
    QCOMPARE(type("QList<QColor>"), colors);
    SharedPtr<Object> list = colors->construct(ObjectList());
    QVERIFY(list);
    QVERIFY(call(list, "append", ObjectList{owned("QColor", QColor(Qt::red))}));
    QVERIFY(call(list, "append", ObjectList{owned("QColor", QColor(Qt::blue))}));
    QCOMPARE(describe(call(list, "size")), QStringLiteral("2"));
    QCOMPARE(describe(call(list, "at", ObjectList{integer(1)})), QStringLiteral("#0000ff"));
    // The argument is a new blue object, so finding it at 1 shows that elements are compared by
    // value.
    QCOMPARE(describe(call(list, "indexOf", ObjectList{owned("QColor", QColor(Qt::blue))})), QStringLiteral("1"));
    // A position outside the list is refused with its reason.
    QVERIFY(!call(list, "removeAt", ObjectList{integer(7)}));
    // The message counts arguments from 1 and gives the value passed and the current size, so a
    // script writer can see which bound was broken.
    QCOMPARE(inspector()->lastError(), QStringLiteral("Argument 1 of QList::removeAt is 7; the list has 2 elements"));
    // With two elements the valid positions are 0 and 1, so 2 is the first one refused.
    QVERIFY(!call(list, "at", ObjectList{integer(2)}));
    QCOMPARE(inspector()->lastError(), QStringLiteral("Argument 1 of QList::at is 2; the list has 2 elements"));
    QVERIFY(!call(list, "at", ObjectList{integer(-1)}));
    // insert allows one position more than at: with two elements, 2 appends and 3 is refused.
    QVERIFY(!call(list, "insert", ObjectList{integer(3), owned("QColor", QColor(Qt::green))}));
    QVERIFY(call(list, "insert", ObjectList{integer(2), owned("QColor", QColor(Qt::green))}));
    // Position 2 is valid now, since the insert before made the list three long. Removing green
    // again brings back red and blue.
    QVERIFY(call(list, "removeAt", ObjectList{integer(2)}));
    // A count of 2 also shows that none of the refused calls changed the list.
    QCOMPARE(describe(call(list, "size")), QStringLiteral("2"));
    // A copy compares by value.
    SharedPtr<Object> copy = colors->construct(ObjectList{list});
    QVERIFY(copy);
    QVERIFY(colors->compare(list, copy));

    const Class *strings = type("QStringList");
    SharedPtr<Object> names = strings->construct(ObjectList());
    // A text primitive is accepted where the list holds QString, so no bound string object is
    // needed.
    QVERIFY(call(names, "append", ObjectList{text("one")}));
    QCOMPARE(describe(call(names, "at", ObjectList{integer(0)})), QStringLiteral("one"));
    QVERIFY(!call(names, "at", ObjectList{integer(5)}));
    // The list class with another name reports through the same QList messages, and a size of one
    // gets the singular "element".
    QCOMPARE(inspector()->lastError(), QStringLiteral("Argument 1 of QList::at is 5; the list has 1 element"));
}

void tst_QtBindings::globalFunctions()
{
    const Class *global = inspector()->globalClass();
    // One member per C++ overload: of an int rgb value and of a 64-bit
    // colour; the argument's class chooses.
    const MethodList red = global->methods(QStringLiteral("qRed"));
    QCOMPARE(int(red.size()), 2);
    bool ok = false;
    // Global functions have no object, so self is empty. qRgb sets alpha to 255, which makes the
    // int negative; its bits still have to arrive unchanged for red to be 0x12, that is 18.
    SharedPtr<Object> r = red.invoke(SharedPtr<Object>(), ObjectList{integer(int(qRgb(0x12, 0x34, 0x56)))}, &ok);
    QVERIFY(ok);
    QCOMPARE(describe(r), QStringLiteral("18"));
}

// An item the script made and handed to an owner is the owner's: letting
// the item go deletes nothing, and when the owner goes the item's object is
// null and its calls are refused.
void tst_QtBindings::itemsGoNullWithTheirOwner_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("handOver");
    // Names a member that counts the items held. It is empty for the scene, and the count check is
    // then left out.
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("use");
    QTest::newRow("tree") << "QTreeWidget" << "QTreeWidgetItem" << "addTopLevelItem" << "topLevelItemCount" << "type";
    QTest::newRow("tree item") << "QTreeWidgetItem" << "QTreeWidgetItem" << "addChild" << "childCount" << "type";
    QTest::newRow("model") << "QStandardItemModel" << "QStandardItem" << "appendRow" << "rowCount" << "type";
    QTest::newRow("list") << "QListWidget" << "QListWidgetItem" << "addItem" << "count" << "type";
    QTest::newRow("scene") << "QGraphicsScene" << "QGraphicsRectItem" << "addItem" << "" << "type";
    QTest::newRow("undo stack") << "QUndoStack" << "QUndoCommand" << "push" << "count" << "text";
}

void tst_QtBindings::itemsGoNullWithTheirOwner()
{
    QFETCH(QString, owner);
    QFETCH(QString, item);
    QFETCH(QString, handOver);
    QFETCH(QString, count);
    QFETCH(QString, use);
    // Both orders of release are tried with new objects: first the script drops the item, then the
    // script drops the owner.
    for (const bool itemFirst : {true, false}) {
        SharedPtr<Object> o = type(qPrintable(owner))->construct(ObjectList());
        SharedPtr<Object> i = type(qPrintable(item))->construct(ObjectList());
        QVERIFY(o && i);
        QVERIFY(call(o, qPrintable(handOver), ObjectList{i}));
        if (itemFirst) {
            // This was the script's last reference to the item. The owner must still hold it, so
            // the count stays 1.
            i = SharedPtr<Object>();
            if (!count.isEmpty())
                QCOMPARE(describe(call(o, qPrintable(count))), QStringLiteral("1"));
            // The owner goes at the end of this pass and takes the item with it, so the item is
            // deleted once.
            continue;
        }
        // A second pointer to the same script object, to show that everyone who holds the item
        // sees it become null.
        SharedPtr<Object> other = i;
        // Dropping the last reference deletes the owner, and with it the C++ item that i and other
        // stand for.
        o = SharedPtr<Object>();
        QVERIFY(i->isNull() && other->isNull());
        // The script object itself still exists and knows its class, so the member is found; what
        // is refused is running it on null.
        QVERIFY(!call(i, qPrintable(use)));
        QVERIFY2(inspector()->lastError().contains(QLatin1String("on null object reference")),
                 qPrintable(inspector()->lastError()));
    }
}

// A stream keeps alive the string or device whose address it keeps.
void tst_QtBindings::keptArgumentsOutliveTheirScriptObject()
{
    SharedPtr<Object> s = owned("QString", QStringLiteral("abc"));
    // QTextStream is built here on the address of the string inside s and does not copy the text.
    SharedPtr<Object> stream = type("QTextStream")->construct(ObjectList{s});
    QVERIFY(stream);
    // Taken while s is still set, since the string cannot be reached through s once it is dropped.
    const QString *kept = static_cast<QString *>(s->data());
    s = SharedPtr<Object>();
    // The read happens after the script let go of the string. If the stream's object did not keep
    // it alive, this would read freed memory.
    QCOMPARE(describe(call(stream, "readAll")), QStringLiteral("abc"));
    QCOMPARE(*static_cast<QTextStream *>(stream->data())->string(), *kept);
}

// A parent link that would make an object its own ancestor is refused.
void tst_QtBindings::cyclesAreRefused_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("member");
    // Tells which side the member is called on: true for parent->addChild(child), false for
    // child->setParent(parent).
    QTest::addColumn<bool>("childFirst");
    QTest::newRow("QObject::setParent") << "QObject" << "setParent" << false;
    QTest::newRow("QWidget::setParent") << "QWidget" << "setParent" << false;
    QTest::newRow("QGraphicsItem::setParentItem") << "QGraphicsRectItem" << "setParentItem" << false;
    QTest::newRow("QStandardItem::appendRow") << "QStandardItem" << "appendRow" << true;
    QTest::newRow("QTreeWidgetItem::addChild") << "QTreeWidgetItem" << "addChild" << true;
    QTest::newRow("QBoxLayout::addLayout") << "QVBoxLayout" << "addLayout" << true;
}

void tst_QtBindings::cyclesAreRefused()
{
    QFETCH(QString, cls);
    QFETCH(QString, member);
    QFETCH(bool, childFirst);
    SharedPtr<Object> a = type(qPrintable(cls))->construct(ObjectList());
    SharedPtr<Object> b = type(qPrintable(cls))->construct(ObjectList());
    QVERIFY(a && b);
    // Itself, then one below it.
    QVERIFY(!call(a, qPrintable(member), ObjectList{a}));
    // An object as its own parent is the shortest cycle and must be refused with the same reason
    // as the longer one below.
    QVERIFY2(inspector()->lastError().contains(QLatin1String("the object itself")),
             qPrintable(inspector()->lastError()));
    // Puts b below a in either style: a->addChild(b) when childFirst is set, b->setParent(a) when
    // it is not.
    QVERIFY(call(childFirst ? a : b, qPrintable(member), ObjectList{childFirst ? b : a}));
    // The reverse link would put a below its own child b and close the loop. The sides are swapped
    // from the line before.
    QVERIFY(!call(childFirst ? b : a, qPrintable(member), ObjectList{childFirst ? a : b}));
    QVERIFY2(inspector()->lastError().contains(QLatin1String("the object itself")),
             qPrintable(inspector()->lastError()));
}

// The class table holds every base the generator parsed: the first as the
// super class, every other class the class derives from off its first
// bases as a base with its cast.
void tst_QtBindings::basesAreTheParsedOnes()
{
    QFile report(QStringLiteral(TAVLO_BASES_REPORT));
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(report.fileName()));
    // Maps a class to its direct bases in the order they were parsed. A hash has no useful order,
    // so order keeps that of the report.
    QHash<QString, QStringList> parsed;
    QStringList order;
    // Starts at -1 so that a report without its heading line fails the final comparison, as the
    // number counted cannot be negative.
    int withSecond = -1;
    while (!report.atEnd()) {
        const QString line = QString::fromUtf8(report.readLine()).trimmed();
        // The heading also begins with '#', so it has to be read before such lines are skipped. "#
        // 12 classes derive" gives 12.
        const QRegularExpressionMatch count =
            QRegularExpression(QStringLiteral("^# (\\d+) classes derive")).match(line);
        if (count.hasMatch())
            withSecond = count.captured(1).toInt();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are separated by tabs: the class, then its bases. "A\tB\tC" maps A to B and C,
        // and a line with just a name gives an empty list.
        QStringList fields = line.split(QLatin1Char('\t'));
        const QString cls = fields.takeFirst();
        parsed.insert(cls, fields);
        order.append(cls);
    }
    // A std::function, because the lambda has to call itself by name. It lists each base followed
    // by that base's own ancestors, and the contains test keeps a base reached by two paths from
    // being listed twice.
    const std::function<void(const QString &, QStringList *)> ancestors = [&](const QString &cls, QStringList *out) {
        for (const QString &b : parsed.value(cls)) {
            if (!out->contains(b)) {
                out->append(b);
                ancestors(b, out);
            }
        }
    };
    int seen = 0;
    int checked = 0;
    for (const QString &cls : order) {
        const auto *binding = dynamic_cast<const BindingClass *>(type(cls.toLatin1().constData()));
        // Classes in the report without a table class are passed over. The two counts checked
        // after the loop keep this from hiding a large gap.
        if (!binding)
            continue;
        ++checked;
        const Binding::Tables &t = binding->tables();
        const QStringList bases = parsed.value(cls);
        // The super class is compared when its name is one the report knows or a QList; for other
        // first bases the table is not held to the name.
        if (!bases.isEmpty() && (parsed.contains(bases.first()) || bases.first().startsWith(QLatin1String("QList<"))))
            QCOMPARE(QString::fromLatin1(t.superName), bases.first());
        QStringList chain;
        // Follows the first base of each class up to the top, stopping at a name without bases or
        // one already seen. These are reached through the super class and need no cast of their
        // own.
        for (QString c = bases.value(0); !c.isEmpty() && !chain.contains(c); c = parsed.value(c).value(0))
            chain.append(c);
        QStringList all;
        ancestors(cls, &all);
        QStringList expected;
        // What is left are the ancestors off that chain. QWidget derives from QObject and
        // QPaintDevice: the chain holds QObject, so QPaintDevice is expected as a base.
        for (const QString &a : all) {
            if (!chain.contains(a) && parsed.contains(a))
                expected.append(a);
        }
        QStringList table;
        for (int i = 0; i < t.numBases; ++i)
            table.append(QString::fromLatin1(t.bases[i].name));
        // Both are lists, so the table must hold the bases in the order of the walk above, with
        // none missing and none added.
        QCOMPARE(table, expected);
        // Adds 1 for a class that has such bases and 0 for one that has none.
        seen += !expected.isEmpty();
    }
    // Without a lower bound the test would pass on an empty report or with hardly any classes
    // registered, since the loop skips what it cannot find.
    QVERIFY2(checked > 500, "the generated classes are registered");
    // A class with extra bases that was passed over above would leave this total short of the
    // number in the heading.
    QCOMPARE(seen, withSecond);
    // The cast adjusts the address: a widget's paint device is not at the widget's.
    QWidget widget;
    const auto *widgetClass = static_cast<const BindingClass *>(type("QWidget"));
    // The cast expects the QObject address, as wrapped widgets hold it. Comparing as void pointers
    // keeps the compiler from adjusting either side, so the raw addresses have to agree.
    QCOMPARE(widgetClass->tables().bases[0].cast(static_cast<QObject *>(&widget)),
             static_cast<void *>(static_cast<QPaintDevice *>(&widget)));
}

// With Qt Widgets in use, this main function creates the QApplication that the widgets above need.
// The moc file is included because the test class is defined in a source file and not in a header.
QTEST_MAIN(tst_QtBindings)
#include "tst_qtbindings.moc"
