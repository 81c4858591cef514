#ifndef WEXEL_QTWRAPPER_SIGNALCATCHER_H
#define WEXEL_QTWRAPPER_SIGNALCATCHER_H

#include "objectlist.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <unordered_map>

namespace Wexel {

// Sees every signal emission of the GUI thread through Qt's signal spy
// while it exists, and re-emits those whose signal name a handler or a
// wait asked for. At most one exists; while none does, Qt's spy is unset
// and emissions cost nothing extra.
class SignalCatcher : public QObject
{
    Q_OBJECT

public:
    static SignalCatcher *create(QObject *parent);
    static SignalCatcher *instance();
    static void destroy();

    explicit SignalCatcher(QObject *parent = nullptr);
    ~SignalCatcher() override;

    // The signal names worth re-emitting; every other emission stops at one
    // set lookup.
    void setWatchedSignalNames(const QSet<QString> &names)
    {
        m_watched = names;
        ++m_generation;
    }

    static void onSignalBegin(QObject *caller, int signalIndex, void **argv);
    // The signal at that position among the class's signals, inherited ones
    // first; invalid when there are fewer.
    static QMetaMethod signalMethod(const QMetaObject *meta, int signalIndex);
    // Normalized as every caught signature is; empty for no such signal.
    static QString signature(QObject *object, int signalIndex);
    // One script value per parameter of the emission, copied out of it.
    static ObjectList argumentValues(QObject *sender, int signalIndex, void **argv);
    static bool isPointerType(const QByteArray &typeName);
    static bool isValidSignature(QObject *object, const QString &signature);
    // The class's signals whose name starts with the requested one's.
    static QStringList listSimilarSignals(QObject *object, const QString &signature);

Q_SIGNALS:
    void caughtSignal(QObject *sender, const QString &signature, int signalIndex, void **argv);

private:
    struct Caught
    {
        QString signature;
        QString name;
        // Whether the name is watched, as of that generation of the set.
        bool watched = false;
        quint64 generation = 0;
    };
    // Per class and signal: the walk and the normalization run once, the
    // name's lookup once per change of the watched names.
    Caught &caught(const QMetaObject *meta, int signalIndex);

    struct Key
    {
        const QMetaObject *meta;
        int index;
        bool operator==(const Key &other) const { return meta == other.meta && index == other.index; }
    };
    struct KeyHash
    {
        size_t operator()(const Key &key) const;
    };
    // A small table in front of the full cache, whose entries never move.
    struct Memo
    {
        const QMetaObject *meta = nullptr;
        int index = -1;
        Caught *entry = nullptr;
    };
    static constexpr size_t MemoSize = 256;

    static SignalCatcher *m_instance;
    // The GUI thread's, taken when made there; other threads never match.
    Qt::HANDLE m_guiThread = nullptr;
    QSet<QString> m_watched;
    quint64 m_generation = 1;
    std::unordered_map<Key, Caught, KeyHash> m_cache;
    Memo m_memo[MemoSize];
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SIGNALCATCHER_H
