#ifndef WEXEL_QTWRAPPER_OBJECTWATCHER_H
#define WEXEL_QTWRAPPER_OBJECTWATCHER_H

struct QMetaObject;
class QObject;

namespace Wexel {
namespace QtWrapper {

// Learns of every QObject made or destroyed in any thread through Qt's
// object hooks, keeping hooks installed before it, and tells listeners, on
// the thread that called init, of each new object of their class or a
// subclass, once. Creations are announced in batches by one posted event.
class ObjectWatcher
{
public:
    template<typename T>
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notify(T *object) = 0;
    };

    static void init();
    static void cleanup();
    // Also hears at once of every live announced object of the class.
    static void addListener(const QMetaObject *meta, Listener<QObject> *listener);
    static void removeListener(const QMetaObject *meta, Listener<QObject> *listener);

    // Objects created since the last announcement, and announced ones alive.
    static int numPending();
    static int numKnown();
};

void objectCreated(QObject *object);
void objectDestroyed(QObject *object);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_OBJECTWATCHER_H
