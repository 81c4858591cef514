#include "qvaluehelpers.h"

#include "class.h"
#include "constructor.h"
#include "inspector.h"
#include "mapclass.h"
#include "propertydeclaration.h"
#include "qtarguments.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QColor>

namespace Wexel {
namespace QtWrapper {

namespace {
QColor *colourOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<QColor *>(object->data()) : nullptr;
}
}

Constructor *QCharConstructorDelegate::createConstructor(const Class *owner, int own, int index)
{
    switch (own) {
    case 0: return new Constructor(owner, Signature(shortArg(QStringLiteral("rc"))), index);
    case 1: return new Constructor(owner, Signature(intArg(QStringLiteral("rc"))), index);
    case 2: return new Constructor(owner, Signature(classArg("QLatin1Char", QStringLiteral("ch"), 0)), index);
    case 3: return new Constructor(owner, Signature(charArg(QStringLiteral("c"), 0)), index);
    default: return nullptr;
    }
}

SharedPtr<Object> QCharConstructorDelegate::construct(const Class *owner, int index, void **args)
{
    if (!owner || index < 0 || index > 3 || !args || !args[0])
        return SharedPtr<Object>();
    QChar c;
    switch (index) {
    case 0: c = QChar(ushort(*static_cast<const short *>(args[0]))); break;
    // Only a code unit fits: the int keeps its low 16 bits, like the short.
    case 1: c = QChar(ushort(*static_cast<const int *>(args[0]) & 0xFFFF)); break;
    case 2: c = QChar(*static_cast<const QLatin1Char *>(args[0])); break;
    default: c = QChar(ushort(*static_cast<const unsigned char *>(args[0]))); break;
    }
    SharedPtr<Object> object = owner->wrap(new QChar(c), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

QString QColorConversionDelegate::toString(SharedPtr<Object> object)
{
    const QColor *c = colourOf(object);
    return c ? c->name(QColor::HexRgb) : QString();
}

void QColorConversionDelegate::fromString(const QString &value, SharedPtr<Object> object)
{
    if (QColor *c = colourOf(object))
        c->setNamedColor(value);
}

const PropertyDeclaration *QAbstractItemModelStaticPropertyDelegate::propertyDeclaration(int index)
{
    if (index != 0)
        return nullptr;
    const Class *owner = Inspector::self()->type(QStringLiteral("QAbstractItemModel"));
    return new PropertyDeclaration(owner, MapClass::mapClassArg(std::string()), QStringLiteral("roles"), &aim_roles,
                                   nullptr, false, true);
}

SharedPtr<Object> aim_roles(SharedPtr<Object> model)
{
    const auto *m = model ? static_cast<const QAbstractItemModel *>(model->data()) : nullptr;
    QMap<QString, SharedPtr<Object>> roles;
    if (m) {
        const QHash<int, QByteArray> names = m->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            roles.insert(QString::fromUtf8(it.value()), Inspector::self()->createPrimitive(it.key()));
    }
    return MapClass::wrapObject(roles);
}

void initQColorDelegates()
{
    new QColorConversionDelegate;
}

} // namespace QtWrapper
} // namespace Wexel
