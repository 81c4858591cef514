#include "method.h"
#include "property.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"

#include <QtCore/QThread>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// Counts what listens to its destruction.
class Watched : public QObject
{
    Q_OBJECT
public:
    int destroyedReceivers() const { return receivers(SIGNAL(destroyed(QObject *))); }
};

class Subject : public Watched
{
    Q_OBJECT
};

// Wraps itself while its base part is being made.
class Early : public QObject
{
    Q_OBJECT
public:
    Early() { early = wrapAndRegisterQObject(this); }
    SharedPtr<Object> early;
};

class Complete : public Early
{
    Q_OBJECT
};

class NotYetKnown : public QObject
{
    Q_OBJECT
};

namespace {
const Class *classNamed(const char *name)
{
    return Inspector::self()->type(QString::fromLatin1(name));
}
}

class tst_QObjectWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] { QtClass::wrapClass(&QObject::staticMetaObject); });
    }

    // One wrapper while the object lives, one destruction notice however
    // many wrappers; afterwards the wrapper is a null object the object
    // model refuses.
    void identityAndDestruction()
    {
        QtHookFixture fixture;
        auto *object = new Watched;
        const SharedPtr<Object> first = wrapAndRegisterQObject(object);
        QCOMPARE(first->className(), QStringLiteral("Watched"));
        QCOMPARE(wrapAndRegisterQObject(object).data(), first.data());
        registerQObject(object, wrapQObject(object));
        QCOMPARE(object->destroyedReceivers(), 1);
        QCOMPARE(numWrappedQObjects(object), 2);
        QCOMPARE(retrieveQObject(first), object);

        const Method *deleteLater = first->type()->methods(QStringLiteral("deleteLater")).front();
        const Property *name = first->type()->property(QStringLiteral("objectName"));
        delete object;
        QVERIFY(first->isNull());
        QCOMPARE(numWrappedQObjects(object), 0);
        QVERIFY(!deleteLater->invoke(first, ObjectList()));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Cannot invoke member function deleteLater() on null object reference"));
        QVERIFY(!name->get(first));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Cannot access property objectName on null object reference"));
        QVERIFY(!retrieveQObject(first));
        QVERIFY(!retrieveQObject(SharedPtr<Object>()));
    }

    // A wrapper whose class is not the object's own is never handed out
    // again, yet it loses its pointer with the others.
    void foreignClassWrappers()
    {
        QtHookFixture fixture;
        auto *object = new Subject;
        const SharedPtr<Object> asQObject = classNamed("QObject")->wrap(object, ObjectAttribute::Pointer());
        registerQObject(object, asQObject);
        QVERIFY(!existingWrappedQObject(object));
        const SharedPtr<Object> own = wrapAndRegisterQObject(object);
        QCOMPARE(own->className(), QStringLiteral("Subject"));
        QVERIFY(own.data() != asQObject.data());
        QCOMPARE(existingWrappedQObject(object).data(), own.data());
        delete object;
        QVERIFY(asQObject->isNull());
        QVERIFY(own->isNull());
    }

    // Made while the object's base part was built, the first wrapper has
    // the base's class; the finished object gets its own.
    void wrappedDuringConstruction()
    {
        QtHookFixture fixture;
        auto *object = new Complete;
        QCOMPARE(object->early->className(), QStringLiteral("Early"));
        const SharedPtr<Object> complete = wrapAndRegisterQObject(object);
        QCOMPARE(complete->className(), QStringLiteral("Complete"));
        const SharedPtr<Object> early = object->early;
        object->early = SharedPtr<Object>();
        QCOMPARE(numWrappedQObjects(object), 2);
        delete object;
        QVERIFY(early->isNull());
        QVERIFY(complete->isNull());
    }

    void neverFiled_data()
    {
        QTest::addColumn<bool>("owning");
        QTest::newRow("owning wrapper") << true;
        QTest::newRow("null wrapper") << false;
    }

    // Wrappers that own their data, and null ones, are never filed.
    void neverFiled()
    {
        QFETCH(bool, owning);
        QtHookFixture fixture;
        QObject object;
        SharedPtr<Object> wrapper = owning ? wrapQObject(&object) : classNamed("QObject")->createNull();
        if (owning)
            wrapper->setAutoDelete(true);
        registerQObject(&object, wrapper);
        QCOMPARE(numWrappedQObjects(&object), 0);
        if (owning)
            wrapper->setAutoDelete(false);
    }

    // A notice for an object never wrapped leaves the others' wrappers.
    void unwrappedDestruction()
    {
        QtHookFixture fixture;
        QObject kept;
        const SharedPtr<Object> wrapper = wrapAndRegisterQObject(&kept);
        {
            QObject other;
            qtwrapper_removeWrappedQObject(&other);
        }
        QCOMPARE(numWrappedQObjects(&kept), 1);
        QCOMPARE(wrapper->data(), static_cast<void *>(&kept));
    }

    // An object of another thread is gone when its notice arrives: its
    // wrappers are let go by its address alone.
    void objectOfAnotherThread()
    {
        QtHookFixture fixture;
        QThread worker;
        worker.start();
        QObject *object = nullptr;
        auto *context = new QObject;
        context->moveToThread(&worker);
        QMetaObject::invokeMethod(context, [&] { object = new QObject; }, Qt::BlockingQueuedConnection);
        const SharedPtr<Object> wrapper = wrapAndRegisterQObject(object);
        QMetaObject::invokeMethod(context, [object] { delete object; }, Qt::BlockingQueuedConnection);
        QTRY_VERIFY(wrapper->isNull());
        QCOMPARE(numWrappedQObjects(object), 0);
        context->deleteLater();
        worker.quit();
        worker.wait();
    }

    // The class is kept only once it exists: a call made before it is
    // registered does not fail every later one.
    void unwrapKeepsClassOnceFound()
    {
        QtHookFixture fixture;
        NotYetKnown late;
        QObject plain;
        const SharedPtr<Object> plainWrapper = wrapAndRegisterQObject(&plain);
        QVERIFY(!classOfQObjectType<NotYetKnown>());
        QVERIFY(!unwrapQObject<NotYetKnown>(plainWrapper));
        const SharedPtr<Object> lateWrapper = wrapAndRegisterQObject(&late);
        QCOMPARE(classOfQObjectType<NotYetKnown>(), lateWrapper->type());
        QCOMPARE(unwrapQObject<NotYetKnown>(lateWrapper), &late);
        QVERIFY(!unwrapQObject<NotYetKnown>(plainWrapper));
        QVERIFY(!unwrapQObject<NotYetKnown>(SharedPtr<Object>()));
        // A subclass passes as its base.
        QCOMPARE(unwrapQObject<QObject>(lateWrapper), static_cast<QObject *>(&late));
        NotYetKnown *out = nullptr;
        QVERIFY(unwrapQObject(lateWrapper, &out));
        QCOMPARE(out, &late);
        QVERIFY(!unwrapQObject(plainWrapper, &out));
        QVERIFY(!out);
    }
};

QTEST_MAIN(tst_QObjectWrapper)
#include "tst_qobjectwrapper.moc"
