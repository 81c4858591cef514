#ifndef WEXEL_QTWRAPPER_SIGNALSOURCE_H
#define WEXEL_QTWRAPPER_SIGNALSOURCE_H

#include <QtCore/QPointer>
#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// What a script signal handler listens to: one signal of one object, or of
// every object that matches a multi-property name (a lazy source, without
// object). The order key is the object's address taken when the source was
// made, so a destroyed object does not move its entries in a sorted map.
class SignalSource
{
public:
    SignalSource() = default;
    SignalSource(QObject *object, const QString &name, const QString &signature);

    bool operator<(const SignalSource &other) const;
    bool operator==(const SignalSource &other) const;

    bool matches(const QString &signature, QObject *sender) const;
    bool matchesSignalSignature(const QString &signature) const { return m_signature == signature; }
    bool matchesObject(QObject *sender) const;
    bool matchesObjectByName(QObject *sender) const;

    QString signalSignature() const { return m_signature; }
    // The signature up to its first "(".
    QString signalName() const;
    // The lazy name, or the watched object's real name while it lives.
    QString objectName() const;
    QObject *object() const { return m_object.data(); }
    quintptr address() const { return m_address; }
    bool isLazy() const { return m_address == 0; }

private:
    QPointer<QObject> m_object;
    quintptr m_address = 0;
    QString m_name;
    QString m_signature;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SIGNALSOURCE_H
