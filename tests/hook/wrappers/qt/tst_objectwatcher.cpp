#include "objectwatcher.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/private/qhooks_p.h>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <memory>
#include <vector>

using namespace Wexel::QtWrapper;

namespace {

// The hooks another tool put in before the watcher came.
std::atomic<int> s_earlierAdds{0};
std::atomic<int> s_earlierRemoves{0};
// How many objects were pending when the earlier hook ran for the last one.
std::atomic<int> s_pendingSeenByEarlier{-1};
QHooks::AddQObjectCallback s_originalAdd = nullptr;
QHooks::RemoveQObjectCallback s_originalRemove = nullptr;

void earlierAdd(QObject *object)
{
    ++s_earlierAdds;
    s_pendingSeenByEarlier = ObjectWatcher::numPending();
    if (s_originalAdd)
        s_originalAdd(object);
}

void earlierRemove(QObject *object)
{
    ++s_earlierRemoves;
    if (s_originalRemove)
        s_originalRemove(object);
}

class Recorder : public ObjectWatcher::Listener<QObject>
{
public:
    void notify(QObject *object) override
    {
        heard.append(object);
        classes.append(QString::fromLatin1(object->metaObject()->className()));
    }
    QList<QObject *> heard;
    QStringList classes;
};

// Counts the watcher's announcements as they are delivered.
class AnnouncementCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::User)
            ++announcements;
        return false;
    }
    int announcements = 0;
};

} // namespace

// The watcher over Qt's object hooks: one per process, so one test binary.
class tst_ObjectWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        s_originalAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
        s_originalRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&earlierAdd);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&earlierRemove);
        ObjectWatcher::init();
        QCoreApplication::processEvents();
    }

    void manyCreationsOneAnnouncement()
    {
        AnnouncementCounter counter;
        qApp->installEventFilter(&counter);
        QCoreApplication::processEvents();
        const int known = ObjectWatcher::numKnown();
        std::vector<std::unique_ptr<QObject>> objects;
        for (int i = 0; i < 100; ++i)
            objects.push_back(std::make_unique<QObject>());
        QCOMPARE(ObjectWatcher::numPending(), 100);
        counter.announcements = 0;
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        QCOMPARE(counter.announcements, 1);
        QCOMPARE(ObjectWatcher::numPending(), 0);
        QCOMPARE(ObjectWatcher::numKnown(), known + 100);
        objects.clear();
        QCOMPARE(ObjectWatcher::numKnown(), known);
    }

    void goneBeforeItsAnnouncementLeavesNoTrace()
    {
        Recorder recorder;
        ObjectWatcher::addListener(&QObject::staticMetaObject, &recorder);
        recorder.heard.clear();
        QCoreApplication::processEvents();
        recorder.heard.clear();
        const int known = ObjectWatcher::numKnown();
        QObject *fleeting = new QObject;
        QCOMPARE(ObjectWatcher::numPending(), 1);
        delete fleeting;
        QCOMPARE(ObjectWatcher::numPending(), 0);
        QCoreApplication::processEvents();
        QVERIFY(recorder.heard.isEmpty());
        QCOMPARE(ObjectWatcher::numKnown(), known);
        ObjectWatcher::removeListener(&QObject::staticMetaObject, &recorder);
    }

    void widgetListenerHearsEachButtonOnce()
    {
        QPushButton earlier;
        QCoreApplication::processEvents();
        Recorder recorder;
        ObjectWatcher::addListener(&QWidget::staticMetaObject, &recorder);
        // At registration: every live announced widget.
        QVERIFY(recorder.heard.contains(&earlier));
        QCOMPARE(recorder.heard.count(&earlier), 1);
        recorder.heard.clear();
        recorder.classes.clear();

        QPushButton later;
        QObject plain;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(recorder.heard.count(&later), 1);
        QCOMPARE(recorder.classes.at(recorder.heard.indexOf(&later)), QStringLiteral("QPushButton"));
        QVERIFY(!recorder.heard.contains(&plain));
        QVERIFY(!recorder.heard.contains(&earlier));
        ObjectWatcher::removeListener(&QWidget::staticMetaObject, &recorder);
        ObjectWatcher::removeListener(&QWidget::staticMetaObject, &recorder);

        QPushButton unheard;
        QCoreApplication::processEvents();
        QVERIFY(!recorder.heard.contains(&unheard));
    }

    void workerThreadObjectsAreAnnouncedHere()
    {
        Recorder recorder;
        ObjectWatcher::addListener(&QThread::staticMetaObject, &recorder);
        recorder.heard.clear();
        QThread worker;
        QThread *made = nullptr;
        QObject::connect(&worker, &QThread::started, [&] { made = new QThread; });
        worker.start();
        worker.quit();
        worker.wait();
        QVERIFY(made);
        QTRY_VERIFY(recorder.heard.contains(made));
        QVERIFY(!recorder.heard.contains(&worker) || recorder.heard.count(&worker) == 1);
        ObjectWatcher::removeListener(&QThread::staticMetaObject, &recorder);
        delete made;
    }

    void listenerMayDestroyWhatItHears()
    {
        class Destroyer : public ObjectWatcher::Listener<QObject>
        {
        public:
            void notify(QObject *object) override
            {
                if (object->objectName() == QLatin1String("doomed")) {
                    ++heard;
                    delete object;
                }
            }
            int heard = 0;
        } destroyer;
        // Told first: the most-derived class comes before its bases.
        ObjectWatcher::addListener(&QTimer::staticMetaObject, &destroyer);
        Recorder after;
        ObjectWatcher::addListener(&QObject::staticMetaObject, &after);
        after.heard.clear();
        auto *doomed = new QTimer;
        doomed->setObjectName(QStringLiteral("doomed"));
        QCoreApplication::processEvents();
        QCOMPARE(destroyer.heard, 1);
        QVERIFY(!after.heard.contains(doomed));
        ObjectWatcher::removeListener(&QTimer::staticMetaObject, &destroyer);
        ObjectWatcher::removeListener(&QObject::staticMetaObject, &after);
    }

    void earlierHooksRunFirst()
    {
        const int adds = s_earlierAdds;
        const int removes = s_earlierRemoves;
        const int pending = ObjectWatcher::numPending();
        auto *object = new QObject;
        QCOMPARE(s_earlierAdds - adds, 1);
        // The earlier hook ran before the watcher filed the object.
        QCOMPARE(int(s_pendingSeenByEarlier), pending);
        delete object;
        QCOMPARE(s_earlierRemoves - removes, 1);
    }
};

QTEST_MAIN(tst_ObjectWatcher)
#include "tst_objectwatcher.moc"
