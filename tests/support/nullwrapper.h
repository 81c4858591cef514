#ifndef TAVLO_TESTSUPPORT_NULLWRAPPER_H
#define TAVLO_TESTSUPPORT_NULLWRAPPER_H

#include "wrapper.h"

namespace TestSupport {

// A toolkit wrapper that handles no object and finds every object ready;
// tests override what they watch.
class NullWrapper : public Wexel::Wrapper
{
public:
    QString name() const override { return QStringLiteral("Test"); }
    bool handlesObject(Wexel::SharedPtr<Wexel::Object>) const override { return false; }
    bool isObjectReady(Wexel::SharedPtr<Wexel::Object>) override { return true; }
    void setPickingMode(bool) override {}
    void flushEventQueue() override {}
};

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_NULLWRAPPER_H
