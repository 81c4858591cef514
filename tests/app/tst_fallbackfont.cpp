#include "fallbackfont.h"
#include "selfchild.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

const char scNoFontChild[] = "TAVLO_FALLBACKFONT_CHILD";

// One character in the application's font, as the wizard would paint it.
QImage painted(QChar character)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QGuiApplication::font());
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
    return image;
}

QStringList infoLines;
void collectInfo(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtInfoMsg)
        infoLines << message;
}

} // namespace

// Where fontconfig finds no font (a bare system), the wizard paints its text
// in the font compiled into the executable; elsewhere the machine's fonts
// stay as they are.
class tst_FallbackFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void machineFontsStay();
    void noFontOnTheMachine();
    void compiledInWithItsLicence();
};

void tst_FallbackFont::machineFontsStay()
{
    QVERIFY2(!QFontDatabase::families().isEmpty(), "the test machine has no font (fonts-dejavu-core)");
    const QFont before = QGuiApplication::font();
    infoLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectInfo);
    const bool used = FallbackFont::useWhereTheMachineHasNone();
    qInstallMessageHandler(previous);
    QVERIFY(!used);
    QCOMPARE(QGuiApplication::font(), before);
    QCOMPARE(infoLines, QStringList());
}

void tst_FallbackFont::noFontOnTheMachine()
{
    if (!qEnvironmentVariableIsSet(scNoFontChild)) {
        // fontconfig reads its configuration once: a child of its own, with
        // one that names no font folder.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>"
                     + QFile::encodeName(dir.filePath(QStringLiteral("cache"))) + "</cachedir></fontconfig>\n");
        config.close();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        const QByteArray output = TestSupport::runSelfChild(scNoFontChild, { QStringLiteral("noFontOnTheMachine") },
                                                            extra);
        QVERIFY2(output.contains("Totals: 3 passed, 0 failed, 0 skipped"), output.constData());
        return;
    }

    // Without a font every character is the same empty box, though the
    // database names fontconfig's generic families.
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QString());
    QCOMPARE(painted(QLatin1Char('A')), painted(QLatin1Char('W')));

    infoLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectInfo);
    const bool used = FallbackFont::useWhereTheMachineHasNone();
    qInstallMessageHandler(previous);
    QVERIFY(used);
    QCOMPARE(infoLines, QStringList{ QStringLiteral(
        "No font found on this machine: the wizard uses its built-in font DejaVu Sans instead.") });
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(painted(QLatin1Char('A')) != painted(QLatin1Char('W')));
    QVERIFY(painted(QLatin1Char('A')) != painted(QLatin1Char(' ')));
}

void tst_FallbackFont::compiledInWithItsLicence()
{
    QFile font(FallbackFont::fontPath());
    QVERIFY(font.open(QIODevice::ReadOnly));
    // The font as Debian's package has it: the licence allows no changes
    // under its name.
    QFile packaged(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (packaged.open(QIODevice::ReadOnly))
        QVERIFY(font.readAll() == packaged.readAll());
    QFile licence(FallbackFont::licensePath());
    QVERIFY(licence.open(QIODevice::ReadOnly));
    const QByteArray text = licence.readAll();
    QVERIFY2(text.contains("Bitstream Vera is a trademark of Bitstream, Inc."), text.left(400).constData());
    QVERIFY(text.contains("Permission is hereby granted, free of charge"));
}

QTEST_MAIN(tst_FallbackFont)

#include "tst_fallbackfont.moc"
