#include "signalsource.h"

#include "objectname.h"
#include "qmlclassnames.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"

#include <QtCore/QObject>

namespace Wexel {
namespace QtWrapper {

SignalSource::SignalSource(QObject *object, const QString &name, const QString &signature)
    : m_object(object), m_address(reinterpret_cast<quintptr>(object)), m_name(name), m_signature(signature)
{
}

bool SignalSource::operator<(const SignalSource &other) const
{
    if (m_address != other.m_address)
        return m_address < other.m_address;
    if (m_name != other.m_name)
        return m_name < other.m_name;
    return m_signature < other.m_signature;
}

bool SignalSource::operator==(const SignalSource &other) const
{
    return m_address == other.m_address && m_name == other.m_name && m_signature == other.m_signature;
}

bool SignalSource::matches(const QString &signature, QObject *sender) const
{
    return matchesSignalSignature(signature) && matchesObject(sender);
}

bool SignalSource::matchesObject(QObject *sender) const
{
    if (m_name.isEmpty())
        return sender && m_object.data() == sender;
    return matchesObjectByName(sender);
}

bool SignalSource::matchesObjectByName(QObject *sender) const
{
    if (!sender)
        return false;
    const ObjectName name(m_name);
    const PropertyValue type = name.property(QStringLiteral("type"));
    if (type.stringValue().isEmpty())
        return false;
    if (isQmlObject(sender)) {
        if (!qmlMatchesTypeProperty(sender, type))
            return false;
    } else if (!sender->inherits(type.stringValue().toLatin1().constData())) {
        return false;
    }
    return QObjectHierarchyDelegate::matches(sender, name);
}

QString SignalSource::signalName() const
{
    const int paren = m_signature.indexOf(QLatin1Char('('));
    return paren < 0 ? m_signature : m_signature.left(paren);
}

QString SignalSource::objectName() const
{
    if (!m_name.isEmpty())
        return m_name;
    if (QObject *object = m_object.data()) {
        if (SharedPtr<Object> wrapper = wrapQObject(object))
            return wrapper->qualifiedName();
    }
    return QString();
}

} // namespace QtWrapper
} // namespace Wexel
