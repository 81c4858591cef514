/*
 * Packs each row's translation files into a binary resource with rcc, registers it with Qt, and
 * checks both what localeFound() answers and which translators it leaves under the application
 * object. Those translators and the registered resource are state of the whole process, so each
 * row clears the translators before the call, then deletes the new ones and unregisters the
 * resource at its end.
 */
#include "entrytestutils.h"
#include "sdkapp.h"

#include <QtCore/QFile>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>

#include <algorithm>

using namespace EntryTest;

namespace {

// The header of a translation file; one without messages loads all the same.
const char scQmMagic[] = "\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd";

// Finds the translators by parent, as children of the application object; one installed without
// that parent would not be seen. The paths are sorted so that a row can list them in a fixed
// order.
QStringList installedTranslations()
{
    QStringList paths;
    const QList<QTranslator *> translators = QCoreApplication::instance()->findChildren<QTranslator *>();
    for (const QTranslator *translator : translators)
        paths.append(translator->filePath());
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// Whether a language can be used, with the translations that the installer's
// resources hold: Qt's own are needed for any language but English, the
// framework's are not; what is found is installed.
class tst_LocaleFound : public QObject
{
    Q_OBJECT

public:
    explicit tst_LocaleFound(SDKApp<QCoreApplication> &app)
        : m_app(app)
    {}

private Q_SLOTS:
    void localeFound_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("files"); // in the resources, below ":/"
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("installed");

        QTest::newRow("German with Qt's translation only") << "de_DE" << QStringList { "translations/qt_de.qm" }
                                                           << true << QStringList { ":/translations/qt_de.qm" };
        QTest::newRow("German with both")
            << "de_DE" << QStringList { "translations/qt_de.qm", "translations/tavlo_de.qm" } << true
            << QStringList { ":/translations/qt_de.qm", ":/translations/tavlo_de.qm" };
        // The French file keeps the resource from being empty: a translation for another language
        // must not count.
        QTest::newRow("German without translations") << "de_DE" << QStringList { "translations/qt_fr.qm" } << false
                                                     << QStringList {};
        QTest::newRow("German with the framework's translation only")
            << "de_DE" << QStringList { "translations/tavlo_de.qm" } << false << QStringList {};
        QTest::newRow("English without translations") << "en_US" << QStringList {} << true << QStringList {};
        // Both folders hold a file for German, yet a single path is expected: the second is not
        // loaded on top of the first.
        QTest::newRow("the newer folder first")
            << "de_DE" << QStringList { "translations/qt_de.qm", "translations_new/qt_de.qm" } << true
            << QStringList { ":/translations_new/qt_de.qm" };
        QTest::newRow("a country falls back to its language")
            << "de_AT" << QStringList { "translations/qt_de.qm" } << true << QStringList { ":/translations/qt_de.qm" };
    }

    void localeFound()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, files);
        QFETCH(bool, found);
        QFETCH(QStringList, installed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray qrc = "<RCC><qresource prefix=\"/\">";
        for (const QString &file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(file)).path()));
            QFile qm(dir.filePath(file));
            QVERIFY(qm.open(QIODevice::WriteOnly));
            // The length is given because the array has 17 bytes, with the terminating null of the
            // literal.
            qm.write(scQmMagic, 16);
            // rcc resolves the names against the folder of the .qrc file, so
            // "translations/qt_de.qm" becomes ":/translations/qt_de.qm".
            qrc += "<file>" + file.toUtf8() + "</file>";
        }
        qrc += "</qresource></RCC>\n";
        QFile qrcFile(dir.filePath(QStringLiteral("translations.qrc")));
        QVERIFY(qrcFile.open(QIODevice::WriteOnly));
        qrcFile.write(qrc);
        // Closing writes out the buffered text before rcc reads the file.
        qrcFile.close();
        const QString rcc = dir.filePath(QStringLiteral("translations.rcc"));
        const Outcome made = runProgram(QStringLiteral(TAVLO_RCC),
                                        { QStringLiteral("--binary"), qrcFile.fileName(), QStringLiteral("-o"), rcc });
        QVERIFY2(made.exitCode == 0, qPrintable(made.all()));
        QVERIFY(QResource::registerResource(rcc));

        // A deleted QTranslator takes itself out of the application, so the list compared below
        // holds just what this call installed.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        QCOMPARE(m_app.localeFound(QLocale(locale)), found);
        QCOMPARE(installedTranslations(), installed);

        // unregisterResource() returns true only when nothing refers to the resource any longer,
        // so the translators go first.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        QVERIFY(QResource::unregisterResource(rcc));
    }

private:
    SDKApp<QCoreApplication> &m_app;
};

int main(int argc, char *argv[])
{
    // Created before the test object, which keeps a reference to it, and so destroyed after it.
    SDKApp<QCoreApplication> app(argc, argv);
    tst_LocaleFound test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localefound.moc"
