/*
 * Loads a package that names a form into a component under a plain QCoreApplication and expects
 * the component to end up without any user interface.
 */
#include "componentfixture.h"

#include "component.h"
#include "packagemanagercore.h"

#include <QtTest/QtTest>

using namespace Tavlo;
using namespace ComponentFixture;

// Without a widget application, as in a headless run, no form is loaded.
class tst_ComponentHeadless : public QObject
{
    Q_OBJECT

private slots:
    void noFormsWithoutWidgets()
    {
        // Secures the premise: under a GUI application the checks below would say nothing about
        // headless runs.
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/page.ui"),
                           "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Page\"/></ui>");
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<UserInterfaces>page.ui</UserInterfaces>")) });
        // Also protects updates.front(), which must not be called on an empty container.
        QCOMPARE(updates.size(), size_t(1));
        Component component(core.get());
        component.loadDataFromPackage(updates.front());
        QVERIFY(component.userInterfaces().isEmpty());
        QCOMPARE(component.userInterface(QStringLiteral("Page")), nullptr);
    }
};

QTEST_GUILESS_MAIN(tst_ComponentHeadless)

#include "tst_componentheadless.moc"
