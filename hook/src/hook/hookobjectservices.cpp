// The object services the runner's functions lead to. Until they are
// built, each answers the neutral result its caller treats as a failure.
#include "hook.h"
#include "hook_p.h"

#include "object.h"
#include "spyobject.h"

namespace Wexel {

QVariant Hook::objectToVariant(SharedPtr<Object>)
{
    return QVariant();
}

SharedPtr<Object> Hook::objectById(int) const
{
    return SharedPtr<Object>();
}

void Hook::remoteObjectDestroyed(int)
{
}

void Hook::clearObjectDict()
{
    d_func()->objects.clear();
}

ObjectList Hook::idsToObjects(const FList<int> &ids) const
{
    ObjectList objects;
    for (int id : ids)
        objects.push_back(objectById(id));
    return objects;
}

int Hook::numObjects(int)
{
    return -1;
}

SharedPtr<Object> Hook::objectByName(int, const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::objectByIndex(int, int)
{
    return SharedPtr<Object>();
}

ObjectList Hook::objects(int)
{
    return ObjectList();
}

QString Hook::objectName(int)
{
    return QString();
}

QString Hook::qualifiedObjectName(int)
{
    return QString();
}

SharedPtr<Object> Hook::parent(int)
{
    return SharedPtr<Object>();
}

QString Hook::objectToDebugString(int)
{
    return QString();
}

QByteArray Hook::getObjectAttribute(int)
{
    return QByteArray();
}

int Hook::objectToInteger(int, bool *ok)
{
    *ok = false;
    return -1;
}

qint64 Hook::objectToInt64(int, bool *ok)
{
    *ok = false;
    return -1;
}

QString Hook::objectToString(int, bool *ok)
{
    *ok = false;
    return QString();
}

double Hook::objectToDouble(int, bool *ok)
{
    *ok = false;
    return -1.0;
}

bool Hook::objectToBoolean(int, bool *ok)
{
    *ok = false;
    return false;
}

void Hook::objectFromInteger(int, int)
{
}

void Hook::objectFromInt64(int, qint64)
{
}

void Hook::objectFromString(int, const QString &)
{
}

void Hook::objectFromDouble(int, const double &)
{
}

void Hook::objectFromBoolean(int, bool)
{
}

bool Hook::objectIsNull(int)
{
    return false;
}

int Hook::objectCast(int, int)
{
    return -1;
}

SharedPtr<Object> Hook::objectReference(int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::objectDereference(int)
{
    return SharedPtr<Object>();
}

bool Hook::objectCompare(int, int)
{
    return false;
}

SharedPtr<Object> Hook::createPrimitive(const QString &, const QVariant &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::createNull(const QString &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getVoidObject()
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getProperty(int, int)
{
    return SharedPtr<Object>();
}

bool Hook::setProperty(int, int, int)
{
    return false;
}

SharedPtr<Object> Hook::invoke(int, int, const FList<int> &)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::construct(int, int, const FList<int> &)
{
    return SharedPtr<Object>();
}

void Hook::sendEvent(int, int, const FList<int> &)
{
}

bool Hook::installEventHandler1(int, const QString &, const QString &)
{
    return false;
}

bool Hook::uninstallEventHandler1(int, const QString &, const QString &)
{
    return false;
}

bool Hook::installEventHandler2(const QString &, const QString &, const QString &)
{
    return false;
}

bool Hook::uninstallEventHandler2(const QString &, const QString &, const QString &)
{
    return false;
}

bool Hook::installEventHandler3(const QString &, const QString &)
{
    return false;
}

bool Hook::uninstallEventHandler3(const QString &, const QString &)
{
    return false;
}

bool Hook::canConvertTo(int, int, bool, bool)
{
    return false;
}

SharedPtr<Object> Hook::convertTo(int, int, int, bool)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::convertToInterface(int, int, const QString &)
{
    return SharedPtr<Object>();
}

QVariant Hook::autInfo(const ArgumentList &)
{
    return QVariant();
}

bool Hook::keyPress(const QString &, bool) const
{
    return false;
}

bool Hook::mousePress(SharedPtr<Object>, int, int, int, int, int, bool, bool) const
{
    return false;
}

SharedPtr<Object> Hook::objectGlobalBounds(SharedPtr<Object>)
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
