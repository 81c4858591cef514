#include "wrapper.h"

#include "inspector.h"

#include <QtCore/QCoreApplication>

namespace Wexel {

Wrapper::Wrapper(QObject *parent)
    : QObject(parent)
{
}

Wrapper::~Wrapper() = default;

SharedPtr<Object> Wrapper::findObject(const QString &name) const
{
    return Inspector::self()->findObject(name);
}

void Wrapper::exitAUT(int code)
{
    QCoreApplication::exit(code);
}

void Wrapper::setPickingMode(bool)
{
}

void Wrapper::parseDescriptorData(const QByteArray &)
{
}

void Wrapper::notifyEventRecordingEnabled(bool)
{
}

} // namespace Wexel
