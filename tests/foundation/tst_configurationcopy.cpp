#include "configurationcopy.h"
#include "errors.h"

#include "testfiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

using TestFiles::createFile;
using TestFiles::readFile;

namespace {

QStringList &capturedDebugLines()
{
    static QStringList lines;
    return lines;
}

QDomDocument readDocument(const QString &path)
{
    QDomDocument dom;
    dom.setContent(readFile(path));
    return dom;
}

const QByteArray configXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Installer>
  <Name>Some SDK</Name>
  <Logo>images/logo.png</Logo>
  <Watermark>images</Watermark>
  <Banner>missing.png</Banner>
  <Title>plain words</Title>
  <RemoteRepositories>
    <Repository><Url>http://127.0.0.1/repo</Url></Repository>
  </RemoteRepositories>
  <Nested>
    <ControlScript>scripts/control.qs</ControlScript>
    <RemoteRepositories/>
  </Nested>
</Installer>
)";

// The message of the error the copy throws; null when it throws none.
QString copyFailure(const QString &source, const QString &target)
{
    try {
        Tavlo::trimmedCopyConfigData(source, target, {});
    } catch (const Tavlo::Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class tst_ConfigurationCopy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_source;

    QString target(const QString &name) const { return m_dir.filePath(name + QLatin1String("/config.xml")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_source = m_dir.filePath(QStringLiteral("source/config/config.xml"));
        createFile(m_source, configXml);
        createFile(m_dir.filePath(QStringLiteral("source/config/images/logo.png")), "PNG");
        createFile(m_dir.filePath(QStringLiteral("source/config/scripts/control.qs")), "// script");
    }

    void trimsAndCopiesNamedFiles()
    {
        const QString copy = target(QStringLiteral("deep/target"));
        capturedDebugLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (type == QtDebugMsg && qstrcmp(context.category, "tavlo.developer.build") == 0)
                    capturedDebugLines().append(message);
            });
        Tavlo::trimmedCopyConfigData(m_source, copy,
                                     { QStringLiteral("RemoteRepositories"),
                                       QStringLiteral("RepositoryCategories") });
        qInstallMessageHandler(previous);

        const QStringList removals = capturedDebugLines().filter(
            QStringLiteral("Removed dom element from target file:"));
        QCOMPARE(removals.size(), 2);
        QCOMPARE(capturedDebugLines().first(), QStringLiteral("Copying configuration file and associated data."));
        QCOMPARE(capturedDebugLines().last(), QStringLiteral("Finished copying configuration data."));

        const QDomDocument dom = readDocument(copy);
        const QDomElement root = dom.documentElement();
        QCOMPARE(dom.elementsByTagName(QStringLiteral("RemoteRepositories")).size(), 0);
        QCOMPARE(root.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Some SDK"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Logo")).text(), QStringLiteral("images_logo_png"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Nested")).firstChildElement().text(),
                 QStringLiteral("scripts_control_qs"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Watermark")).text(), QStringLiteral("images"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Banner")).text(), QStringLiteral("missing.png"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Title")).text(), QStringLiteral("plain words"));

        const QString targetDir = QFileInfo(copy).absolutePath();
        QCOMPARE(readFile(targetDir + QLatin1String("/images_logo_png")), QByteArray("PNG"));
        QCOMPARE(readFile(targetDir + QLatin1String("/scripts_control_qs")), QByteArray("// script"));
        QCOMPARE(QDir(targetDir).entryList(QDir::Files),
                 QStringList({ "config.xml", "images_logo_png", "scripts_control_qs" }));

        const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(copy) & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);
        QVERIFY(readFile(copy).contains("\n    <Name>Some SDK</Name>\n"));
    }

    void unknownTagRemovesNothing()
    {
        const QString copy = target(QStringLiteral("unknown"));
        capturedDebugLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                capturedDebugLines().append(message);
            });
        Tavlo::trimmedCopyConfigData(m_source, copy, { QStringLiteral("NoSuchElement") });
        qInstallMessageHandler(previous);

        QVERIFY(capturedDebugLines().filter(QStringLiteral("Removed dom element")).isEmpty());
        QCOMPARE(readDocument(copy).elementsByTagName(QStringLiteral("RemoteRepositories")).size(), 2);
    }

    void existingTargetFails()
    {
        const QString copy = target(QStringLiteral("existing"));
        createFile(copy, "<Installer/>");
        const QString message = copyFailure(m_source, copy);
        QVERIFY2(message.startsWith(
                     QStringLiteral("Cannot copy file \"%1\" to \"%2\": ").arg(m_source, copy)),
                 qPrintable(message));
        QCOMPARE(readFile(copy), QByteArray("<Installer/>"));
    }

    void targetDirectoryThatCannotBeCreated()
    {
        createFile(m_dir.filePath(QStringLiteral("plainfile")), "x");
        const QString copy = m_dir.filePath(QStringLiteral("plainfile/sub/config.xml"));
        const QString message = copyFailure(m_source, copy);
        QCOMPARE(message, QStringLiteral("Cannot create directory \"%1\".")
                              .arg(QFileInfo(copy).absolutePath()));
    }

    void sameFileNamedTwice()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src/config.xml"));
        createFile(source, "<Installer><Logo>logo.png</Logo><Icon>logo.png</Icon></Installer>");
        createFile(dir.filePath(QStringLiteral("src/logo.png")), "PNG");
        const QString copy = dir.filePath(QStringLiteral("out/config.xml"));
        const QString message = copyFailure(source, copy);
        QCOMPARE(message, QStringLiteral("Cannot copy file \"%1\" to \"%2\".")
                              .arg(dir.filePath(QStringLiteral("src/logo.png")),
                                   dir.filePath(QStringLiteral("out/logo_png"))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/logo_png"))), QByteArray("PNG"));
    }

    void elementWithChildElementsKeepsThem()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src/config.xml"));
        createFile(source, "<Installer><Pair><A>logo</A><B>.png</B></Pair></Installer>");
        createFile(dir.filePath(QStringLiteral("src/logo.png")), "PNG");
        const QString copy = dir.filePath(QStringLiteral("out/config.xml"));
        Tavlo::trimmedCopyConfigData(source, copy, {});

        const QDomElement pair = readDocument(copy).documentElement().firstChildElement();
        QCOMPARE(pair.firstChildElement(QStringLiteral("A")).text(), QStringLiteral("logo"));
        QCOMPARE(pair.firstChildElement(QStringLiteral("B")).text(), QStringLiteral(".png"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out/logo_png"))));
    }

    void declaredEncodingIsKept()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src/config.xml"));
        createFile(source, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                          "<Installer><Name>Caf\xe9</Name></Installer>\n");
        const QString copy = dir.filePath(QStringLiteral("out/config.xml"));
        Tavlo::trimmedCopyConfigData(source, copy, {});
        QVERIFY(readFile(copy).contains("<Name>Caf\xe9</Name>"));
    }

    void unparsableConfigurationIsRefused()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("src/config.xml"));
        createFile(source, "<Installer><Name>broken</Installer>");
        const QString copy = dir.filePath(QStringLiteral("out/config.xml"));
        const QString message = copyFailure(source, copy);
        QVERIFY2(message.startsWith(
                     QStringLiteral("Cannot parse configuration file \"%1\": ").arg(source)),
                 qPrintable(message));
        QCOMPARE(readFile(copy), QByteArray("<Installer><Name>broken</Installer>"));
    }
};

QTEST_GUILESS_MAIN(tst_ConfigurationCopy)
#include "tst_configurationcopy.moc"
