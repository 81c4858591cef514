#include "archivefixture.h"
#include "component.h"
#include "extractarchiveoperation.h"
#include "init.h"
#include "qtpatchoperation.h"
#include "storedoperation.h"

#include "binarymarker.h"
#include "packagemanagercore.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using namespace StoredOperation;
using ArchiveFixture::Entry;

namespace {

using Pairs = QHash<QByteArray, QByteArray>;

const QString scComponent = QStringLiteral("qt.build");
const QByteArray scOldPrefix = "/home/build/qt";
const QByteArray scQueryOutput = "QT_INSTALL_PREFIX:/home/build/qt\n"
                                 "QT_INSTALL_DATA:/home/build/qt\n"
                                 "QT_INSTALL_DOCS:/home/build/qt/doc\n"
                                 "QT_INSTALL_DEMOS:**Unknown**\n";

// A path field of a binary as a build writes it: name, value, NUL padding.
QByteArray field(const QByteArray &name, const QByteArray &value)
{
    QByteArray result = name + value;
    return result + QByteArray(300 - result.size(), '\0');
}

QByteArray coreLibrary(const QByteArray &prefix, const QByteArray &data, const QByteArray &docs)
{
    return "\x7f" "ELF" + field("qt_prfxpath=", prefix) + field("qt_datapath=", data)
        + field("qt_docspath=", docs) + field("qt_demopath=", "/old/demos") + "end";
}

QByteArray pkgConfig(const QByteArray &prefix)
{
    return "prefix=" + prefix + "\nlibdir=" + prefix + "/lib\n";
}

// The build's qmake: prints its query output and counts its runs.
QByteArray qmakeScript(const QByteArray &output)
{
    return "#!/bin/sh\necho run >> \"$(dirname \"$0\")/../runs\"\ncat <<'EOF'\n" + output + "EOF\n";
}

} // namespace

class tst_QtPatchOperation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_environment;
    std::unique_ptr<PackageManagerCore> m_core;
    Component *m_component = nullptr;
    QString m_case;
    QString m_qtDir;
    int m_caseNumber = 0;

    // Extracts a build into <target>/qt through a real extract operation of
    // the component, as an installation does.
    void installBuild(const QByteArray &queryOutput)
    {
        const QString archive = m_case + "/qt.tar";
        QVERIFY(ArchiveFixture::write(archive, "pax", "", {
            Entry::directory("qt"), Entry::directory("qt/bin"), Entry::directory("qt/lib"),
            [&] { Entry e = Entry::file("qt/bin/qmake", qmakeScript(queryOutput)); e.perm = 0755; return e; }(),
            Entry::file("qt/lib/libQt5Core.so", coreLibrary(scOldPrefix, scOldPrefix, scOldPrefix + "/doc")),
            Entry::directory("qt/lib/pkgconfig"),
            Entry::file("qt/lib/pkgconfig/Qt5Core.pc", pkgConfig(scOldPrefix)),
            Entry::directory("qt/mkspecs"), Entry::directory("qt/mkspecs/default-host"),
            Entry::file("qt/mkspecs/default-host/qmake.conf", "QT_PREFIX=" + scOldPrefix + "\n") }));
        auto *extract = new ExtractArchiveOperation(m_core.get());
        extract->setArguments({ archive, m_core->value("TargetDir") });
        extract->backup();
        QVERIFY2(extract->performOperation(), qPrintable(extract->errorString()));
        m_component->addOperation(extract);

        // In the patch list, but not written by the component.
        QVERIFY(ArchiveFixture::writeFile(m_qtDir + "/bin/lrelease", coreLibrary(scOldPrefix, scOldPrefix, "/d")));
        QVERIFY(ArchiveFixture::writeFile(m_qtDir + "/lib/pkgconfig/Other.pc", pkgConfig(scOldPrefix)));
    }

    QStringList withQtDir(const QStringList &arguments) const
    {
        QStringList result;
        for (const QString &argument : arguments)
            result.append(QString(argument).replace("%N", m_qtDir));
        return result;
    }

    int qmakeRuns() const { return contentOf(m_qtDir + "/runs").count("run"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
        Tavlo::init();
    }

    void init()
    {
        m_case = m_environment.filePath(QString("case%1").arg(++m_caseNumber));
        QVERIFY(QDir().mkpath(m_case + "/target"));
        m_qtDir = m_case + "/target/qt";
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        m_core->setValue("TargetDir", m_case + "/target");
        m_core->setValue("qmakeOut", QString::fromLatin1(scQueryOutput));
        m_component = new Component(m_core.get());
        m_component->setValue("Name", scComponent);
        m_core->appendRootComponent(m_component);
    }

    void cleanup()
    {
        m_core.reset();
        m_component = nullptr;
    }

    void registration()
    {
        for (const QString &name : { QString("QtPatch"), QString("CreateLocalRepository") }) {
            std::unique_ptr<LumoUpdater::UpdateOperation> operation(
                LumoUpdater::UpdateOperationFactory::instance().create(name, nullptr));
            QVERIFY(operation);
            QCOMPARE(operation->name(), name);
        }
        QStringList lists = QDir(":/").entryList({ "files-to-patch-*" }, QDir::Files);
        lists.sort();
        QCOMPARE(lists.count(), 17);
        for (const QString &list : qAsConst(lists)) {
            const QByteArray content = contentOf(":/" + list);
            QVERIFY2(content.contains("%%\n"), qPrintable(list));
            if (list.endsWith("no-bin-patch"))
                QVERIFY2(content.startsWith("%%\n"), qPrintable(list));
        }
        QCOMPARE(contentOf(":/files-to-patch-linux"),
                 QByteArray("bin/qmake\nbin/lrelease\nlib/libQtCore.so\n%%\n*.la\n*.prl\n*.pc\n*.pri\n"
                            "mkspecs/default-host/qmake.conf\n"));
    }

    void patchValueHash_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Pairs>("expected");
        const Pairs common = {
            { "qt_prfxpath=/b", "qt_prfxpath=/opt/qt" },
            { "qt_epfxpath=/b", "qt_epfxpath=/opt/qt" },
            { "qt_datapath=/b", "qt_datapath=/opt/qt/" },
            { "qt_docspath=/b/doc", "qt_docspath=/opt/qt/doc" },
            { "qt_hbinpath=/b/bin", "qt_hbinpath=/opt/qt/bin" },
        };
        Pairs linux = common;
        linux.insert("qt_lbexpath=/b/libexec", "qt_lbexpath=/opt/qt/libexec");
        Pairs windows = common;
        windows.insert("qt_lbexpath=/b/libexec", "qt_lbexpath=/opt/qt/bin");
        QTest::newRow("linux") << "linux" << linux;
        QTest::newRow("mac") << "mac" << linux;
        QTest::newRow("windows") << "windows" << windows;
    }

    // Fields whose qmake value is unknown get no pair: a bare "qt_demopath="
    // would match the field whatever it holds.
    void patchValueHash()
    {
        QFETCH(QString, type);
        QFETCH(Pairs, expected);
        const QHash<QString, QByteArray> values = {
            { "QT_INSTALL_PREFIX", "/b" }, { "QT_INSTALL_DATA", "/b" },
            { "QT_INSTALL_DOCS", "/b/doc" }, { "QT_INSTALL_LIBEXECS", "/b/libexec" },
            { "QT_HOST_BINS", "/b/bin" }, { "QT_INSTALL_DEMOS", "" }, { "OTHER", "/x" } };
        QCOMPARE(generatePatchValueHash("/opt/qt", values, type), expected);
    }

    // Binaries get their fields, text files the new prefix; files that the
    // component did not extract are left alone.
    void patchesExtractedBuild_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("runs");
        QTest::newRow("values from qmake") << QStringList{ "linux", "%N", "qt5" } << 1;
        QTest::newRow("values from an installer value, variant in capitals")
            << QStringList{ "linux", "QmakeOutputInstallerKey=qmakeOut", "%N", "Qt5" } << 0;
        QTest::newRow("old prefix as argument")
            << QStringList{ "linux", "%N", "oldQtPath=/home/build/qt", "qt5" } << 1;
    }

    void patchesExtractedBuild()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, runs);
        installBuild(scQueryOutput);
        const QByteArray newPath = m_qtDir.toUtf8();

        std::unique_ptr<LumoUpdater::UpdateOperation> operation(
            LumoUpdater::UpdateOperationFactory::instance().create("QtPatch", m_core.get()));
        operation->setValue("component", scComponent);
        operation->setArguments(withQtDir(arguments));
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        QCOMPARE(qmakeRuns(), runs);

        QCOMPARE(contentOf(m_qtDir + "/lib/libQt5Core.so"),
                 coreLibrary(newPath, newPath + "/", newPath + "/doc"));
        QCOMPARE(contentOf(m_qtDir + "/lib/pkgconfig/Qt5Core.pc"), pkgConfig(newPath));
        QCOMPARE(contentOf(m_qtDir + "/mkspecs/default-host/qmake.conf"), "QT_PREFIX=" + newPath + "\n");
        QCOMPARE(contentOf(m_qtDir + "/bin/lrelease"), coreLibrary(scOldPrefix, scOldPrefix, "/d"));
        QCOMPARE(contentOf(m_qtDir + "/lib/pkgconfig/Other.pc"), pkgConfig(scOldPrefix));

        const QByteArray patched = contentOf(m_qtDir + "/lib/libQt5Core.so");
        QVERIFY(operation->undoOperation());
        QCOMPARE(contentOf(m_qtDir + "/lib/libQt5Core.so"), patched);
    }

    // Without the old prefix only the binaries can be patched, and the run
    // reports that the rest is not.
    void withoutOldPrefix()
    {
        const QByteArray output = "QT_INSTALL_DATA:/home/build/qt\n";
        installBuild(output);
        m_core->setValue("qmakeOut", QString::fromLatin1(output));
        QtPatchOperation operation(m_core.get());
        operation.setValue("component", scComponent);
        operation.setArguments(withQtDir({ "linux", "%N", "qt5", "QmakeOutputInstallerKey=qmakeOut" }));
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QVERIFY2(operation.errorString().startsWith(
                     "The installer was not able to get the unpatched path from \n" + m_qtDir
                     + "/bin/qmake. Maybe it is broken or removed."),
                 qPrintable(operation.errorString()));
        const QByteArray newPath = m_qtDir.toUtf8();
        QCOMPARE(contentOf(m_qtDir + "/lib/libQt5Core.so"),
                 coreLibrary(scOldPrefix, newPath + "/", scOldPrefix + "/doc"));
        QCOMPARE(contentOf(m_qtDir + "/lib/pkgconfig/Qt5Core.pc"), pkgConfig(scOldPrefix));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("qmakeExitCode"); // a qmake at %N that prints nothing; -1: none
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        const QString key = "QmakeOutputInstallerKey=qmakeOut";
        QTest::newRow("seven arguments") << scComponent << QStringList{ "linux", "%N", "a", "b", "c", "d", "e" }
            << -1 << 1 << "Invalid arguments in QtPatch: 7 arguments given, 3 to 6 expected.";
        QTest::newRow("one argument") << scComponent << QStringList{ "linux" } << -1 << 1
            << "Invalid arguments in QtPatch: 1 arguments given, 3 to 6 expected.";
        QTest::newRow("one position left after the named ones") << scComponent
            << QStringList{ "linux", key } << -1 << 1
            << "Invalid arguments in QtPatch: 1 arguments given, 3 to 6 expected.";
        QTest::newRow("no component") << QString() << QStringList{ "linux", "%N" } << -1 << 128
            << "Qt patch error: Component name cannot be empty.";
        QTest::newRow("unknown component") << "nope" << QStringList{ "linux", "%N" } << -1 << 128
            << "Qt patch error: Cannot find component \"nope\".";
        QTest::newRow("unknown type") << scComponent << QStringList{ "solaris", "%N" } << -1 << 1
            << "First argument should be 'linux', 'mac' or 'windows'. No other type is supported at this time.";
        QTest::newRow("capitalised type selects no list") << scComponent
            << QStringList{ "Linux", key, "%N" } << -1 << 128
            << "Qt patch error: Can not open .(No file name specified)";
        QTest::newRow("unknown variant") << scComponent
            << QStringList{ "linux", key, "%N", "qt9" } << -1 << 128
            << "Qt patch error: Can not open :/files-to-patch-linux-qt9.(No such file or directory)";
        QTest::newRow("installer value missing") << scComponent
            << QStringList{ "linux", "QmakeOutputInstallerKey=absent", "%N" } << -1 << 128
            << "Could not find the required QmakeOutputInstallerKey(absent) value on the installer "
               "object. The ConsumeOutput operation on the valid qmake needs to be called first.";
        QTest::newRow("no qmake") << scComponent << QStringList{ "linux", "%N" } << -1 << 128
            << "QMake from the current Qt version \n(%N/bin/qmake) doesn't exist. Please file a "
               "bugreport with this dialog at https://bugs.tavlo.example.";
        QTest::newRow("qmake fails") << scComponent << QStringList{ "linux", "%N" } << 3 << 128
            << "The output of \n%N/bin/qmake -query\nis not parseable. Please file a bugreport with "
               "this dialog at URL https://bugs.tavlo.example.\noutput: \"%N/bin/qmake -query "
               "returned with exit code: \"3\".\nStandard output: \"\".\nError output: \"\".\"";
    }

    void failures()
    {
        QFETCH(QString, component);
        QFETCH(QStringList, arguments);
        QFETCH(int, qmakeExitCode);
        QFETCH(int, code);
        QFETCH(QString, message);
        if (qmakeExitCode >= 0) {
            const QString qmake = m_qtDir + "/bin/qmake";
            QVERIFY(ArchiveFixture::writeFile(qmake, "#!/bin/sh\nexit " + QByteArray::number(qmakeExitCode) + "\n"));
            QVERIFY(QFile::setPermissions(qmake, QFile::Permissions(0x7755)));
        }
        QtPatchOperation operation(m_core.get());
        operation.setValue("component", component);
        operation.setArguments(withQtDir(arguments));
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), code);
        QCOMPARE(operation.errorString(), QString(message).replace("%N", m_qtDir));
    }

    void withoutCore()
    {
        QtPatchOperation operation;
        operation.setArguments({ "linux", "/opt/qt" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(), QString("Needed installer object in \"QtPatch\" operation is empty."));
    }

    void newDirectoryLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("255 bytes") << 255 << true;
        QTest::newRow("256 bytes") << 256 << false;
    }

    void newDirectoryLength()
    {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        QString dir = m_case + "/";
        dir += QString(length - dir.size(), QLatin1Char('d'));
        QtPatchOperation operation(m_core.get());
        operation.setValue("component", scComponent);
        operation.setArguments({ "linux", dir, "QmakeOutputInstallerKey=qmakeOut" });
        QCOMPARE(operation.performOperation(), accepted);
        if (!accepted) {
            QCOMPARE(operation.errorString(),
                     QString("Qt patch error: new Qt dir(%1)\nneeds to be less than 255 characters.").arg(dir));
        }
    }
};

QTEST_GUILESS_MAIN(tst_QtPatchOperation)

#include "tst_qtpatchoperation.moc"
