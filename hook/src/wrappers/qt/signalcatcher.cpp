#include "signalcatcher.h"

#include "class.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtvaluetypes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/private/qobject_p.h>

#include <utility>

namespace Wexel {

SignalCatcher *SignalCatcher::m_instance = nullptr;

namespace {

QByteArray normalizeSignature(const QByteArray &signature)
{
    QString text = QString::fromUtf8(QMetaObject::normalizedSignature(signature.constData()));
    text.replace(QLatin1String("qlonglong"), QLatin1String("qint64"));
    text.replace(QLatin1String("qulonglong"), QLatin1String("quint64"));
    return text.toUtf8();
}

bool isUserDeclaredEnum(int typeId)
{
    return typeId > 0xffff && (QMetaType(typeId).flags() & QMetaType::IsEnumeration);
}

QString signatureOfMetaMethod(const QMetaMethod &method)
{
    const QByteArray signature = method.methodSignature();
    if (signature.isEmpty())
        return QString();
    return QString::fromUtf8(normalizeSignature(signature));
}

QString nameOf(const QString &signature)
{
    const int paren = signature.indexOf(QLatin1Char('('));
    return paren < 0 ? signature : signature.left(paren);
}

void signalBegin(QObject *caller, int signalIndex, void **argv)
{
    SignalCatcher::onSignalBegin(caller, signalIndex, argv);
}

QSignalSpyCallbackSet s_callbacks = {signalBegin, nullptr, nullptr, nullptr};

SharedPtr<Object> argumentValue(const QMetaType &type, const QByteArray &typeName, void *value)
{
    Inspector *inspector = Inspector::self();
    switch (type.id()) {
    case QMetaType::Bool:
        return inspector->createPrimitive(*static_cast<bool *>(value));
    case QMetaType::Int:
        return inspector->createPrimitive(*static_cast<int *>(value));
    case QMetaType::UInt:
        return inspector->createPrimitive(static_cast<long long>(*static_cast<unsigned int *>(value)));
    case QMetaType::LongLong:
        return inspector->createPrimitive(*static_cast<long long *>(value));
    case QMetaType::Double:
        return inspector->createPrimitive(*static_cast<double *>(value));
    case QMetaType::QString:
        return inspector->createPrimitive(*static_cast<QString *>(value));
    case QMetaType::Long:
        return inspector->createPrimitive(*static_cast<long *>(value));
    case QMetaType::Float:
        return inspector->createPrimitive(double(*static_cast<float *>(value)));
    default:
        break;
    }
    if (const Class *cls = inspector->type(QString::fromLatin1(typeName))) {
        if (SignalCatcher::isPointerType(typeName)) {
            void *pointer = *static_cast<void **>(value);
            // A QObject gets its filed wrapper, which loses its pointer when
            // the object goes, instead of one that would dangle.
            if (pointer && (type.flags() & QMetaType::PointerToQObject))
                return QtWrapper::wrapAndRegisterQObject(static_cast<QObject *>(pointer));
            return cls->wrap(pointer, ObjectAttribute::Pointer());
        }
        if (type.isValid()) {
            void *held = QtWrapper::convertedCopy(type.id(), value);
            SharedPtr<Object> copy = cls->wrap(held ? held : type.create(value), ObjectAttribute::Value());
            if (copy)
                copy->setAutoDelete(true);
            return copy;
        }
    } else if (isUserDeclaredEnum(type.id())) {
        return inspector->createPrimitive(*static_cast<int *>(value));
    }
    // Without a meta-type nothing could copy the value out of the emission.
    return inspector->createPrimitive(QStringLiteral("Object of type '%1'").arg(QString::fromLatin1(typeName)));
}

} // namespace

SignalCatcher *SignalCatcher::create(QObject *parent)
{
    if (!m_instance)
        new SignalCatcher(parent);
    return m_instance;
}

SignalCatcher *SignalCatcher::instance()
{
    return m_instance;
}

void SignalCatcher::destroy()
{
    delete m_instance;
}

SignalCatcher::SignalCatcher(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Wexel::SignalCatcher"));
    m_instance = this;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        m_guiThread = QThread::currentThreadId();
    qt_register_signal_spy_callbacks(&s_callbacks);
}

SignalCatcher::~SignalCatcher()
{
    qt_register_signal_spy_callbacks(nullptr);
    m_instance = nullptr;
}

void SignalCatcher::onSignalBegin(QObject *caller, int signalIndex, void **argv)
{
    if (QCoreApplication::closingDown())
        return;
    SignalCatcher *catcher = m_instance;
    // Other threads stop before touching anything of the catcher's.
    if (!catcher || !catcher->m_guiThread || QThread::currentThreadId() != catcher->m_guiThread)
        return;
    if (caller == catcher)
        return;
    Caught &entry = catcher->caught(caller->metaObject(), signalIndex);
    if (entry.generation != catcher->m_generation) {
        entry.watched = !entry.signature.isEmpty() && catcher->m_watched.contains(entry.name);
        entry.generation = catcher->m_generation;
    }
    if (!entry.watched)
        return;
    // A copy: a handler's own emissions may grow the cache meanwhile.
    const QString signature = entry.signature;
    Q_EMIT catcher->caughtSignal(caller, signature, signalIndex, argv);
}

size_t SignalCatcher::KeyHash::operator()(const Key &key) const
{
    return (reinterpret_cast<quintptr>(key.meta) >> 4) ^ (size_t(key.index) * 0x9e3779b9u);
}

SignalCatcher::Caught &SignalCatcher::caught(const QMetaObject *meta, int signalIndex)
{
    const Key key{meta, signalIndex};
    Memo &memo = m_memo[KeyHash()(key) % MemoSize];
    if (memo.meta == meta && memo.index == signalIndex)
        return *memo.entry;
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        Caught entry;
        if (meta)
            entry.signature = signatureOfMetaMethod(signalMethod(meta, signalIndex));
        entry.name = nameOf(entry.signature);
        it = m_cache.emplace(key, std::move(entry)).first;
    }
    memo = Memo{meta, signalIndex, &it->second};
    return it->second;
}

QMetaMethod SignalCatcher::signalMethod(const QMetaObject *meta, int signalIndex)
{
    int count = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        if (count == signalIndex)
            return method;
        ++count;
    }
    return QMetaMethod();
}

QString SignalCatcher::signature(QObject *object, int signalIndex)
{
    return signatureOfMetaMethod(signalMethod(object->metaObject(), signalIndex));
}

ObjectList SignalCatcher::argumentValues(QObject *sender, int signalIndex, void **argv)
{
    ObjectList values;
    const QMetaObject *meta = sender ? sender->metaObject() : nullptr;
    if (!meta || signalIndex >= meta->methodCount())
        return values;
    const QMetaMethod method = signalMethod(meta, signalIndex);
    for (int i = 0; i < method.parameterCount(); ++i)
        values.push_back(argumentValue(method.parameterMetaType(i), method.parameterTypeName(i), argv[i + 1]));
    return values;
}

bool SignalCatcher::isPointerType(const QByteArray &typeName)
{
    return typeName.endsWith('*');
}

bool SignalCatcher::isValidSignature(QObject *object, const QString &signature)
{
    const QMetaObject *meta = object ? object->metaObject() : nullptr;
    if (!meta)
        return false;
    const QByteArray wanted = normalizeSignature(signature.toUtf8());
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && normalizeSignature(method.methodSignature()) == wanted)
            return true;
    }
    return false;
}

QStringList SignalCatcher::listSimilarSignals(QObject *object, const QString &signature)
{
    QStringList similar;
    const QMetaObject *meta = object ? object->metaObject() : nullptr;
    const QString wanted = QString::fromUtf8(normalizeSignature(signature.toUtf8()));
    const int paren = wanted.indexOf(QLatin1Char('('));
    if (!meta || paren < 0)
        return similar;
    const QString name = wanted.left(paren);
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QString candidate = signatureOfMetaMethod(method);
        if (candidate.startsWith(name))
            similar.append(candidate);
    }
    return similar;
}

} // namespace Wexel
