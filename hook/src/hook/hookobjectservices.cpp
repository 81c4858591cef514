// The lookup, recording and highlighting services of the runner's
// functions. Until they are built, each answers the neutral result its caller treats as a failure.
#include "hook.h"
#include "hook_p.h"

#include "object.h"
#include "spyobject.h"

namespace Wexel {

SharedPtr<Object> Hook::objectByName(int, const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::objectFind(const QString &)
{
    return SharedPtr<Object>();
}

QString Hook::convertName(const QString &name, int)
{
    return name;
}

void Hook::addToObjectMap(const QString &, const QString &)
{
}

void Hook::setObjectMap(const QString &)
{
}

void Hook::addObjectDescriptorData(const QByteArray &)
{
}

SharedPtr<Object> Hook::getObjectIfReady(SharedPtr<Object>)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectIfReady(const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectItemIfReady(SharedPtr<Object>, const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectItemIfReady(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectItemIfReady(const QString &, const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectItemIfReady(const QString &, int, int)
{
    return SharedPtr<Object>();
}

QVariantMap Hook::getUnmatchedProperties()
{
    return QVariantMap();
}

bool Hook::objectHasComponents(int)
{
    return false;
}

QStringList Hook::fetchObjectComponents(int)
{
    return QStringList();
}

QStringList Hook::fetchPropertyValuesAsString(const QStringList &)
{
    return QStringList();
}

QByteArray Hook::dumpObject(const ArgumentList &, QString *error)
{
    *error = QStringLiteral("Object dumps are not available");
    return QByteArray();
}

bool Hook::spyObjects(const QString &, std::list<SpyObject> *)
{
    return false;
}

void Hook::stopRecord()
{
}

void Hook::endRecordAndExit()
{
    clearObjectDict();
}

bool Hook::supportsHighlight(int)
{
    return false;
}

QString Hook::highlightObject(SharedPtr<Object>, int)
{
    return QStringLiteral("Object highlighting not supported");
}

QString Hook::highlightObject(const QString &, int)
{
    return QStringLiteral("Object highlighting not supported");
}

void Hook::clearHighlight()
{
}

FunctionCallResult<ArgumentList> Hook::grabObjectScreenshot(int id, int, int)
{
    return FunctionCallResult<ArgumentList>::error(QStringLiteral("invalid object id ") + QString::number(id));
}

QVariant Hook::desktopScreenshot(int)
{
    return QVariant();
}

QVariant Hook::getPixmapAsImage(int)
{
    return QVariant();
}

} // namespace Wexel
