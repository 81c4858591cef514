#include "class.h"
#include "fakeguiobject.h"
#include "guiobjectdelegates.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// Script objects whose data is a GUI object, as the GUI-object classes make.
class HolderClass : public Class
{
public:
    HolderClass() : Class("DelegateTestGUIObject", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
};

const Class *holderClass()
{
    static const HolderClass *cls = new HolderClass;
    return cls;
}

SharedPtr<Object> hold(GUIObject *object)
{
    return holderClass()->wrap(object, ObjectAttribute::Pointer());
}

GUIObjectGeometryDelegate &geometryDelegate()
{
    static auto *delegate = new GUIObjectGeometryDelegate(holderClass()->className());
    return *delegate;
}

GUIObjectComparisonDelegate &comparisonDelegate()
{
    static auto *delegate = new GUIObjectComparisonDelegate(holderClass()->className());
    return *delegate;
}

QList<int> parts(const Rect<> &r)
{
    return {r.x, r.y, r.width, r.height, r.extra};
}
}

class tst_GUIObjectDelegates : public QObject
{
    Q_OBJECT

private slots:
    void globalBounds();
    void comparison();
};

void tst_GUIObjectDelegates::globalBounds()
{
    const GUIObjectPtr bare(new FakeGUIObject<>);
    auto *placed = new FakeGUIObject<FakeGeometry>;
    placed->rx = 10;
    placed->ry = 20;
    const GUIObjectPtr keep(placed);

    QCOMPARE(parts(geometryDelegate().globalBounds(hold(bare.object()))), QList<int>({-1, -1, -1, -1, -1}));
    QCOMPARE(parts(geometryDelegate().globalBounds(SharedPtr<Object>())), QList<int>({-1, -1, -1, -1, -1}));
    QCOMPARE(parts(geometryDelegate().globalBounds(holderClass()->createNull())), QList<int>({-1, -1, -1, -1, -1}));
    // No mapping: the object's own rectangle.
    QCOMPARE(parts(geometryDelegate().globalBounds(hold(placed))), QList<int>({10, 20, 5, 3, -1}));

    const SharedPtr<Object> object = hold(placed);
    QVERIFY(!geometryDelegate().childAt(object, 1, 1));
    QCOMPARE(geometryDelegate().focusProxy(object), object);
}

void tst_GUIObjectDelegates::comparison()
{
    const GUIObjectPtr a(new FakeGUIObject<FakeIdentity>("Item"));
    const GUIObjectPtr b(new FakeGUIObject<FakeIdentity>("Cell"));
    QVERIFY(comparisonDelegate().compare(hold(a.object()), hold(a.object())));
    QVERIFY(!comparisonDelegate().compare(hold(a.object()), hold(b.object())));
    QVERIFY(!comparisonDelegate().compare(SharedPtr<Object>(), SharedPtr<Object>()));
    QVERIFY(!comparisonDelegate().compare(holderClass()->createNull(), holderClass()->createNull()));
}

QTEST_GUILESS_MAIN(tst_GUIObjectDelegates)
#include "tst_guiobjectdelegates.moc"
