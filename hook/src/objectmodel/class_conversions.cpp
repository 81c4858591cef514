#include "class_p.h"

#include "comparisondelegate.h"
#include "userdata.h"

#include <QStringList>

namespace Wexel {

void Class::addInterface(const Interface *interface)
{
    const QString name = QString::fromStdString(interface->intfName());
    if (interfaceClass(name)) {
        QMessageLogger("src/objectmodel/object", __LINE__,
                       "void Wexel::Class::addInterface(const Wexel::Interface*)")
            .fatal("Cannot add duplicate Interface %s to Class %s", name.toUtf8().constData(), this->name());
    }
    d->interfaces.insert(name, interface);
}

const Class *Class::interfaceClass(const QString &name) const
{
    for (const Class *c = this; c; c = c->super()) {
        if (const Class *found = c->d->interfaces.value(name))
            return found;
    }
    return nullptr;
}

SharedPtr<Object> Class::convertToInterface(SharedPtr<Object> object, const QString &name) const
{
    if (!object || !object->isA(this))
        return SharedPtr<Object>();
    const Class *interface = interfaceClass(name);
    if (!interface)
        return SharedPtr<Object>();
    SharedPtr<Object> view = wrap(object->data(), object->objectAttribute());
    if (object->userData())
        view->setUserData(object->userData()->copy());
    view->setType(interface);
    return view;
}

SharedPtr<Object> Interface::convertToInterface(SharedPtr<Object> object, const QString &name) const
{
    if (!object || !object->isA(this))
        return SharedPtr<Object>();
    return name.toStdString() == intfName() ? object : SharedPtr<Object>();
}

bool Class::canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    if (converter && *converter)
        *converter = nullptr;
    if (!target)
        return false;
    if (CastDelegate *cast = d->cast(this); cast && cast->canCastTo(target))
        return true;
    if (CastDelegate *cast = target->d->cast(target); cast && cast->canCastFrom(this))
        return true;
    if (canCastTo(target, toPointer))
        return true;
    if (canConvertToInternal(target, fromPointer, toPointer))
        return true;
    if (!toPointer) {
        for (int i = 0; i < target->numConstructors(); ++i) {
            const Constructor *c = target->constructor(i);
            if (!c || c->signature().size() != 1)
                continue;
            const Argument &argument = c->signature().first();
            if (argument.type() == this && argument.attribute().isPointer() == fromPointer) {
                if (converter)
                    *converter = const_cast<Constructor *>(c);
                return true;
            }
        }
    }
    for (const Class *c = super(); c; c = c->super()) {
        if (c == target)
            return true;
    }
    return false;
}

SharedPtr<Object> Class::convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!object || !target)
        return SharedPtr<Object>();
    const bool fromPointer = object->objectAttribute().isPointer();
    if (CastDelegate *cast = d->cast(this); cast && cast->canCastTo(target))
        return cast->castTo(object, target);
    if (CastDelegate *cast = target->d->cast(target); cast && cast->canCastFrom(this))
        return cast->castFrom(object, this);
    if (canCastTo(target, toPointer))
        return castTo(object, target, toPointer);
    if (canConvertToInternal(target, fromPointer, toPointer))
        return convertToInternal(object, target, toPointer);
    void *converter = nullptr;
    if (!canConvertTo(target, fromPointer, toPointer, &converter))
        return SharedPtr<Object>();
    if (converter)
        return static_cast<const Constructor *>(converter)->construct(ObjectList{object});
    return object;
}

bool Class::canConvertToTolerant(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    return canConvertTo(target, fromPointer, toPointer, converter)
        || canConvertTo(target, !fromPointer, !toPointer, converter)
        || canConvertTo(target, !fromPointer, toPointer, converter)
        || canConvertTo(target, fromPointer, !toPointer, converter);
}

SharedPtr<Object> Class::convertToTolerant(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!object)
        return SharedPtr<Object>();
    if (SharedPtr<Object> converted = convertTo(object, target, toPointer))
        return converted;
    if (SharedPtr<Object> converted = convertTo(object, target, !toPointer))
        return converted;
    SharedPtr<Object> counterpart =
        object->objectAttribute().isPointer() ? object->dereference() : object->reference();
    if (!counterpart) {
        Inspector::self()->setError(QStringLiteral("Referencing or dereferencing of object failed."));
        return SharedPtr<Object>();
    }
    if (SharedPtr<Object> converted = convertTo(counterpart, target, toPointer))
        return converted;
    return convertTo(counterpart, target, !toPointer);
}

bool Class::sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    if (a->type() != b->type())
        return false;
    if (a->data() == b->data())
        return true;
    if (a->type() == Inspector::self()->type(Inspector::Char)) {
        const char *x = static_cast<const char *>(a->data());
        const char *y = static_cast<const char *>(b->data());
        return x && y && std::strcmp(x, y) == 0;
    }
    ComparisonDelegate *comparison = a->comparisonDelegate();
    return comparison && comparison->sameObjects(a, b);
}

bool Class::compare(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!a || !b || !a->type() || !b->type())
        return false;
    if (a->type()->sameObjects(a, b))
        return true;
    bool converted = false;
    if (a->type() != b->type()) {
        const bool aPointer = a->objectAttribute().isPointer();
        const bool bPointer = b->objectAttribute().isPointer();
        if (b->type()->canConvertToTolerant(a->type(), bPointer, aPointer))
            b = b->type()->convertToTolerant(b, a->type(), aPointer);
        else if (a->type()->canConvertToTolerant(b->type(), aPointer, bPointer))
            a = a->type()->convertToTolerant(a, b->type(), bPointer);
        else
            return false;
        if (!a || !b || a->type() != b->type())
            return false;
        converted = true;
    }
    if (ComparisonDelegate *comparison = a->comparisonDelegate())
        return comparison->compare(a, b);
    if (converted)
        return a->type()->compare(a, b);
    const Class *cls = a->type();
    const int n = cls->numProperties();
    if (n == 0)
        return false;
    if (a->isNull() && b->isNull())
        return true;
    if (a->isNull() || b->isNull())
        return false;
    bool compared = false;
    for (int i = 0; i < n; ++i) {
        const Property *p = cls->property(i);
        if (!p || !p->isReadable() || p->isStatic())
            continue;
        SharedPtr<Object> x = p->get(a);
        SharedPtr<Object> y = p->get(b);
        if (!x || !y || !x->type() || !x->type()->compare(x, y))
            return false;
        compared = true;
    }
    return compared;
}

QString Class::realType(const QString &type) const
{
    QString s = type;
    QString marks;
    if (!s.isEmpty() && s.endsWith(QLatin1Char('*'))) {
        s.chop(1);
        marks += QLatin1Char('*');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1Char('*'))) {
        s.remove(0, 1);
        marks += QLatin1Char('*');
    }
    if (!s.isEmpty() && s.endsWith(QLatin1Char('&'))) {
        s.chop(1);
        marks += QLatin1Char('&');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1Char('&'))) {
        s.remove(0, 1);
        marks += QLatin1Char('&');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1String("const"))) {
        s = s.mid(5).trimmed();
        marks += QLatin1String("const");
    }
    if (s != type) {
        QString r = realType(s);
        if (marks.contains(QLatin1String("const")))
            r.prepend(QLatin1String("const "));
        if (marks.contains(QLatin1Char('&')))
            r += QLatin1Char('&');
        if (marks.contains(QLatin1Char('*')))
            r += QLatin1Char('*');
        return r;
    }
    const int p = s.indexOf(QLatin1Char('<'));
    if (p < 0)
        return s;
    QString inner = s.mid(p + 1);
    const int close = inner.lastIndexOf(QLatin1Char('>'));
    if (close >= 0)
        inner.truncate(close);
    QStringList pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || (inner.at(i) == QLatin1Char(',') && depth == 0)) {
            const QString piece = inner.mid(start, i - start);
            if (!piece.isEmpty())
                pieces << realType(piece);
            start = i + 1;
            depth = 0;
        } else if (inner.at(i) == QLatin1Char('<')) {
            ++depth;
        } else if (inner.at(i) == QLatin1Char('>')) {
            --depth;
        }
    }
    return s.left(p) + QLatin1Char('<') + pieces.join(QLatin1Char(',')) + QLatin1Char('>');
}

} // namespace Wexel
