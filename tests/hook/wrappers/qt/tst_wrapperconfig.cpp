#include "settings.h"
#include "temporaryfiles.h"
#include "wrapperconfig.h"

#include <QtTest/QtTest>

using Wexel::Settings;
using Wexel::QtWrapper::WrapperConfig;

namespace {

QStringList toList(const WrapperConfig::StringList &list)
{
    QStringList result;
    for (const std::string &item : list)
        result.append(QString::fromStdString(item));
    return result;
}

// A field by its accessor's name: lists as string lists, the map as
// "class=property" items joined with ";".
QVariant field(const WrapperConfig &config, const QString &name)
{
    const QHash<QString, std::function<QVariant()>> fields = {
        { "alwaysAddTopLevels", [&] { return QVariant(config.alwaysAddTopLevels()); } },
        { "clipGraphicsItems", [&] { return QVariant(config.clipGraphicsItems()); } },
        { "disableFileDialogCompleter", [&] { return QVariant(config.disableFileDialogCompleter()); } },
        { "displayHighlighter", [&] { return QVariant(config.displayHighlighter()); } },
        { "highlighterTooltipStyle", [&] { return QVariant(config.highlighterTooltipStyle()); } },
        { "filterViewportWidget", [&] { return QVariant(config.filterViewportWidget()); } },
        { "useNativeMouseEvents", [&] { return QVariant(config.useNativeMouseEvents()); } },
        { "useNativeDialogs", [&] { return QVariant(config.useNativeDialogs()); } },
        { "trackQObjectLifetime", [&] { return QVariant(config.trackQObjectLifetime()); } },
        { "exitQtAppOnScriptFinished", [&] { return QVariant(config.exitQtAppOnScriptFinished()); } },
        { "installAtExitHandler", [&] { return QVariant(config.installAtExitHandler()); } },
        { "logQtEvents", [&] { return QVariant(config.logQtEvents()); } },
        { "logUnmatchedQtSignals", [&] { return QVariant(config.logUnmatchedQtSignals()); } },
        { "ignoreWindowFocusFailure", [&] { return QVariant(config.ignoreWindowFocusFailure()); } },
        { "qObjectLookupSkipMissingProperties",
          [&] { return QVariant(config.qObjectLookupSkipMissingProperties()); } },
        { "enableAlternativeScreenshooter", [&] { return QVariant(config.enableAlternativeScreenshooter()); } },
        { "activateApplicationForPicking", [&] { return QVariant(config.activateApplicationForPicking()); } },
        { "blacklistedTypeNames", [&] { return QVariant(toList(config.blacklistedTypeNames())); } },
        { "blacklistedTypes", [&] { return QVariant(toList(config.blacklistedTypes())); } },
        { "whitelistedTypes", [&] { return QVariant(toList(config.whitelistedTypes())); } },
        { "containerTypeNames", [&] { return QVariant(toList(config.containerTypeNames())); } },
        { "containerTypes", [&] { return QVariant(toList(config.containerTypes())); } },
        { "enabledKeyEventCompression", [&] { return QVariant(toList(config.enabledKeyEventCompression())); } },
        { "disabledKeyEventCompression", [&] { return QVariant(toList(config.disabledKeyEventCompression())); } },
        { "recordNativeMouseCommands", [&] { return QVariant(toList(config.recordNativeMouseCommands())); } },
        { "uniqueProperties",
          [&] {
              QStringList items;
              for (const auto &[name, property] : config.uniqueProperties())
                  items.append(QString::fromStdString(name + "=" + property));
              return QVariant(items.join(QLatin1Char(';')));
          } },
        { "replayDelay", [&] { return QVariant(config.replayDelay()); } },
        { "displayRotation", [&] { return QVariant(config.displayRotation()); } },
        { "attachHandshakeTimeout", [&] { return QVariant(config.attachHandshakeTimeout()); } },
    };
    const auto found = fields.constFind(name);
    if (found == fields.cend())
        qFatal("no field %s", qPrintable(name));
    return (*found)();
}

// The value of every field when nothing is read.
QList<QPair<QString, QVariant>> defaults()
{
    return {
        { "alwaysAddTopLevels", false },
        { "clipGraphicsItems", true },
        { "disableFileDialogCompleter", true },
        { "displayHighlighter", true },
        { "highlighterTooltipStyle", 1 },
        { "filterViewportWidget", true },
        { "useNativeMouseEvents", false },
        { "useNativeDialogs", false },
        { "trackQObjectLifetime", false },
        { "exitQtAppOnScriptFinished", false },
        { "installAtExitHandler", true },
        { "logQtEvents", false },
        { "logUnmatchedQtSignals", false },
        { "ignoreWindowFocusFailure", false },
        { "qObjectLookupSkipMissingProperties", false },
        { "enableAlternativeScreenshooter", false },
        { "activateApplicationForPicking", true },
        { "blacklistedTypeNames", QStringList() },
        { "blacklistedTypes", QStringList() },
        { "whitelistedTypes", QStringList() },
        { "containerTypeNames", QStringList() },
        { "containerTypes", QStringList() },
        { "enabledKeyEventCompression", QStringList() },
        { "disabledKeyEventCompression", QStringList() },
        { "recordNativeMouseCommands", QStringList() },
        { "uniqueProperties", QString() },
        { "replayDelay", 20 },
        { "displayRotation", 0 },
        { "attachHandshakeTimeout", 10000 },
    };
}

} // namespace

class tst_WrapperConfig : public QObject
{
    Q_OBJECT

    TemporaryFiles m_files;

private Q_SLOTS:
    // Every warning a case expects is named with ignoreMessage.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        qunsetenv("WEXEL_ATTACH_HANDSHAKE_TIMEOUT");
    }

    void builtIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        for (const auto &[name, value] : defaults()) {
            QVariant builtIn = value;
            if (name == QLatin1String("blacklistedTypeNames"))
                builtIn = QStringList({ "QDesktopScreenWidget", "QGuardedPtrPrivate", "QSignal", "QImageDrag",
                                        "QTimer", "QRubberBand", "QFontCache", "QStyleSheet", "QToolTipGroup",
                                        "QDesktopWidget" });
            else if (name == QLatin1String("enabledKeyEventCompression"))
                builtIn = QStringList({ "QTextEdit", "QLineEdit", "QGraphicsView", "QPlainTextEdit" });
            else if (name == QLatin1String("disabledKeyEventCompression"))
                builtIn = QStringList({ "QTextBrowser" });
            else if (name == QLatin1String("uniqueProperties"))
                builtIn = QStringLiteral("QAbstractButton=text;QAction=text;QGroupBox=title;QLabel=text;"
                                         "QMenu=title;QWidget=windowTitle;QWindow=title");
            QTest::newRow(qPrintable(name)) << name << builtIn;
        }
    }

    // Linked from the hook library alone: the resource must be there.
    void builtIn()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        const QString path = WrapperConfig::builtInPath();
        QVERIFY(QFile::exists(path));
        const Settings settings(path);
        QCOMPARE(settings.groupList(), QStringList({ "General" }));
        // Read by nothing, and naming another desktop.
        QVERIFY(!settings.readRawEntry("General", "ForceWindows8DesktopView", nullptr));
        const WrapperConfig config(settings);
        QCOMPARE(field(config, name), value);
    }

    void emptySettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        for (const auto &[name, value] : defaults())
            QTest::newRow(qPrintable(name)) << name << value;
    }

    void emptySettings()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        const Settings settings(m_files.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(field(WrapperConfig(settings), name), value);
    }

    void fromFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");

        const QByteArray both("[General]\n"
                              "LogQtEvents = 1\n"
                              "DisplayHighlighter = 0\n"
                              "Blacklisted Types = \"G\"\n"
                              "UniqueProperty/4/QLabel = \"text\"\n"
                              "ReplayDelay = 7\n"
                              "DisplayRotation = 180\n"
                              "[Qt Wrapper]\n"
                              "DisplayHighlighter = 1\n"
                              "UseNativeDialogs = true\n"
                              "Blacklisted Types = \"Q\", \"R\"\n"
                              "UniqueProperty/5/QWindow = \"title\"\n"
                              "HighlighterTooltipStyle = 2\n"
                              "ReplayDelay = 99\n"
                              "DisplayRotation = 90\n");
        QTest::newRow("Qt Wrapper: boolean set there") << both << "useNativeDialogs" << QVariant(true);
        QTest::newRow("Qt Wrapper: General's boolean ignored") << both << "logQtEvents" << QVariant(false);
        QTest::newRow("Qt Wrapper: replaces General") << both << "displayHighlighter" << QVariant(true);
        QTest::newRow("Qt Wrapper: number") << both << "highlighterTooltipStyle" << QVariant(2);
        QTest::newRow("Qt Wrapper: list") << both << "blacklistedTypes" << QVariant(QStringList({ "Q", "R" }));
        QTest::newRow("Qt Wrapper: map") << both << "uniqueProperties" << QVariant("QWindow=title");
        QTest::newRow("Qt Wrapper: ReplayDelay from General") << both << "replayDelay" << QVariant(7);
        QTest::newRow("Qt Wrapper: DisplayRotation from General") << both << "displayRotation" << QVariant(2);

        QTest::newRow("ReplayDelay negative") << QByteArray("[General]\nReplayDelay = -5\n") << "replayDelay"
                                              << QVariant(0);
        QTest::newRow("ReplayDelay zero") << QByteArray("[General]\nReplayDelay = 0\n") << "replayDelay"
                                          << QVariant(0);
        const QList<QPair<int, int>> rotations = { { 90, 1 }, { 180, 2 }, { 270, 3 }, { 360, 0 },
                                                   { -90, -1 }, { 100, 1 }, { -450, -1 }, { 89, 0 } };
        for (const auto &[degrees, turns] : rotations)
            QTest::addRow("DisplayRotation %d", degrees)
                << QByteArray("[General]\nDisplayRotation = ") + QByteArray::number(degrees) << "displayRotation"
                << QVariant(turns);

        for (const char *ignored : { "0", "-3", "\"2\"" }) {
            QTest::addRow("AttachHandshakeTimeout %s", ignored)
                << QByteArray("[General]\nAttachHandshakeTimeout = ") + ignored << "attachHandshakeTimeout"
                << QVariant(10000);
        }
        QTest::newRow("AttachHandshakeTimeout raised") << QByteArray("[General]\nAttachHandshakeTimeout = 45000\n")
                                                       << "attachHandshakeTimeout" << QVariant(45000);
        QTest::newRow("DisplayHighlighter yes") << QByteArray("[General]\nDisplayHighlighter = yes\n")
                                                << "displayHighlighter" << QVariant(true);
        QTest::newRow("HighlighterTooltipStyle quoted") << QByteArray("[General]\nHighlighterTooltipStyle = \"2\"\n")
                                                        << "highlighterTooltipStyle" << QVariant(1);
        QTest::newRow("RecordNativeMouseCommands")
            << QByteArray("[General]\nRecordNativeMouseCommands = \"QWidget\"\n") << "recordNativeMouseCommands"
            << QVariant(QStringList({ "QWidget" }));
        QTest::newRow("UniqueProperty 5 does not replace 4")
            << QByteArray("[General]\n"
                          "UniqueProperty/5/QLabel = \"title\"\n"
                          "UniqueProperty/4/QLabel = \"text\"\n"
                          "UniqueProperty/5/QWindow = \"title\"\n")
            << "uniqueProperties" << QVariant("QLabel=text;QWindow=title");
        QTest::newRow("UniqueProperty 3, deeper keys and empty values not read")
            << QByteArray("[General]\n"
                          "UniqueProperty/3/QButton = \"text\"\n"
                          "UniqueProperty/4/Deep/QLabel = \"text\"\n"
                          "UniqueProperty/4/QEmpty = \"\"\n"
                          "UniqueProperty/4/QMenu = \"title\"\n")
            << "uniqueProperties" << QVariant("QMenu=title");
    }

    void fromFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        const Settings settings(m_files.write(ini));
        QCOMPARE(field(WrapperConfig(settings), name), value);
    }

    // The environment's limit replaces the file's; one that is no positive
    // number leaves the file's.
    void attachHandshakeTimeoutFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<int>("value");
        const QByteArray raised("[General]\nAttachHandshakeTimeout = 45000\n");
        QTest::newRow("over the file's") << raised << QByteArray("60000") << 60000;
        QTest::newRow("over the default") << QByteArray() << QByteArray(" 30000 ") << 30000;
        QTest::newRow("lowered") << QByteArray() << QByteArray("1500") << 1500;
        QTest::newRow("empty") << raised << QByteArray("") << 45000;
        QTest::newRow("zero") << raised << QByteArray("0") << 45000;
        QTest::newRow("negative") << QByteArray() << QByteArray("-1") << 10000;
        QTest::newRow("no number") << raised << QByteArray("10s") << 45000;
    }
    void attachHandshakeTimeoutFromEnvironment()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, environment);
        QFETCH(int, value);
        qputenv("WEXEL_ATTACH_HANDSHAKE_TIMEOUT", environment);
        const auto unset = qScopeGuard([] { qunsetenv("WEXEL_ATTACH_HANDSHAKE_TIMEOUT"); });
        const Settings settings(m_files.write(ini));
        QCOMPARE(WrapperConfig(settings).attachHandshakeTimeout(), value);
    }
};

QTEST_GUILESS_MAIN(tst_WrapperConfig)
#include "tst_wrapperconfig.moc"
