#include "class.h"
#include "globalclass.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "method.h"
#include "qtwrapper.h"
#include "qtwrapperregistration.h"
#include "qtwrapperstartup.h"
#include "runnerglobalcall.h"
#include "widgetinputfixture.h"
#include "wrapperlog.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextBrowser>

using namespace Wexel;
using namespace Wexel::QtWrapper;

// The registration as the start-up runs it, in its order: every typed
// function finds the class it names, and each object form acts on a real
// widget of that class.
class tst_QtWrapperRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyParameterHasItsClass();
    void objectForms_data();
    void objectForms();

private:
    QTemporaryDir m_dir;
    QString m_log;
};

void tst_QtWrapperRegistration::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("wrapper.log"));
    qputenv("WEXEL_LOG_WRAPPER_FILE", QFile::encodeName(m_log));
    qputenv("WEXEL_CURSOR_ANIMATION", "0");
    static std::unique_ptr<WrapperLog> log(WrapperLog::createWrapperLog(std::string()));
    auto *adapter = new Application(false);
    adapter->setWrapperConfig(createWrapperConfig());
    adapter->qtwrapperinit(log.get());
    QVERIFY(!registrationRows().isEmpty());
}

void tst_QtWrapperRegistration::everyParameterHasItsClass()
{
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QVERIFY2(!log.contains("Trying to register PropertyValue Delegate for unknown Class"), log.constData());

    const Class *global = Inspector::self()->globalClass();
    QStringList undefined;
    for (int i = 0; i < global->numMethods(); ++i) {
        const Method *method = global->method(i);
        if (!method)
            continue;
        int position = 0;
        for (const Argument &argument : method->signature()) {
            if (!argument.type() || argument.type()->className() == QLatin1String("undefined"))
                undefined << QStringLiteral("%1 parameter %2 (%3)").arg(method->name()).arg(position).arg(argument.name());
            ++position;
        }
    }
    QVERIFY2(undefined.isEmpty(), qPrintable(undefined.join(QLatin1Char('\n'))));
}

void tst_QtWrapperRegistration::objectForms_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("firstClass");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("ints");
    QTest::addColumn<QString>("effect");

    QTest::newRow("clickButton") << "clickButton" << "QAbstractButton" << "button" << QStringList() << QList<int>()
                                 << "clicked 1";
    QTest::newRow("mouseClick") << "mouseClick" << "QWidget" << "button" << QStringList() << QList<int>()
                                << "clicked 1";
    QTest::newRow("setFocus") << "setFocus" << "QWidget" << "edit" << QStringList() << QList<int>() << "focus";
    QTest::newRow("type") << "type" << "QWidget" << "edit" << QStringList{"abc"} << QList<int>() << "text abc";
    QTest::newRow("spinUp") << "spinUp" << "QAbstractSpinBox" << "spin" << QStringList() << QList<int>()
                            << "value 1";
    QTest::newRow("spinDown") << "spinDown" << "QAbstractSpinBox" << "spin" << QStringList() << QList<int>()
                              << "value -1";
    QTest::newRow("activateLink on a label") << "activateLink" << "QLabel" << "label"
                                             << QStringList{"https://example.test/a"} << QList<int>()
                                             << "link https://example.test/a";
    QTest::newRow("activateLink on a text browser") << "activateLink" << "QTextBrowser" << "browser"
                                                    << QStringList{"https://example.test/b"} << QList<int>()
                                                    << "link https://example.test/b";
    QTest::newRow("clickTab") << "clickTab" << "QWidget" << "tabs" << QStringList{"Second"} << QList<int>()
                              << "tab 1";
    QTest::newRow("setWindowState") << "setWindowState" << "QWidget" << "button" << QStringList() << QList<int>{2}
                                    << "maximized";
}

void tst_QtWrapperRegistration::objectForms()
{
    QFETCH(QString, function);
    QFETCH(QString, firstClass);
    QFETCH(QString, widget);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, ints);
    QFETCH(QString, effect);

    TestSupport::HookTestSeam seam(Application::self());
    TestSupport::RunnerGlobalCall runner(seam);
    QStringList effects;
    std::unique_ptr<QWidget> subject;
    if (widget == QLatin1String("button")) {
        auto *button = new QPushButton(QStringLiteral("Go"));
        connect(button, &QPushButton::clicked, [&effects] { effects << QStringLiteral("clicked 1"); });
        subject.reset(button);
    } else if (widget == QLatin1String("edit")) {
        subject.reset(new QLineEdit);
    } else if (widget == QLatin1String("spin")) {
        auto *spin = new QSpinBox;
        spin->setRange(-10, 10);
        subject.reset(spin);
    } else if (widget == QLatin1String("label")) {
        auto *label = new QLabel(QStringLiteral("<a href=\"x\">x</a>"));
        connect(label, &QLabel::linkActivated, [&effects](const QString &url) { effects << "link " + url; });
        subject.reset(label);
    } else if (widget == QLatin1String("browser")) {
        auto *browser = new QTextBrowser;
        connect(browser, &QTextBrowser::anchorClicked,
                [&effects](const QUrl &url) { effects << "link " + url.toString(); });
        subject.reset(browser);
    } else {
        auto *tabs = new QTabBar;
        tabs->addTab(QStringLiteral("First"));
        tabs->addTab(QStringLiteral("Second"));
        subject.reset(tabs);
    }
    QVERIFY(WidgetInput::show(*subject, QSize(200, 120)));

    QList<int> arguments{runner.object(WidgetInput::wrapped(subject.get()))};
    for (const QString &text : texts)
        arguments << runner.idOf(runner.reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), text}));
    for (int value : ints)
        arguments << runner.integer(value);
    runner.call(function, arguments, firstClass);
    QCOMPARE(runner.lastError(), QString());

    const auto observed = [&] {
        QStringList now = effects;
        if (auto *edit = qobject_cast<QLineEdit *>(subject.get())) {
            if (edit->hasFocus())
                now << QStringLiteral("focus");
            if (!edit->text().isEmpty())
                now << "text " + edit->text();
        } else if (auto *spin = qobject_cast<QSpinBox *>(subject.get())) {
            if (spin->value() != 0)
                now << QStringLiteral("value %1").arg(spin->value());
        } else if (auto *tabs = qobject_cast<QTabBar *>(subject.get())) {
            if (tabs->currentIndex() != 0)
                now << QStringLiteral("tab %1").arg(tabs->currentIndex());
        }
        if (subject->windowState() & Qt::WindowMaximized)
            now << QStringLiteral("maximized");
        return now;
    };
    QTRY_VERIFY2(observed().contains(effect), qPrintable(observed().join(QLatin1String(", "))));
}

QTEST_MAIN(tst_QtWrapperRegistration)

#include "tst_qtwrapperregistration.moc"
