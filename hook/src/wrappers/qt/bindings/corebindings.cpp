// Script classes of the Qt Core value types, QObject and the Core scopes of
// flag enums.

#include "bindingthunks.h"
#include "wexelqtwrapper.h"

#include <QBitArray>
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QDir>
#include <QEasingCurve>
#include <QFileDevice>
#include <QLibrary>
#include <QLine>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Wexel {

using namespace Binding;

namespace {

// QObject

void setObjectName(QObject *o, const QString &name)
{
    o->setObjectName(name);
}

const MethodRow objectMethods[] = {
    WEXEL_METHOD(QObject, objectName),
    WEXEL_ADAPTER(QObject, setObjectName, &setObjectName),
    WEXEL_METHOD(QObject, parent),
    WEXEL_METHOD(QObject, children),
    WEXEL_METHOD(QObject, inherits),
    WEXEL_METHOD(QObject, isWidgetType),
    WEXEL_METHOD(QObject, isWindowType),
    WEXEL_METHOD(QObject, property),
    WEXEL_OVERLOAD(QObject, setProperty, bool (QObject::*)(const char *, const QVariant &)),
    WEXEL_METHOD(QObject, signalsBlocked),
    WEXEL_METHOD(QObject, blockSignals),
    WEXEL_METHOD(QObject, deleteLater),
};
WEXEL_BINDING_CLASS(QObject, qobjectTables<QObject>(WEXEL_ROWS(objectMethods)))

// QMetaObject: a copy of a class's static meta-object.

const MethodRow metaObjectMethods[] = {
    WEXEL_METHOD(QMetaObject, className),
    WEXEL_METHOD(QMetaObject, superClass),
    WEXEL_METHOD(QMetaObject, inherits),
    WEXEL_METHOD(QMetaObject, methodCount),
    WEXEL_METHOD(QMetaObject, propertyCount),
    WEXEL_METHOD(QMetaObject, enumeratorCount),
    WEXEL_METHOD(QMetaObject, classInfoCount),
};
WEXEL_BINDING_CLASS(QMetaObject, valueTables<QMetaObject>(WEXEL_NO_ROWS, WEXEL_ROWS(metaObjectMethods)))

// QString

void *stringFromText(void *, void **args)
{
    return new QString(QString::fromUtf8(static_cast<const char *>(args[0])));
}

const ConstructorRow stringConstructors[] = {
    constructor<QString>(),
    constructor<QString, const QString &>(),
    {&stringFromText, &describe<void, const char *>, 1},
};

QString sectionOf(QString *s, const QString &separator, qsizetype start, qsizetype end, int flags)
{
    return s->section(separator, start, end, QString::SectionFlags::fromInt(flags));
}

const MethodRow stringMethods[] = {
    WEXEL_METHOD(QString, size),
    WEXEL_METHOD(QString, length),
    WEXEL_METHOD(QString, isEmpty),
    WEXEL_METHOD(QString, isNull),
    WEXEL_OVERLOAD(QString, toUpper, QString (QString::*)() const &),
    WEXEL_OVERLOAD(QString, toLower, QString (QString::*)() const &),
    WEXEL_OVERLOAD(QString, trimmed, QString (QString::*)() const &),
    WEXEL_OVERLOAD(QString, contains, bool (QString::*)(const QString &, Qt::CaseSensitivity) const),
    WEXEL_OVERLOAD(QString, startsWith, bool (QString::*)(const QString &, Qt::CaseSensitivity) const),
    WEXEL_OVERLOAD(QString, endsWith, bool (QString::*)(const QString &, Qt::CaseSensitivity) const),
    WEXEL_OVERLOAD(QString, indexOf, qsizetype (QString::*)(const QString &, qsizetype, Qt::CaseSensitivity) const),
    WEXEL_METHOD(QString, left),
    WEXEL_METHOD(QString, right),
    WEXEL_METHOD(QString, mid),
    WEXEL_ADAPTER(QString, section, &sectionOf),
    WEXEL_OVERLOAD(QString, at, const QChar (QString::*)(qsizetype) const),
};

const Enum::Item sectionFlagItems[] = {
    {"SectionDefault", QString::SectionDefault},
    {"SectionSkipEmpty", QString::SectionSkipEmpty},
    {"SectionIncludeLeadingSep", QString::SectionIncludeLeadingSep},
    {"SectionIncludeTrailingSep", QString::SectionIncludeTrailingSep},
    {"SectionCaseInsensitiveSeps", QString::SectionCaseInsensitiveSeps},
    {nullptr, 0},
};
const EnumRow stringEnums[] = {{"SectionFlag", nullptr, sectionFlagItems, false}};

WEXEL_BINDING_CLASS(QString, valueTables<QString>(WEXEL_ROWS(stringConstructors), WEXEL_ROWS(stringMethods),
                                                  WEXEL_ROWS(stringEnums)))

// QChar and QLatin1Char

const ConstructorRow charConstructors[] = {constructor<QChar>(), constructor<QChar, int>()};
// Qt overloads most of these with static forms.
int charUnicode(QChar *c) { return c->unicode(); }
bool charIsDigit(QChar *c) { return c->isDigit(); }
bool charIsLetter(QChar *c) { return c->isLetter(); }
bool charIsSpace(QChar *c) { return c->isSpace(); }
QChar charToUpper(QChar *c) { return c->toUpper(); }
QChar charToLower(QChar *c) { return c->toLower(); }
const MethodRow charMethods[] = {
    WEXEL_ADAPTER(QChar, unicode, &charUnicode),
    WEXEL_METHOD(QChar, toLatin1),
    WEXEL_METHOD(QChar, isNull),
    WEXEL_ADAPTER(QChar, isDigit, &charIsDigit),
    WEXEL_ADAPTER(QChar, isLetter, &charIsLetter),
    WEXEL_ADAPTER(QChar, isSpace, &charIsSpace),
    WEXEL_ADAPTER(QChar, toUpper, &charToUpper),
    WEXEL_ADAPTER(QChar, toLower, &charToLower),
};
WEXEL_BINDING_CLASS(QChar, valueTables<QChar>(WEXEL_ROWS(charConstructors), WEXEL_ROWS(charMethods)))

const ConstructorRow latin1CharConstructors[] = {constructor<QLatin1Char, char>()};
const MethodRow latin1CharMethods[] = {
    WEXEL_METHOD(QLatin1Char, toLatin1),
    WEXEL_METHOD(QLatin1Char, unicode),
};
WEXEL_BINDING_CLASS(QLatin1Char,
                    valueTables<QLatin1Char>(WEXEL_ROWS(latin1CharConstructors), WEXEL_ROWS(latin1CharMethods)))

// QByteArray and QBitArray

const ConstructorRow byteArrayConstructors[] = {constructor<QByteArray>(),
                                                constructor<QByteArray, const char *>()};
const MethodRow byteArrayMethods[] = {
    WEXEL_METHOD(QByteArray, size),
    WEXEL_METHOD(QByteArray, isEmpty),
    WEXEL_OVERLOAD(QByteArray, toHex, QByteArray (QByteArray::*)(char) const),
    WEXEL_OVERLOAD(QByteArray, data, const char *(QByteArray::*)() const noexcept),
};
WEXEL_BINDING_CLASS(QByteArray,
                    valueTables<QByteArray>(WEXEL_ROWS(byteArrayConstructors), WEXEL_ROWS(byteArrayMethods)))

const ConstructorRow bitArrayConstructors[] = {constructor<QBitArray>(), constructor<QBitArray, qsizetype, bool>()};
const MethodRow bitArrayMethods[] = {
    WEXEL_METHOD(QBitArray, size),
    WEXEL_OVERLOAD(QBitArray, count, qsizetype (QBitArray::*)(bool) const),
    WEXEL_METHOD(QBitArray, testBit),
    WEXEL_OVERLOAD(QBitArray, setBit, void (QBitArray::*)(qsizetype, bool)),
};
WEXEL_BINDING_CLASS(QBitArray,
                    valueTables<QBitArray>(WEXEL_ROWS(bitArrayConstructors), WEXEL_ROWS(bitArrayMethods)))

// Dates and times

const ConstructorRow dateConstructors[] = {constructor<QDate>(), constructor<QDate, int, int, int>()};
// Qt overloads these with calendar and static forms.
bool dateIsValid(QDate *d) { return d->isValid(); }
int dateYear(QDate *d) { return d->year(); }
int dateMonth(QDate *d) { return d->month(); }
int dateDay(QDate *d) { return d->day(); }
QString dateToString(QDate *d, const QString &format) { return d->toString(format); }
const MethodRow dateMethods[] = {
    WEXEL_ADAPTER(QDate, isValid, &dateIsValid),
    WEXEL_ADAPTER(QDate, year, &dateYear),
    WEXEL_ADAPTER(QDate, month, &dateMonth),
    WEXEL_ADAPTER(QDate, day, &dateDay),
    WEXEL_ADAPTER(QDate, toString, &dateToString),
};
WEXEL_BINDING_CLASS(QDate, valueTables<QDate>(WEXEL_ROWS(dateConstructors), WEXEL_ROWS(dateMethods)))

const ConstructorRow timeConstructors[] = {constructor<QTime>(), constructor<QTime, int, int, int, int>()};
bool timeIsValid(QTime *t) { return t->isValid(); }
QString timeToString(QTime *t, const QString &format) { return t->toString(format); }
const MethodRow timeMethods[] = {
    WEXEL_ADAPTER(QTime, isValid, &timeIsValid),
    WEXEL_METHOD(QTime, hour),
    WEXEL_METHOD(QTime, minute),
    WEXEL_METHOD(QTime, second),
    WEXEL_METHOD(QTime, msec),
    WEXEL_ADAPTER(QTime, toString, &timeToString),
};
WEXEL_BINDING_CLASS(QTime, valueTables<QTime>(WEXEL_ROWS(timeConstructors), WEXEL_ROWS(timeMethods)))

const ConstructorRow dateTimeConstructors[] = {constructor<QDateTime>(),
                                               constructor<QDateTime, const QDate &, const QTime &>()};
QString dateTimeToString(QDateTime *d, const QString &format) { return d->toString(format); }
const MethodRow dateTimeMethods[] = {
    WEXEL_METHOD(QDateTime, isValid),
    WEXEL_METHOD(QDateTime, date),
    WEXEL_METHOD(QDateTime, time),
    WEXEL_METHOD(QDateTime, toMSecsSinceEpoch),
    WEXEL_ADAPTER(QDateTime, toString, &dateTimeToString),
};
WEXEL_BINDING_CLASS(QDateTime,
                    valueTables<QDateTime>(WEXEL_ROWS(dateTimeConstructors), WEXEL_ROWS(dateTimeMethods)))

// QUrl: the getters and setters take Qt's default formatting and parsing.

QString urlUserName(QUrl *u) { return u->userName(); }
void urlSetUserName(QUrl *u, const QString &v) { u->setUserName(v); }
QString urlPassword(QUrl *u) { return u->password(); }
void urlSetPassword(QUrl *u, const QString &v) { u->setPassword(v); }
QString urlHost(QUrl *u) { return u->host(); }
void urlSetHost(QUrl *u, const QString &v) { u->setHost(v); }
int urlPort(QUrl *u) { return u->port(); }
QString urlPath(QUrl *u) { return u->path(); }
void urlSetPath(QUrl *u, const QString &v) { u->setPath(v); }
QString urlQuery(QUrl *u) { return u->query(); }
void urlSetQuery(QUrl *u, const QString &v) { u->setQuery(v); }
QString urlFragment(QUrl *u) { return u->fragment(); }
void urlSetFragment(QUrl *u, const QString &v) { u->setFragment(v); }
QString urlToString(QUrl *u) { return u->toString(); }

const ConstructorRow urlConstructors[] = {constructor<QUrl>(), constructor<QUrl, const QString &>()};
const MethodRow urlMethods[] = {
    WEXEL_METHOD(QUrl, isValid),
    WEXEL_METHOD(QUrl, isEmpty),
    WEXEL_METHOD(QUrl, scheme),
    WEXEL_METHOD(QUrl, setScheme),
    WEXEL_ADAPTER(QUrl, userName, &urlUserName),
    WEXEL_ADAPTER(QUrl, setUserName, &urlSetUserName),
    WEXEL_ADAPTER(QUrl, password, &urlPassword),
    WEXEL_ADAPTER(QUrl, setPassword, &urlSetPassword),
    WEXEL_ADAPTER(QUrl, host, &urlHost),
    WEXEL_ADAPTER(QUrl, setHost, &urlSetHost),
    WEXEL_ADAPTER(QUrl, port, &urlPort),
    WEXEL_METHOD(QUrl, setPort),
    WEXEL_ADAPTER(QUrl, path, &urlPath),
    WEXEL_ADAPTER(QUrl, setPath, &urlSetPath),
    WEXEL_ADAPTER(QUrl, query, &urlQuery),
    WEXEL_ADAPTER(QUrl, setQuery, &urlSetQuery),
    WEXEL_ADAPTER(QUrl, fragment, &urlFragment),
    WEXEL_ADAPTER(QUrl, setFragment, &urlSetFragment),
    WEXEL_ADAPTER(QUrl, toString, &urlToString),
};
WEXEL_BINDING_CLASS(QUrl, valueTables<QUrl>(WEXEL_ROWS(urlConstructors), WEXEL_ROWS(urlMethods)))

// Points, sizes and rectangles

const ConstructorRow pointConstructors[] = {constructor<QPoint>(), constructor<QPoint, int, int>()};
const MethodRow pointMethods[] = {
    WEXEL_METHOD(QPoint, x),
    WEXEL_METHOD(QPoint, y),
    WEXEL_METHOD(QPoint, setX),
    WEXEL_METHOD(QPoint, setY),
    WEXEL_METHOD(QPoint, isNull),
    WEXEL_METHOD(QPoint, manhattanLength),
};
WEXEL_BINDING_CLASS(QPoint, valueTables<QPoint>(WEXEL_ROWS(pointConstructors), WEXEL_ROWS(pointMethods)))

const ConstructorRow pointFConstructors[] = {constructor<QPointF>(), constructor<QPointF, qreal, qreal>(),
                                             constructor<QPointF, const QPoint &>()};
const MethodRow pointFMethods[] = {
    WEXEL_METHOD(QPointF, x),
    WEXEL_METHOD(QPointF, y),
    WEXEL_METHOD(QPointF, setX),
    WEXEL_METHOD(QPointF, setY),
    WEXEL_METHOD(QPointF, isNull),
    WEXEL_METHOD(QPointF, toPoint),
};
WEXEL_BINDING_CLASS(QPointF, valueTables<QPointF>(WEXEL_ROWS(pointFConstructors), WEXEL_ROWS(pointFMethods)))

const ConstructorRow sizeConstructors[] = {constructor<QSize>(), constructor<QSize, int, int>()};
const MethodRow sizeMethods[] = {
    WEXEL_METHOD(QSize, width),
    WEXEL_METHOD(QSize, height),
    WEXEL_METHOD(QSize, setWidth),
    WEXEL_METHOD(QSize, setHeight),
    WEXEL_METHOD(QSize, isEmpty),
    WEXEL_METHOD(QSize, isNull),
    WEXEL_METHOD(QSize, isValid),
};
WEXEL_BINDING_CLASS(QSize, valueTables<QSize>(WEXEL_ROWS(sizeConstructors), WEXEL_ROWS(sizeMethods)))

const ConstructorRow sizeFConstructors[] = {constructor<QSizeF>(), constructor<QSizeF, qreal, qreal>(),
                                            constructor<QSizeF, const QSize &>()};
const MethodRow sizeFMethods[] = {
    WEXEL_METHOD(QSizeF, width),
    WEXEL_METHOD(QSizeF, height),
    WEXEL_METHOD(QSizeF, setWidth),
    WEXEL_METHOD(QSizeF, setHeight),
    WEXEL_METHOD(QSizeF, isEmpty),
    WEXEL_METHOD(QSizeF, isValid),
    WEXEL_METHOD(QSizeF, toSize),
};
WEXEL_BINDING_CLASS(QSizeF, valueTables<QSizeF>(WEXEL_ROWS(sizeFConstructors), WEXEL_ROWS(sizeFMethods)))

const ConstructorRow rectConstructors[] = {constructor<QRect>(), constructor<QRect, int, int, int, int>(),
                                           constructor<QRect, const QPoint &, const QSize &>()};
const MethodRow rectMethods[] = {
    WEXEL_METHOD(QRect, x),
    WEXEL_METHOD(QRect, y),
    WEXEL_METHOD(QRect, width),
    WEXEL_METHOD(QRect, height),
    WEXEL_METHOD(QRect, setX),
    WEXEL_METHOD(QRect, setY),
    WEXEL_METHOD(QRect, setWidth),
    WEXEL_METHOD(QRect, setHeight),
    WEXEL_METHOD(QRect, isValid),
    WEXEL_METHOD(QRect, isEmpty),
    WEXEL_METHOD(QRect, topLeft),
    WEXEL_METHOD(QRect, center),
    WEXEL_METHOD(QRect, size),
    WEXEL_OVERLOAD(QRect, contains, bool (QRect::*)(const QPoint &, bool) const noexcept),
};
WEXEL_BINDING_CLASS(QRect, valueTables<QRect>(WEXEL_ROWS(rectConstructors), WEXEL_ROWS(rectMethods)))

const ConstructorRow rectFConstructors[] = {constructor<QRectF>(),
                                            constructor<QRectF, qreal, qreal, qreal, qreal>(),
                                            constructor<QRectF, const QRect &>()};
const MethodRow rectFMethods[] = {
    WEXEL_METHOD(QRectF, x),
    WEXEL_METHOD(QRectF, y),
    WEXEL_METHOD(QRectF, width),
    WEXEL_METHOD(QRectF, height),
    WEXEL_METHOD(QRectF, setX),
    WEXEL_METHOD(QRectF, setY),
    WEXEL_METHOD(QRectF, setWidth),
    WEXEL_METHOD(QRectF, setHeight),
    WEXEL_METHOD(QRectF, isValid),
    WEXEL_METHOD(QRectF, isEmpty),
    WEXEL_METHOD(QRectF, topLeft),
    WEXEL_METHOD(QRectF, center),
    WEXEL_METHOD(QRectF, toRect),
};
WEXEL_BINDING_CLASS(QRectF, valueTables<QRectF>(WEXEL_ROWS(rectFConstructors), WEXEL_ROWS(rectFMethods)))

// QVariant

const ConstructorRow variantConstructors[] = {
    constructor<QVariant>(),          constructor<QVariant, int>(),
    constructor<QVariant, bool>(),    constructor<QVariant, double>(),
    constructor<QVariant, const QString &>(),
};
QString variantToString(QVariant *v) { return v->toString(); }
int variantToInt(QVariant *v) { return v->toInt(); }
bool variantToBool(QVariant *v) { return v->toBool(); }
double variantToDouble(QVariant *v) { return v->toDouble(); }
const char *variantTypeName(QVariant *v) { return v->typeName(); }
const MethodRow variantMethods[] = {
    WEXEL_METHOD(QVariant, isValid),
    WEXEL_METHOD(QVariant, isNull),
    WEXEL_METHOD(QVariant, userType),
    WEXEL_ADAPTER(QVariant, typeName, &variantTypeName),
    WEXEL_ADAPTER(QVariant, toString, &variantToString),
    WEXEL_ADAPTER(QVariant, toInt, &variantToInt),
    WEXEL_ADAPTER(QVariant, toBool, &variantToBool),
    WEXEL_ADAPTER(QVariant, toDouble, &variantToDouble),
};
WEXEL_BINDING_CLASS(QVariant, valueTables<QVariant>(WEXEL_ROWS(variantConstructors), WEXEL_ROWS(variantMethods)))

// QRegularExpression

const ConstructorRow regularExpressionConstructors[] = {constructor<QRegularExpression>(),
                                                        constructor<QRegularExpression, const QString &>()};
bool regularExpressionMatches(QRegularExpression *e, const QString &subject)
{
    return e->match(subject).hasMatch();
}
const MethodRow regularExpressionMethods[] = {
    WEXEL_METHOD(QRegularExpression, pattern),
    WEXEL_METHOD(QRegularExpression, setPattern),
    WEXEL_METHOD(QRegularExpression, isValid),
    WEXEL_METHOD(QRegularExpression, errorString),
    WEXEL_ADAPTER(QRegularExpression, hasMatch, &regularExpressionMatches),
};
WEXEL_BINDING_CLASS(QRegularExpression, valueTables<QRegularExpression>(WEXEL_ROWS(regularExpressionConstructors),
                                                                        WEXEL_ROWS(regularExpressionMethods)))

// QEasingCurve

const ConstructorRow easingCurveConstructors[] = {constructor<QEasingCurve>()};
const MethodRow easingCurveMethods[] = {
    WEXEL_METHOD(QEasingCurve, type),
    WEXEL_METHOD(QEasingCurve, valueForProgress),
};
const EnumRow easingCurveEnums[] = {{"Type", &QEasingCurve::staticMetaObject, nullptr, false}};
WEXEL_BINDING_CLASS(QEasingCurve, valueTables<QEasingCurve>(WEXEL_ROWS(easingCurveConstructors),
                                                            WEXEL_ROWS(easingCurveMethods),
                                                            WEXEL_ROWS(easingCurveEnums)))

// Model indexes. A "QModelIndex" object holds a QPersistentModelIndex (see
// IsModelIndex), so its members are the persistent index's.

const ConstructorRow modelIndexConstructors[] = {constructor<QPersistentModelIndex>()};
const MethodRow modelIndexMethods[] = {
    WEXEL_METHOD(QPersistentModelIndex, isValid),
    WEXEL_METHOD(QPersistentModelIndex, row),
    WEXEL_METHOD(QPersistentModelIndex, column),
    WEXEL_METHOD(QPersistentModelIndex, parent),
    WEXEL_METHOD(QPersistentModelIndex, data),
};
WEXEL_BINDING_CLASS(QModelIndex, valueTables<QPersistentModelIndex>(WEXEL_ROWS(modelIndexConstructors),
                                                                    WEXEL_ROWS(modelIndexMethods)))

const ConstructorRow persistentModelIndexConstructors[] = {
    constructor<QPersistentModelIndex>(), constructor<QPersistentModelIndex, const QModelIndex &>()};
const MethodRow persistentModelIndexMethods[] = {
    WEXEL_METHOD(QPersistentModelIndex, isValid),
    WEXEL_METHOD(QPersistentModelIndex, row),
    WEXEL_METHOD(QPersistentModelIndex, column),
    WEXEL_METHOD(QPersistentModelIndex, data),
};
WEXEL_BINDING_CLASS(QPersistentModelIndex, valueTables<QPersistentModelIndex>(
                                               WEXEL_ROWS(persistentModelIndexConstructors),
                                               WEXEL_ROWS(persistentModelIndexMethods)))

// Scopes of flag enums

const Enum::Item dirFilterItems[] = {
    {"Dirs", QDir::Dirs},
    {"Files", QDir::Files},
    {"Drives", QDir::Drives},
    {"NoSymLinks", QDir::NoSymLinks},
    {"AllEntries", QDir::AllEntries},
    {"TypeMask", QDir::TypeMask},
    {"Readable", QDir::Readable},
    {"Writable", QDir::Writable},
    {"Executable", QDir::Executable},
    {"PermissionMask", QDir::PermissionMask},
    {"Modified", QDir::Modified},
    {"Hidden", QDir::Hidden},
    {"System", QDir::System},
    {"AccessMask", QDir::AccessMask},
    {"AllDirs", QDir::AllDirs},
    {"CaseSensitive", QDir::CaseSensitive},
    {"NoDot", QDir::NoDot},
    {"NoDotDot", QDir::NoDotDot},
    {"NoDotAndDotDot", QDir::NoDotAndDotDot},
    {"NoFilter", QDir::NoFilter},
    {nullptr, 0},
};
const Enum::Item dirSortFlagItems[] = {
    {"Name", QDir::Name},
    {"Time", QDir::Time},
    {"Size", QDir::Size},
    {"Unsorted", QDir::Unsorted},
    {"SortByMask", QDir::SortByMask},
    {"DirsFirst", QDir::DirsFirst},
    {"Reversed", QDir::Reversed},
    {"IgnoreCase", QDir::IgnoreCase},
    {"DirsLast", QDir::DirsLast},
    {"LocaleAware", QDir::LocaleAware},
    {"Type", QDir::Type},
    {"NoSort", QDir::NoSort},
    {nullptr, 0},
};
const EnumRow dirEnums[] = {{"Filter", nullptr, dirFilterItems, false},
                            {"SortFlag", nullptr, dirSortFlagItems, false}};
const ConstructorRow dirConstructors[] = {constructor<QDir, const QString &>()};
const MethodRow dirMethods[] = {
    WEXEL_METHOD(QDir, path),
    WEXEL_METHOD(QDir, absolutePath),
    WEXEL_OVERLOAD(QDir, exists, bool (QDir::*)() const),
};
WEXEL_BINDING_CLASS(QDir, valueTables<QDir>(WEXEL_ROWS(dirConstructors), WEXEL_ROWS(dirMethods),
                                            WEXEL_ROWS(dirEnums)))

const Enum::Item openModeFlagItems[] = {
    {"NotOpen", QIODeviceBase::NotOpen},
    {"ReadOnly", QIODeviceBase::ReadOnly},
    {"WriteOnly", QIODeviceBase::WriteOnly},
    {"ReadWrite", QIODeviceBase::ReadWrite},
    {"Append", QIODeviceBase::Append},
    {"Truncate", QIODeviceBase::Truncate},
    {"Text", QIODeviceBase::Text},
    {"Unbuffered", QIODeviceBase::Unbuffered},
    {"NewOnly", QIODeviceBase::NewOnly},
    {"ExistingOnly", QIODeviceBase::ExistingOnly},
    {nullptr, 0},
};
const EnumRow ioDeviceBaseEnums[] = {{"OpenModeFlag", nullptr, openModeFlagItems, false}};
// Only a scope: Qt's own class cannot be made or destroyed from outside.
Tables ioDeviceBaseTables()
{
    Tables t;
    t.enums = ioDeviceBaseEnums;
    t.numEnums = 1;
    return t;
}
WEXEL_BINDING_CLASS(QIODeviceBase, ioDeviceBaseTables())

const Enum::Item fileHandleFlagItems[] = {
    {"AutoCloseHandle", QFileDevice::AutoCloseHandle},
    {"DontCloseHandle", QFileDevice::DontCloseHandle},
    {nullptr, 0},
};
const Enum::Item permissionItems[] = {
    {"ReadOwner", QFileDevice::ReadOwner}, {"WriteOwner", QFileDevice::WriteOwner},
    {"ExeOwner", QFileDevice::ExeOwner},   {"ReadUser", QFileDevice::ReadUser},
    {"WriteUser", QFileDevice::WriteUser}, {"ExeUser", QFileDevice::ExeUser},
    {"ReadGroup", QFileDevice::ReadGroup}, {"WriteGroup", QFileDevice::WriteGroup},
    {"ExeGroup", QFileDevice::ExeGroup},   {"ReadOther", QFileDevice::ReadOther},
    {"WriteOther", QFileDevice::WriteOther}, {"ExeOther", QFileDevice::ExeOther},
    {nullptr, 0},
};
const EnumRow fileDeviceEnums[] = {{"FileHandleFlag", nullptr, fileHandleFlagItems, false},
                                   {"Permission", nullptr, permissionItems, false}};
const MethodRow fileDeviceMethods[] = {
    WEXEL_METHOD(QFileDevice, fileName),
    WEXEL_METHOD(QFileDevice, permissions),
    WEXEL_METHOD(QFileDevice, isOpen),
};
WEXEL_BINDING_CLASS(QFileDevice, qobjectTables<QFileDevice>(WEXEL_ROWS(fileDeviceMethods), WEXEL_ROWS(fileDeviceEnums)))

const EnumRow libraryEnums[] = {{"LoadHint", nullptr, nullptr, false}};
const MethodRow libraryMethods[] = {
    WEXEL_METHOD(QLibrary, fileName),
    WEXEL_METHOD(QLibrary, isLoaded),
    WEXEL_METHOD(QLibrary, loadHints),
};
WEXEL_BINDING_CLASS(QLibrary, qobjectTables<QLibrary>(WEXEL_ROWS(libraryMethods), WEXEL_ROWS(libraryEnums)))

// The Qt namespace with the flag enums the hook's functions and casts use,
// and the enums the bound members take.
const EnumRow qtEnums[] = {
    {"AlignmentFlag", nullptr, nullptr, false},
    {"DockWidgetArea", nullptr, nullptr, false},
    {"DropAction", nullptr, nullptr, false},
    {"ItemFlag", nullptr, nullptr, false},
    {"InputMethodHint", nullptr, nullptr, false},
    {"KeyboardModifier", nullptr, nullptr, true},
    {"MatchFlag", nullptr, nullptr, false},
    {"MouseButton", nullptr, nullptr, true},
    {"Orientation", nullptr, nullptr, false},
    {"TextInteractionFlag", nullptr, nullptr, false},
    {"ToolBarArea", nullptr, nullptr, false},
    {"WindowState", nullptr, nullptr, false},
    {"WindowType", nullptr, nullptr, false},
    {"CaseSensitivity", nullptr, nullptr, false},
    {"Key", nullptr, nullptr, false},
    {"BrushStyle", nullptr, nullptr, false},
    {"PenStyle", nullptr, nullptr, false},
    {"PenCapStyle", nullptr, nullptr, false},
    {"PenJoinStyle", nullptr, nullptr, false},
    {"CursorShape", nullptr, nullptr, false},
    {"CheckState", nullptr, nullptr, false},
};
Tables qtNamespaceTables()
{
    Tables t;
    t.metaObject = &Qt::staticMetaObject;
    t.enums = qtEnums;
    t.numEnums = int(sizeof(qtEnums) / sizeof(qtEnums[0]));
    return t;
}
WEXEL_BINDING_CLASS(Qt, qtNamespaceTables())

} // namespace

void wexelinit_qnamespace() { new WexelClass_Qt; }
void wexelinit_qobject() { new WexelClass_QObject; new WexelClass_QMetaObject; }
void wexelinit_qstring() { new WexelClass_QString; }
void wexelinit_qchar() { new WexelClass_QChar; new WexelClass_QLatin1Char; }
void wexelinit_qbytearray() { new WexelClass_QByteArray; }
void wexelinit_qbitarray() { new WexelClass_QBitArray; }
void wexelinit_qdatetime() { new WexelClass_QDate; new WexelClass_QTime; new WexelClass_QDateTime; }
void wexelinit_qurl() { new WexelClass_QUrl; }
void wexelinit_qpoint() { new WexelClass_QPoint; new WexelClass_QPointF; }
void wexelinit_qsize() { new WexelClass_QSize; new WexelClass_QSizeF; }
void wexelinit_qrect() { new WexelClass_QRect; new WexelClass_QRectF; }
void wexelinit_qvariant() { new WexelClass_QVariant; }
void wexelinit_qregularexpression() { new WexelClass_QRegularExpression; }
void wexelinit_qeasingcurve() { new WexelClass_QEasingCurve; }
void wexelinit_qabstractitemmodel() { new WexelClass_QModelIndex; new WexelClass_QPersistentModelIndex; }
void wexelinit_qdir() { new WexelClass_QDir; }
void wexelinit_qiodevicebase() { new WexelClass_QIODeviceBase; }
void wexelinit_qfiledevice() { new WexelClass_QFileDevice; }
void wexelinit_qlibrary() { new WexelClass_QLibrary; }

} // namespace Wexel
