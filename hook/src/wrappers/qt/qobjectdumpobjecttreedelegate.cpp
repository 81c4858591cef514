#include "qobjectdumpobjecttreedelegate.h"

#include "passwordinput.h"
#include "property.h"
#include "qmlclassnames.h"
#include "qobjectwrapper.h"
#include "filterobject.h"
#include "uielement.h"

#include <QtWidgets/QLineEdit>

namespace Wexel {
namespace QtWrapper {

QObjectDumpObjectTreeDelegate::QObjectDumpObjectTreeDelegate() : DumpObjectTreeDelegate(QStringLiteral("QObject")) {}

bool QObjectDumpObjectTreeDelegate::simplifiedType(SharedPtr<Object> object, QString *type)
{
    const QObject *q = unwrapQObject<QObject>(object);
    if (!q)
        return false;
    const QByteArray name = q->metaObject()->className();
    const QByteArray clean = cleanQmlClassName(name);
    if (clean == name)
        return false;
    *type = QString::fromUtf8(clean);
    return true;
}

bool QObjectDumpObjectTreeDelegate::setProperty(const Property *property, SharedPtr<Object> object,
                                                UIAbstraction::UIElement *element, int kind)
{
    const auto *edit = qobject_cast<const QLineEdit *>(unwrapQObject<QObject>(object));
    if (!edit || !isPasswordInput(edit) || property->name() != QLatin1String("text"))
        return false;
    const QString hidden(edit->text().size(), QLatin1Char('*'));
    if (kind == FilterObject::PropertyInfo::IdentifyingProperty)
        element->setIdentifyingProperty(property->name(), hidden);
    else
        element->setConcreteProperty(property->name(), hidden);
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
