/*
 * Loads a small form through CustomUiLoader and also creates the same class directly, expecting
 * the same result both ways. Each row names a class and what should come of it, where an empty
 * name means that no widget is created.
 */
#include "customuiloader.h"
#include "defaultinstall.h"
#include "formloader.h"

#include <QtCore/QBuffer>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// The class name goes into the XML unescaped, so it must be plain text that is valid in an
// attribute.
QByteArray form(const QString &className)
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Form</class>\n"
        " <widget class=\"QWidget\" name=\"Form\">\n  <layout class=\"QVBoxLayout\" name=\"layout\">\n"
        "   <item><widget class=\"QPushButton\" name=\"Button\"/></item>\n"
        "   <item><widget class=\"%1\" name=\"Products\"/></item>\n"
        "  </layout>\n </widget>\n</ui>\n").arg(className).toUtf8();
}

} // namespace

// The loader of the components' forms knows the product selection by its
// exact class name and leaves everything else to the standard loader.
class tst_CustomUiLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forms_data();
    void forms();
};

void tst_CustomUiLoader::forms_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("created"); // the class of the widget named "Products", or empty

    QTest::newRow("product selection") << "DefaultInstall" << "DefaultInstall";
    // A class nobody knows gives no widget, but the form around it still loads, with its button.
    QTest::newRow("other case") << "defaultinstall" << QString();
    QTest::newRow("standard widget") << "QLabel" << "QLabel";
}

void tst_CustomUiLoader::forms()
{
    QFETCH(QString, className);
    QFETCH(QString, created);

    CustomUiLoader loader(nullptr);
    QBuffer buffer;
    buffer.setData(form(className));
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while open.
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Loaded without a parent, the form belongs to the test; deleting it deletes products too.
    std::unique_ptr<QWidget> widget(loader.load(&buffer, nullptr));
    QVERIFY(widget);
    QVERIFY(widget->findChild<QPushButton *>(QStringLiteral("Button")));
    QWidget *products = widget->findChild<QWidget *>(QStringLiteral("Products"));
    QCOMPARE(products ? QString::fromLatin1(products->metaObject()->className()) : QString(), created);
    // The name alone is only a string; the cast shows that the object really is a DefaultInstall.
    if (created == QLatin1String("DefaultInstall"))
        QVERIFY(qobject_cast<DefaultInstall *>(products));

    std::unique_ptr<QWidget> direct(loader.createWidget(className, nullptr, QStringLiteral("Direct")));
    QCOMPARE(direct ? QString::fromLatin1(direct->metaObject()->className()) : QString(), created);
    if (direct)
        QCOMPARE(direct->objectName(), QStringLiteral("Direct"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(tst_CustomUiLoader)

#include "tst_customuiloader.moc"
