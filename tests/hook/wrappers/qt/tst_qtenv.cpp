#include "inspector.h"
#include "qtenv.h"
#include "qthookfixture.h"
#include "widgetinputfixture.h"
#include "qtwrapperinterface.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

using namespace Wexel;

namespace {
// A widget class no script class is made for.
class UnknownClassWidget : public QWidget
{
    Q_OBJECT
};

class PressRecorder : public QWidget
{
    Q_OBJECT

public:
    QStringList events;

protected:
    void mousePressEvent(QMouseEvent *event) override { record("press", event); }
    void mouseReleaseEvent(QMouseEvent *event) override { record("release", event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { record("double", event); }

private:
    void record(const char *what, QMouseEvent *event)
    {
        events << QStringLiteral("%1 %2,%3 %4")
                      .arg(QLatin1String(what))
                      .arg(event->position().toPoint().x())
                      .arg(event->position().toPoint().y())
                      .arg(int(event->button()));
    }
};
}

class tst_QtEnv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logPrefix();
    void queryInterface_data();
    void queryInterface();
    void adapterFacet();
    void rectWithoutClass();
    void loggerError();
    void loggerLevels();
    void interfaceStrings();
    void hostInterfaces();
    void clicks();
};

void tst_QtEnv::initTestCase()
{
    // Points the wrapper log at the fixture's file before anything logs;
    // the widget classes let clicks map their points.
    WidgetInput::registerOnce();
}

void tst_QtEnv::logPrefix()
{
    QCOMPARE(qtWrapperLogPrefix(QStringLiteral("/opt/sdk/installer"), 4711), std::string("installer[4711]"));
}

void tst_QtEnv::queryInterface_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("facet");

    QTest::newRow("graphicsitems") << QByteArray("graphicsitems") << "graphics";
    QTest::newRow("qtobjectname") << QByteArray("qtobjectname") << "name";
    QTest::newRow("other case of qtwrapper") << QByteArray("QtWrapper") << "";
    QTest::newRow("other case of graphicsitems") << QByteArray("graphicsItems") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    // No adapter exists outside a fixture.
    QTest::newRow("qtwrapper before the adapter") << QByteArray("qtwrapper") << "";
}

void tst_QtEnv::queryInterface()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, facet);

    auto *env = static_cast<QtWrapper::QtEnv *>(currentEnv());
    void *expected = nullptr;
    if (facet == QLatin1String("graphics"))
        expected = static_cast<QGraphicsItemInterface *>(env);
    else if (facet == QLatin1String("name"))
        expected = static_cast<QtObjectNameInterface *>(env);
    QCOMPARE(env->queryInterface(name.constData()), expected);
}

void tst_QtEnv::adapterFacet()
{
    QtHookFixture fixture;
    QCOMPARE(currentEnv()->queryInterface("qtwrapper"),
             static_cast<void *>(static_cast<QtWrapperInterface *>(&fixture.application())));
}

void tst_QtEnv::rectWithoutClass()
{
    UnknownClassWidget widget;
    int x = 7, y = 8, width = 9, height = 10;
    QVERIFY(!currentEnv()->rect(&widget, &x, &y, &width, &height));
    QVERIFY(!currentEnv()->rect(nullptr, &x, &y, &width, &height));
    QCOMPARE(QList<int>({x, y, width, height}), QList<int>({7, 8, 9, 10}));
    QVERIFY(!Inspector::self()->type(QStringLiteral("UnknownClassWidget")));
}

void tst_QtEnv::loggerError()
{
    QtHookFixture fixture;
    Inspector::self()->setError(QString());
    currentEnv()->log()->error(IString("abc"));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("abc"));
    const QList<QByteArray> lines = fixture.takeLog().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().endsWith("]: abc"));
}

void tst_QtEnv::loggerLevels()
{
    QtHookFixture fixture;
    Inspector::self()->setError(QStringLiteral("before"));
    ExtensionLog *log = currentEnv()->log();
    log->info(IString("one"));
    log->warning(IString("two"));
    log->systemError(IString("three"));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("before"));
    const QByteArray text = fixture.takeLog();
    QVERIFY(text.contains("]: one\n"));
    QVERIFY(text.contains("]: two\n"));
    QVERIFY(text.contains("]: three\n"));
    currentEnv()->setError(IString("set \xc3\xa4"));
    QCOMPARE(Inspector::self()->lastError(), QString::fromUtf8("set \xc3\xa4"));
}

void tst_QtEnv::interfaceStrings()
{
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    QCOMPARE(QByteArray(makeIString(withNul).utf8()), QByteArray("ab"));
    QCOMPARE(QByteArray(makeIString(QString::fromUtf8("\xc3\xa4")).utf8()), QByteArray("\xc3\xa4"));
    QCOMPARE(QByteArray(IString().utf8()), QByteArray(""));
    QVERIFY(IString("x") == IString::fromUtf8("x"));
    QVERIFY(IString() == IString(""));
    QVERIFY(IString("x") != IString("y"));
}

void tst_QtEnv::hostInterfaces()
{
    auto *graphics = static_cast<QGraphicsItemInterface *>(currentEnv()->queryInterface("graphicsitems"));
    graphics->setIgnoreAllItems(true);
    QVERIFY(QtWrapper::QtEnv::ignoreAllItems());
    graphics->setIgnoreAllItems(false);
    QVERIFY(!QtWrapper::QtEnv::ignoreAllItems());

    auto *names = static_cast<QtObjectNameInterface *>(currentEnv()->queryInterface("qtobjectname"));
    QCOMPARE(names->qualifiedObjectName(nullptr), QString());

    void *memory = currentEnv()->allocateMemory(16);
    QVERIFY(memory);
    currentEnv()->freeMemory(memory);
}

void tst_QtEnv::clicks()
{
    QtHookFixture fixture;
    PressRecorder widget;
    widget.resize(40, 30);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The replay posts its events: they arrive from the event loop.
    QVERIFY(currentEnv()->click(&widget, 3, 4, 0, Qt::LeftButton));
    QTRY_COMPARE(widget.events, QStringList({"press 3,4 1", "release 3,4 1"}));
    widget.events.clear();
    QVERIFY(currentEnv()->doubleclick(&widget, 5, 6, 0, Qt::RightButton));
    QTRY_COMPARE(widget.events, QStringList({"press 5,6 2", "release 5,6 2", "double 5,6 2", "release 5,6 2"}));
    QVERIFY(!currentEnv()->click(nullptr, 0, 0, 0, Qt::LeftButton));
    QVERIFY(!currentEnv()->openContextMenu(nullptr, 0, 0, 0));
}

QTEST_MAIN(tst_QtEnv)
#include "tst_qtenv.moc"
