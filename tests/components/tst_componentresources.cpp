#include "componentfixture.h"

#include "component.h"
#include "errors.h"
#include "licensereadahead.h"
#include "packagemanagercore.h"
#include "scriptengine.h"
#include "settings.h"
#include "updateoperation.h"

#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtQml/QJSEngine>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

using namespace Tavlo;
using namespace ComponentFixture;

namespace {

const QByteArray scForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>%1</class>
 <widget class="QWidget" name="%1">
  <widget class="QLabel" name="label"><property name="text"><string>Hello</string></property></widget>
 </widget>
</ui>
)";

QByteArray form(const char *name)
{
    return QByteArray(scForm).replace("%1", name);
}

QString licensePackage(const QString &file)
{
    return package(QStringLiteral("A"),
                   QStringLiteral("<Licenses><License name=\"Terms\" file=\"%1\"/></Licenses>")
                       .arg(file));
}

} // namespace

class tst_ComponentResources : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
    }

    void licenseLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("content");

        const QStringList all { "license.txt", "license_de-DE.txt", "license_de.txt" };
        QTest::newRow("most specific") << "de_DE" << all << "license_de-DE.txt";
        QTest::newRow("language only") << "de_DE" << QStringList { "license.txt", "license_de.txt" }
                                       << "license_de.txt";
        QTest::newRow("plain") << "de_DE" << QStringList { "license.txt" } << "license.txt";
        QTest::newRow("english first") << "en_US" << all << "license.txt";
        // The C locale's candidate is "C".
        QTest::newRow("c locale") << "C" << QStringList { "license.txt", "license_C.txt" }
                                  << "license_C.txt";
        QTest::newRow("c locale, no translation") << "C" << QStringList { "license.txt" }
                                                  << "license.txt";
    }

    void licenseLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, files);
        QFETCH(QString, content);

        QLocale::setDefault(QLocale(locale));
        auto core = makeCore();
        MetadataRepository repository;
        for (const QString &file : files)
            repository.addFile(QStringLiteral("A/") + file, file.toUtf8());
        auto updates = repository.updates({ licensePackage(QStringLiteral("license.txt")) });
        // Read by the component itself, and read ahead on the pool for a tree.
        for (const bool ahead : { false, true }) {
            std::unique_ptr<LicenseReadAhead> readAhead;
            if (ahead)
                readAhead = std::make_unique<LicenseReadAhead>(QList<LumoUpdater::Update *>{ &updates.front() });
            // The read-ahead found the file, so the component takes it from there.
            QString found;
            QVERIFY(!ahead || readAhead->lookUp(repository.path() + QLatin1String("/A/"),
                                                QStringLiteral("license.txt"), &found));
            QVERIFY(!ahead || found == repository.path() + QLatin1String("/A/") + content);
            Component component(core.get());
            component.loadDataFromPackage(updates.front());

            const auto licenses = component.licenses();
            QCOMPARE(licenses.size(), 1);
            QCOMPARE(licenses.value(QStringLiteral("Terms")).value(QStringLiteral("content")).toString(),
                     content);
            QCOMPARE(licenses.value(QStringLiteral("Terms")).value(QStringLiteral("file")).toString(),
                     QStringLiteral("license.txt"));
        }
    }

    // Each package's answer is its own, asked while the search runs and
    // after it has finished, in any order and more than once.
    void readAheadAnswersEachPackage()
    {
        MetadataRepository repository;
        QStringList packages;
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("P%1").arg(i);
            if (i % 3 != 0)
                repository.addFile(name + QLatin1String("/license.txt"), name.toUtf8());
            packages.append(package(name, QStringLiteral("<Licenses><License name=\"Terms\" "
                                                         "file=\"license.txt\"/></Licenses>")));
        }
        auto updates = repository.updates(packages);
        QCOMPARE(updates.size(), size_t(40));
        QList<LumoUpdater::Update *> pointers;
        for (LumoUpdater::Update &update : updates)
            pointers.append(&update);
        LicenseReadAhead readAhead(pointers);

        QList<int> order;
        for (int i = 39; i >= 0; --i)
            order.append(i);
        for (int round = 0; round < 3; ++round) {
            for (const int i : std::as_const(order)) {
                const QString directory = repository.path() + QStringLiteral("/P%1/").arg(i);
                QString found;
                QCOMPARE(readAhead.lookUp(directory, QStringLiteral("license.txt"), &found), i % 3 != 0);
                QCOMPARE(found, i % 3 != 0 ? directory + QLatin1String("license.txt") : QString());
                QVERIFY(!readAhead.lookUp(directory, QStringLiteral("other.txt"), &found));
            }
            std::reverse(order.begin(), order.end());
        }
    }

    void licenseFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing") << "license.txt" << "No such file or directory";
        QTest::newRow("leaves the directory") << "../outside.txt"
            << "The file name leaves the component's metadata directory";
        QTest::newRow("empty name") << ""
            << "The file name leaves the component's metadata directory";
    }

    void licenseFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);

        auto core = makeCore();
        core->settings().setLocalCachePath(QStringLiteral("/tmp/cache"));
        MetadataRepository repository;
        repository.addFile(QStringLiteral("outside.txt"), "not for the component");
        auto updates = repository.updates({ licensePackage(file) });
        // A read-ahead that cannot read the file leaves the failure to the component.
        for (const bool ahead : { false, true }) {
            std::unique_ptr<LicenseReadAhead> readAhead;
            if (ahead)
                readAhead = std::make_unique<LicenseReadAhead>(QList<LumoUpdater::Update *>{ &updates.front() });
            Component component(core.get());
            try {
                component.loadDataFromPackage(updates.front());
                QFAIL("no error");
            } catch (const Error &error) {
                const QString shown = file.contains(u'/') || file.isEmpty()
                    ? file : repository.path() + QLatin1String("/A/") + file;
                QCOMPARE(error.message(),
                         QStringLiteral("Cannot open the requested license file \"%1\": %2.\n\n"
                                        "This may be solved by restarting the application after "
                                        "clearing the cache from: \"/tmp/cache\"")
                             .arg(shown, reason));
            }
            QVERIFY(component.licenses().isEmpty());
            // What was read before the failing step stays.
            QCOMPARE(component.name(), QStringLiteral("A"));
        }
    }

    // The text is read when it is first asked for: a file gone by then fails
    // with the message of one missing from the start, until it is back.
    void licenseGoneBeforeItsTextIsRead()
    {
        auto core = makeCore();
        core->settings().setLocalCachePath(QStringLiteral("/tmp/cache"));
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/license.txt"), "The terms");
        auto updates = repository.updates({ licensePackage(QStringLiteral("license.txt")) });
        const QString path = repository.path() + QLatin1String("/A/license.txt");
        for (const bool ahead : { false, true }) {
            std::unique_ptr<LicenseReadAhead> readAhead;
            if (ahead)
                readAhead = std::make_unique<LicenseReadAhead>(QList<LumoUpdater::Update *>{ &updates.front() });
            Component component(core.get());
            component.loadDataFromPackage(updates.front());
            readAhead.reset();
            QVERIFY(QFile::rename(path, path + QLatin1String(".gone")));
            const QString message = QStringLiteral("Cannot open the requested license file \"%1\": No such "
                                                   "file or directory.\n\nThis may be solved by restarting "
                                                   "the application after clearing the cache from: "
                                                   "\"/tmp/cache\"").arg(path);
            // Pages and scripts ask without a handler: the text says why.
            for (int ask = 0; ask < 2; ++ask) {
                QCOMPARE(component.licenses().value(QStringLiteral("Terms")).value(QStringLiteral("content")),
                         QVariant(message));
            }
            // The run's licence step fails with the message.
            try {
                component.operations(LumoUpdater::UpdateOperation::All);
                QFAIL("no error");
            } catch (const Error &error) {
                QCOMPARE(error.message(), message);
            }
            QVERIFY(QFile::rename(path + QLatin1String(".gone"), path));
            QCOMPARE(component.licenses().value(QStringLiteral("Terms")).value(QStringLiteral("content")),
                     QVariant(QStringLiteral("The terms")));
        }
    }

    void unsafeComponentNameLoadsNoFiles()
    {
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("license.txt"), "outside");
        const auto updates = repository.updates({ package(QStringLiteral(".."),
            QStringLiteral("<Licenses><License name=\"Terms\" file=\"license.txt\"/></Licenses>")) });
        QCOMPARE(updates.size(), size_t(1));
        Component component(core.get());
        try {
            component.loadDataFromPackage(updates.front());
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot load the metadata files of component "
                                                     "\"..\": the name leaves the metadata directory."));
        }
        QVERIFY(component.licenses().isEmpty());
    }

    void formsLoadIntoUserInterfaces()
    {
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/page.ui"), form("CustomPage"));
        repository.addFile(QStringLiteral("A/other.ui"), form("OtherPage"));
        repository.addFile(QStringLiteral("page.ui"), form("Outside"));
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<UserInterfaces>page.ui, ../page.ui</UserInterfaces>")) });
        {
            Component component(core.get());
            component.loadDataFromPackage(updates.front());
            QCOMPARE(component.userInterfaces(), QStringList { "CustomPage" });
            QWidget *widget = component.userInterface(QStringLiteral("CustomPage"));
            QVERIFY(widget);
            QVERIFY(widget->findChild<QWidget *>(QStringLiteral("label")));
            QCOMPARE(component.userInterface(QStringLiteral("Outside")), nullptr);

            // A component script reaches the form's children by name and
            // through findChild, also after the engine collected garbage.
            ScriptEngine *engine = core->componentScriptEngine();
            const QJSValue read = engine->evaluate(QStringLiteral(
                "(function(component) { var form = component.userInterface('CustomPage');"
                " return [typeof form.findChild, form.label.text,"
                " form.findChild('label').objectName].join(' '); })"));
            QVERIFY2(read.isCallable(), qPrintable(read.toString()));
            const QJSValue wrapped = engine->newQObject(&component, false);
            QJSEngine *jsEngine = qjsEngine(wrapped.toQObject());
            if (jsEngine)
                jsEngine->collectGarbage();
            QCOMPARE(read.call({ wrapped }).toString(), QStringLiteral("function Hello label"));
        }
    }

    void brokenFormFails()
    {
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/broken.ui"), "<ui><widget class=\"NoSuchClass\"/>");
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<UserInterfaces>broken.ui</UserInterfaces>")) });
        Component component(core.get());
        try {
            component.loadDataFromPackage(updates.front());
            QFAIL("no error");
        } catch (const Error &error) {
            QVERIFY2(error.message().startsWith(
                         QLatin1String("Cannot load the requested UI file \"broken.ui\": ")),
                     qPrintable(error.message()));
        }
    }

    void translations_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("loaded");

        QTest::newRow("configured, any language") << QStringList { "tavlo_de" } << "fr_FR" << true;
        QTest::newRow("configured other") << QStringList { "tavlo_fr" } << "de_DE" << false;
        QTest::newRow("language de-AT") << QStringList() << "de_AT" << true;
        QTest::newRow("language fr") << QStringList() << "fr_FR" << false;
    }

    void translations()
    {
        QFETCH(QStringList, configured);
        QFETCH(QString, locale);
        QFETCH(bool, loaded);

        QLocale::setDefault(QLocale(locale));
        auto core = makeCore();
        core->settings().setTranslations(configured);
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/de.qm"), translationFile());
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<Translations>de.qm</Translations>")) });
        Component component(core.get());
        component.loadDataFromPackage(updates.front());
        QCOMPARE(component.findChildren<QTranslator *>().size(), loaded ? 1 : 0);
    }

    void scriptLoadFailure_data()
    {
        QTest::addColumn<bool>("allowUnstable");
        QTest::addColumn<bool>("postLoad");
        QTest::addColumn<bool>("throws");

        QTest::newRow("tolerated") << true << false << false;
        QTest::newRow("not allowed") << false << false << true;
        QTest::newRow("post-load") << true << true << true;
    }

    void scriptLoadFailure()
    {
        QFETCH(bool, allowUnstable);
        QFETCH(bool, postLoad);
        QFETCH(bool, throws);

        auto core = makeCore();
        core->settings().setAllowUnstableComponents(allowUnstable);
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/script.qs"),
                           "function Component() {}\nthrow new Error(\"broken\");\n");
        const auto updates = repository.updates({ package(QStringLiteral("A"),
            QStringLiteral("<Script postLoad=\"%1\">script.qs</Script>")
                .arg(postLoad ? "true" : "false")) });
        Component component(core.get());
        component.loadDataFromPackage(updates.front());

        QSignalSpy loaded(&component, &Component::loaded);
        QSignalSpy unstable(core.get(), &PackageManagerCore::unstableComponentFound);
        bool thrown = false;
        try {
            component.loadComponentScript(postLoad);
        } catch (const Error &error) {
            thrown = true;
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Exception while loading the component script")),
                     qPrintable(error.message()));
        }
        QCOMPARE(thrown, throws);
        QCOMPARE(loaded.count(), throws ? 0 : 1);
        QVERIFY(component.isUnstable());
        QCOMPARE(unstable.count(), 1);
        QCOMPARE(unstable.first().first().toString(), QStringLiteral("ScriptLoadingFailed"));
        QVERIFY(component.callScriptMethod(QStringLiteral("isDefault")).isUndefined());
        QVERIFY(component.validatePage());
        component.setValidatorCallbackName(QStringLiteral("validate"));
        QVERIFY(!component.validatePage());
    }

    void nothingToLoadWithoutScript()
    {
        auto core = makeCore();
        Component component(core.get());
        QSignalSpy loaded(&component, &Component::loaded);
        component.loadComponentScript();
        component.loadComponentScript(true);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!component.isUnstable());
        QVERIFY(component.callScriptMethod(QStringLiteral("anything")).isUndefined());
    }

private:
    // The smallest compiled translation file QTranslator accepts: its magic
    // number with no message blocks.
    static QByteArray translationFile()
    {
        static const unsigned char magic[] = { 0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                               0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd };
        return QByteArray(reinterpret_cast<const char *>(magic), sizeof(magic));
    }
};

QTEST_MAIN(tst_ComponentResources)

#include "tst_componentresources.moc"
