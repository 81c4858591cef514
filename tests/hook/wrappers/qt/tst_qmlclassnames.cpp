#include "metaobjectstandin.h"
#include "property.h"
#include "propertyvalue.h"
#include "qt4class.h"
#include "qguiprivateheaders.h"
#include "qmlclassnames.h"
#include "qteventtimestamp.h"
#include "xcbchild.h"

#include <QtCore/private/qmetaobjectbuilder_p.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
const char ChildVariable[] = "TAVLO_QMLCLASSNAMES_ON_XCB";

bool onXcb()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// A chain of generated-looking classes over QObject, leaf first.
const QMetaObject *chain(const QList<QByteArray> &names)
{
    const QMetaObject *super = &QObject::staticMetaObject;
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        QMetaObjectBuilder builder;
        builder.setClassName(*it);
        builder.setSuperClass(super);
        super = builder.toMetaObject();
    }
    return super;
}
}

// Names of the classes the QML engine makes, its objects, and the time
// stamps of injected events.
class tst_QmlClassNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::addColumn<bool>("custom");
        QTest::newRow("QQuickRectangle") << QByteArray("QQuickRectangle") << QByteArray("Rectangle") << false;
        QTest::newRow("QDeclarativeItem") << QByteArray("QDeclarativeItem") << QByteArray("Item") << false;
        QTest::newRow("QQuickItem_QML_12") << QByteArray("QQuickItem_QML_12") << QByteArray("Item") << true;
        QTest::newRow("Button_QMLTYPE_3") << QByteArray("Button_QMLTYPE_3") << QByteArray("Button") << true;
        QTest::newRow("both markers") << QByteArray("MyView_QMLTYPE_5_QML_7") << QByteArray("MyView") << true;
        QTest::newRow("QWidget") << QByteArray("QWidget") << QByteArray("QWidget") << false;
        QTest::newRow("marker first") << QByteArray("_QML_5") << QByteArray("_QML_5") << true;
        QTest::newRow("prefix alone") << QByteArray("QQuick") << QByteArray() << false;
        QTest::newRow("prefix keeps the type marker") << QByteArray("QQuickA_QMLTYPE_1") << QByteArray("A_QMLTYPE_1")
                                                      << true;
    }

    void names()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, cleaned);
        QFETCH(bool, custom);
        QCOMPARE(cleanQmlClassName(name), cleaned);
        QCOMPARE(isCustomQmlTypeName(name), custom);
    }

    void chains()
    {
        const QMetaObject *generated = chain({"Button_QMLTYPE_3", "QQuickItem"});
        QCOMPARE(firstNonQmlClassName(generated), QByteArray("QQuickItem"));
        QCOMPARE(cleanQmlClassName(generated), QByteArray("Button"));
        QCOMPARE(firstNonQmlClassName(chain({"A_QML_1"})->superClass()), QByteArray("QObject"));
        QCOMPARE(firstNonQmlClassName(nullptr), QByteArray());

        MetaObjectStandIn object(generated);
        QVERIFY(qmlMatchesTypeProperty(&object, PropertyValue(QStringLiteral("Item"), PropertyValue::Exact,
                                                              PropertyValue::TextValue)));
        QVERIFY(qmlMatchesTypeProperty(&object, PropertyValue(QStringLiteral("Button"), PropertyValue::Exact,
                                                              PropertyValue::TextValue)));
        QVERIFY(!qmlMatchesTypeProperty(&object, PropertyValue(QStringLiteral("Rectangle"), PropertyValue::Exact,
                                                               PropertyValue::TextValue)));
    }

    // Only objects the engine made are QML objects.
    void qmlObjects()
    {
        // No QML module's import folder is installed: the engine gets a
        // type of its own.
        qmlRegisterType<QObject>("Probe", 1, 0, "Probe");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Probe 1.0\nProbe { property int x: 1 }", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        QVERIFY(isCustomQmlTypeName(made->metaObject()->className()));
        QVERIFY(isQmlObject(made.get()));
        // The engine's class reads its declared property like any other.
        QtClass::wrapClass(&QObject::staticMetaObject);
        const Class *cls = QtClass::wrapClass(made->metaObject());
        QCOMPARE(cls->super()->className(), QStringLiteral("QObject"));
        const SharedPtr<Object> wrapper = cls->wrap(made.get(), ObjectAttribute::Pointer());
        QCOMPARE(cls->property(QStringLiteral("x"))->get(wrapper)->toInteger(), 1);
        QObject plain;
        QVERIFY(!isQmlObject(&plain));

        // While it deletes its children the field holds the child instead.
        QObject *parent = made.release();
        auto *child = new QObject(parent);
        bool duringDeletion = true;
        connect(child, &QObject::destroyed, this, [&] { duringDeletion = isQmlObject(parent); });
        delete parent;
        QVERIFY(!duringDeletion);
    }

    // Off xcb the stamp is Qt's GUI event clock, and the X server is not asked.
    void guiClockOffXcb()
    {
        if (onXcb())
            QSKIP("Runs on the offscreen platform");
        QWindow window;
        QCOMPARE(qtXcbTimestamp(&window), quint64(0));
        const quint64 before = QGuiPrivateHeaders::eventTimeElapsed();
        const quint64 stamp = qtEventTimestamp(&window);
        QVERIFY(before <= stamp);
        QVERIFY(stamp <= QGuiPrivateHeaders::eventTimeElapsed());
    }

    void onXvfb()
    {
        if (onXcb())
            QSKIP("The child's own run");
        const XcbChildRun run = runOnXvfb(ChildVariable, {QStringLiteral("xServerTime")}, 3);
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    // On xcb the stamp is the X server's time.
    void xServerTime()
    {
        if (!onXcb())
            QSKIP("Runs on the private X server");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QWindow window;
        const quint64 server = qtXcbTimestamp(&window);
        QVERIFY(server != 0);
        const quint64 stamp = qtEventTimestamp(&window);
        QVERIFY(stamp >= server);
        QVERIFY(qtXcbTimestamp(&window) >= stamp);
    }
};

QTEST_MAIN(tst_QmlClassNames)
#include "tst_qmlclassnames.moc"
