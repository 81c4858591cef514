#pragma once

// Calling the global functions' callbacks directly, as the object model
// calls them: raw arguments (an UTF-8 name or a native pointer first, then
// ints or a second text), argument lists, the outcome as text, and a named
// scene of widgets found by their names.
//
//     Scene scene;
//     auto *target = scene.add<QWidget>("target", QRect(10, 10, 80, 40));
//     RawArgs args(QStringLiteral("top.target"), {3, 4, 0, 1});
//     outcome(mouseClickByName(args.data(), nullptr)) == "<done>"

#include "hooktestseam.h"
#include "inspector.h"
#include "primitive.h"
#include "widgetinputfixture.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <vector>

inline QString outcome(Wexel::SharedPtr<Wexel::Object> result)
{
    return result == Wexel::Inspector::self()->voidObject() ? QStringLiteral("<done>")
                                                            : Wexel::Inspector::self()->lastError();
}

inline const Wexel::Class *widgetClass()
{
    return Wexel::Inspector::self()->type(QStringLiteral("QWidget"));
}

// A text argument after the first.
struct Text
{
    explicit Text(const QString &text) : value(text) {}
    QString value;
};

struct RawArgs
{
    QByteArray name;
    QByteArray text;
    QList<int> ints;
    std::vector<void *> pointers;

    RawArgs(const QString &objectName, const QList<int> &values) : name(objectName.toUtf8()), ints(values)
    {
        pointers.push_back(name.data());
        addInts();
    }
    RawArgs(void *object, const QList<int> &values) : ints(values)
    {
        pointers.push_back(object);
        addInts();
    }
    RawArgs(const QString &objectName, const Text &second) : name(objectName.toUtf8()), text(second.value.toUtf8())
    {
        pointers.push_back(name.data());
        pointers.push_back(text.data());
    }
    RawArgs(void *object, const Text &second) : text(second.value.toUtf8())
    {
        pointers.push_back(object);
        pointers.push_back(text.data());
    }
    void **data() { return pointers.data(); }

private:
    void addInts()
    {
        for (int &value : ints)
            pointers.push_back(&value);
    }
};

inline Wexel::ObjectList listOf(Wexel::SharedPtr<Wexel::Object> object, const QList<int> &values)
{
    Wexel::ObjectList args{object};
    for (int value : values)
        args.push_back(Wexel::wrap(value));
    return args;
}

// A top-level "top" holding the named widgets, found by their names.
struct Scene
{
    QtHookFixture fixture;
    TestSupport::HookTestSeam seam;
    QWidget top;

    Scene()
    {
        seam.setNamingScheme(1);
        top.setObjectName(QStringLiteral("top"));
    }
    template<typename W>
    W *add(const char *name, const QRect &geometry = QRect(0, 0, 60, 30))
    {
        auto *widget = new W(&top);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(geometry);
        return widget;
    }
    bool shown() { return WidgetInput::show(top, QSize(300, 200)); }
};
