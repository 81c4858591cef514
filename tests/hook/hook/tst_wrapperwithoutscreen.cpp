#include "nullwrapper.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

using namespace Wexel;

// Without a GUI application there is no screen to grab.
class tst_WrapperWithoutScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopImage()
    {
        TestSupport::NullWrapper wrapper;
        QVariant shot(1);
        const QByteArray said = TestSupport::captureStderr([&] { shot = wrapper.desktopImage(0); });
        QVERIFY(!shot.isValid());
        QCOMPARE(said, QByteArray("Wrapper::desktopImage: Cannot take screenshot without a primary QScreen\n"));
    }
};

QTEST_GUILESS_MAIN(tst_WrapperWithoutScreen)
#include "tst_wrapperwithoutscreen.moc"
