/*
 * Forwards calls on a GUI object to whichever interface can serve them, with a per-operation
 * fallback for objects that lack that interface. Queries go straight through the ask template;
 * clicks, drags and the other input operations except ensureVisible pass ready() first, which
 * consults isObjectReady() and logs a refusal. The proxy keeps no state besides its object
 * pointer, so interfaces are looked up afresh on each call and answers are not cached. Objects
 * that are returned come wrapped in new proxies, which may be empty, so callers test them before
 * going on.
 */
#include "guiobjectproxy.h"

#include "interfacesynthesizer.h"

#include <cstring>

namespace Wexel {

namespace {
// Calls f on the interface T of the object, or gives the fallback.
template<typename T, typename F, typename R>
R ask(const GUIObjectPtr &object, F f, R fallback)
{
    // The synthesizer is local, so the interface pointer is used only inside this call: f has to
    // finish its work and return a result, not the interface itself. Running f before returning is
    // also what makes it fine for the callers' lambdas to capture their parameters by reference.
    InterfaceSynthesizer synthesizer;
    T *i = synth_iface<T>(synthesizer, object);
    // R is deduced from the fallback alone, and the result of f is converted to it. That is why
    // handle() casts its nullptr to void *: a bare nullptr would make R the type std::nullptr_t.
    return i ? f(i) : fallback;
}
}

const char *GUIObjectProxy::type() const
{
    // Null for an empty proxy, so the result has to be checked before it is used as a string.
    return m_object ? m_object->type() : nullptr;
}

void *GUIObjectProxy::handle() const
{
    return ask<NativeObjectInterface>(m_object, [](NativeObjectInterface *i) { return i->handle(); },
                                      static_cast<void *>(nullptr));
}

GUIObjectProxy GUIObjectProxy::parent() const
{
    // An object without a parent and one without the traversal interface both end up as an empty
    // proxy if parent() yields an empty pointer.
    return ask<TraversalInterface>(m_object, [](TraversalInterface *i) { return GUIObjectProxy(i->parent()); },
                                   GUIObjectProxy());
}

std::list<GUIObjectProxy> GUIObjectProxy::children() const
{
    return ask<TraversalInterface>(
        m_object,
        [](TraversalInterface *i) {
            std::list<GUIObjectProxy> result;
            for (const GUIObjectPtr &child : i->children())
                result.push_back(GUIObjectProxy(child));
            return result;
        },
        std::list<GUIObjectProxy>());
}

std::list<PropertyInterface::Property> GUIObjectProxy::properties() const
{
    return ask<PropertyInterface>(m_object, [](PropertyInterface *i) { return i->properties(); },
                                  std::list<PropertyInterface::Property>());
}

IString GUIObjectProxy::property(const std::string &name) const
{
    return ask<PropertyInterface>(m_object, [&](PropertyInterface *i) { return i->property(name); }, IString());
}

int GUIObjectProxy::x() const
{
    // -1 marks missing geometry here and in y(), width() and height(), matching what rect() stores
    // in that case.
    return ask<GeometryInterface>(m_object, [](GeometryInterface *i) { return i->x(); }, -1);
}

int GUIObjectProxy::y() const
{
    return ask<GeometryInterface>(m_object, [](GeometryInterface *i) { return i->y(); }, -1);
}

int GUIObjectProxy::width() const
{
    return ask<GeometryInterface>(m_object, [](GeometryInterface *i) { return i->width(); }, -1);
}

int GUIObjectProxy::height() const
{
    return ask<GeometryInterface>(m_object, [](GeometryInterface *i) { return i->height(); }, -1);
}

void GUIObjectProxy::rect(int *x, int *y, int *width, int *height) const
{
    // GeometryInterface::rect() hands its results back through pointers, so the lambda returns
    // true merely to tell "interface present" from the fallback false. All four pointers must be
    // valid, since the fallback below writes through each of them.
    const bool asked = ask<GeometryInterface>(
        m_object,
        [&](GeometryInterface *i) {
            i->rect(x, y, width, height);
            return true;
        },
        false);
    if (!asked)
        *x = *y = *width = *height = -1;
}

GUIObjectProxy GUIObjectProxy::getContainerObject() const
{
    return ask<NeighbourhoodInterface>(
        m_object, [](NeighbourhoodInterface *i) { return GUIObjectProxy(i->getContainerObject()); }, GUIObjectProxy());
}

GUIObjectProxy GUIObjectProxy::getLeftObject() const
{
    return ask<NeighbourhoodInterface>(
        m_object, [](NeighbourhoodInterface *i) { return GUIObjectProxy(i->getLeftObject()); }, GUIObjectProxy());
}

GUIObjectProxy GUIObjectProxy::getAboveObject() const
{
    return ask<NeighbourhoodInterface>(
        m_object, [](NeighbourhoodInterface *i) { return GUIObjectProxy(i->getAboveObject()); }, GUIObjectProxy());
}

bool GUIObjectProxy::canContainObjectType(const IString &type) const
{
    // Without the lookup interface nothing is known about the contents, so the answer is true: a
    // caller that skips objects on false still looks inside this one.
    return ask<ObjectLookupInterface>(m_object, [&](ObjectLookupInterface *i) { return i->canContainObjectType(type); },
                                      true);
}

bool GUIObjectProxy::hasOptimizedLookupFor(ObjectQuery *query) const
{
    return ask<ObjectLookupInterface>(
        m_object, [&](ObjectLookupInterface *i) { return i->hasOptimizedLookupFor(query); }, false);
}

GUIObjectProxy GUIObjectProxy::performOptimizedLookup(ObjectQuery *query) const
{
    // An empty proxy comes back when the interface is missing as well as when the lookup yields
    // nothing; hasOptimizedLookupFor() tells whether the query is supported at all.
    return ask<ObjectLookupInterface>(
        m_object, [&](ObjectLookupInterface *i) { return GUIObjectProxy(i->performOptimizedLookup(query)); },
        GUIObjectProxy());
}

GUIObjectProxy GUIObjectProxy::findContainedItem(ObjectQuery *query) const
{
    return ask<ItemContainerInterface>(
        m_object, [&](ItemContainerInterface *i) { return GUIObjectProxy(i->findContainedItem(query)); },
        GUIObjectProxy());
}

int GUIObjectProxy::itemCount() const
{
    return ask<ItemContainerInterface>(m_object, [](ItemContainerInterface *i) { return i->itemCount(); }, 0);
}

bool GUIObjectProxy::ready() const
{
    if (isObjectReady())
        return true;
    currentEnv()->log()->error(
        IString("Cannot interact with object since it's not ready. Make sure it's visible, enabled etc.."));
    return false;
}

bool GUIObjectProxy::click(int x, int y, int modifiers, int button) const
{
    // The short circuit matters: when ready() fails it has already logged the reason, and the
    // object is never asked to click. A missing interaction interface gives false without a log
    // entry.
    return ready() && ask<InteractionInterface>(
                          m_object, [&](InteractionInterface *i) { return i->click(x, y, modifiers, button); }, false);
}

bool GUIObjectProxy::doubleclick(int x, int y, int modifiers, int button) const
{
    return ready()
           && ask<InteractionInterface>(
               m_object, [&](InteractionInterface *i) { return i->doubleclick(x, y, modifiers, button); }, false);
}

bool GUIObjectProxy::centreClick(bool twice) const
{
    if (!ready())
        return false;
    // Each interface gets its own synthesizer, and both stay alive until the click has returned,
    // because the pointers obtained through them are used up to the last statement.
    InterfaceSynthesizer geometrySynthesizer;
    const GeometryInterface *geometry = synth_iface<GeometryInterface>(geometrySynthesizer, m_object);
    if (!geometry)
        return false;
    InterfaceSynthesizer interactionSynthesizer;
    const InteractionInterface *interaction = synth_iface<InteractionInterface>(interactionSynthesizer, m_object);
    if (!interaction)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    geometry->rect(&x, &y, &width, &height);
    // Object-relative: the rectangle's own position is not added.
    return twice ? interaction->doubleclick(width / 2, height / 2, 0, 1)
                 : interaction->click(width / 2, height / 2, 0, 1);
}

bool GUIObjectProxy::click() const
{
    return centreClick(false);
}

bool GUIObjectProxy::doubleclick() const
{
    return centreClick(true);
}

bool GUIObjectProxy::setValue(int value) const
{
    return ready()
           && ask<InteractionInterface>(m_object, [&](InteractionInterface *i) { return i->setValue(value); }, false);
}

bool GUIObjectProxy::expand() const
{
    return ready() && ask<InteractionInterface>(m_object, [](InteractionInterface *i) { return i->expand(); }, false);
}

bool GUIObjectProxy::collapse() const
{
    return ready()
           && ask<InteractionInterface>(m_object, [](InteractionInterface *i) { return i->collapse(); }, false);
}

bool GUIObjectProxy::focus() const
{
    return ready() && ask<InteractionInterface>(m_object, [](InteractionInterface *i) { return i->focus(); }, false);
}

bool GUIObjectProxy::ensureVisible(int x, int y) const
{
    // Differs from the other interactions: readiness is not required, and an object without the
    // interface reports true, so callers that make it visible before acting are not stopped.
    return ask<InteractionInterface>(m_object, [&](InteractionInterface *i) { return i->ensureVisible(x, y); }, true);
}

bool GUIObjectProxy::drag(int x, int y, const GUIObjectProxy &target, int targetX, int targetY) const
{
    // Only the dragged object's readiness is checked; the target is passed on as it is, even when
    // its proxy is empty.
    return ready() && ask<InteractionInterface>(
                          m_object,
                          [&](InteractionInterface *i) { return i->drag(x, y, target.guiObject(), targetX, targetY); },
                          false);
}

int GUIObjectProxy::numMethods() const
{
    return ask<MethodInterface>(m_object, [](MethodInterface *i) { return i->numMethods(); }, 0);
}

MethodInterface::MethodDescriptor GUIObjectProxy::method(int index) const
{
    return ask<MethodInterface>(m_object, [&](MethodInterface *i) { return i->method(index); },
                                MethodInterface::MethodDescriptor());
}

MethodInterface::ReturnValue GUIObjectProxy::invoke(int index, const std::vector<IString> &arguments) const
{
    // Neither readiness nor the index is checked here. Without the interface numMethods() is 0, so
    // a loop over the methods never gets this far.
    return ask<MethodInterface>(m_object, [&](MethodInterface *i) { return i->invoke(index, arguments); },
                                MethodInterface::ReturnValue::nothing());
}

bool GUIObjectProxy::isObjectReady() const
{
    // Objects that do not implement the readiness interface count as ready; with false as the
    // fallback, ready() would block all input to them.
    return ask<ReadynessInterface>(m_object, [](ReadynessInterface *i) { return i->isObjectReady(); }, true);
}

bool GUIObjectProxy::sameAs(const GUIObjectProxy &other) const
{
    // Two empty proxies are not the same object, so this is no equality test for containers that
    // may hold empty ones.
    if (!m_object || !other.m_object)
        return false;
    if (m_object->extension() != other.m_object->extension())
        return false;
    // Names are compared by content, as equal names may sit at different addresses. Null is ruled
    // out first because strcmp() does not accept it.
    const char *mine = m_object->type();
    const char *theirs = other.m_object->type();
    if (!mine || !theirs || std::strcmp(mine, theirs) != 0)
        return false;
    // Asked last, so sameObjectAs() only ever sees an object of its own extension and type name.
    // Without the identity interface the answer is false, even when an object is compared with
    // itself.
    return ask<IdentityInterface>(m_object, [&](IdentityInterface *i) { return i->sameObjectAs(other.m_object); },
                                  false);
}

} // namespace Wexel
