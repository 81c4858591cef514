#include "filedownloader.h"
#include "filedownloaderfactory.h"
#include "filedownloaderproxyfactory.h"
#include "genericfactory.h"
#include "localfiledownloader.h"

#include <QtNetwork/QSslSocket>
#include <QtTest/QtTest>

#include <memory>

using namespace LumoUpdater;

namespace {

class CountingProxyFactory : public FileDownloaderProxyFactory
{
public:
    explicit CountingProxyFactory(int generation)
        : m_generation(generation)
    {
        ++s_alive;
    }
    ~CountingProxyFactory() override { --s_alive; }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        return { QNetworkProxy(QNetworkProxy::HttpProxy, QLatin1String("127.0.0.1"), quint16(m_generation)) };
    }
    CountingProxyFactory *clone() const override { return new CountingProxyFactory(m_generation); }

    int generation() const { return m_generation; }

    static int s_alive;

private:
    int m_generation;
};

int CountingProxyFactory::s_alive = 0;

int generationOf(const FileDownloader &downloader)
{
    std::unique_ptr<FileDownloaderProxyFactory> factory(downloader.proxyFactory());
    return factory ? static_cast<CountingProxyFactory *>(factory.get())->generation() : 0;
}

struct Shape
{
    explicit Shape(int size) : size(size) {}
    virtual ~Shape() = default;
    virtual QString name() const = 0;
    int size;
};

struct Square : Shape
{
    using Shape::Shape;
    QString name() const override { return QLatin1String("square"); }
};

struct Circle : Shape
{
    using Shape::Shape;
    QString name() const override { return QLatin1String("circle"); }
};

class ShapeFactory : public GenericFactory<Shape, QString, int>
{
};

} // namespace

class tst_FileDownloaderFactory : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FileDownloaderFactory::setProxyFactory(nullptr);
        QCOMPARE(CountingProxyFactory::s_alive, 0);
    }

    void genericFactory()
    {
        ShapeFactory factory;
        QVERIFY(!factory.create(QLatin1String("square"), 1));
        factory.registerProduct<Square>(QLatin1String("shape"));
        factory.registerProduct<Circle>(QLatin1String("shape"));
        QVERIFY(factory.containsProduct(QLatin1String("shape")));
        QVERIFY(!factory.containsProduct(QLatin1String("Shape")));
        std::unique_ptr<Shape> shape(factory.create(QLatin1String("shape"), 7));
        QVERIFY(shape);
        QCOMPARE(shape->name(), QLatin1String("circle"));
        QCOMPARE(shape->size, 7);
        QVERIFY(!factory.create(QLatin1String("Shape"), 7));
    }

    void supportedSchemes()
    {
        QStringList expected { "file", "ftp", "http" };
        if (QSslSocket::supportsSsl())
            expected << "https";
        QCOMPARE(FileDownloaderFactory::supportedSchemes(), expected);
        QCOMPARE(FileDownloaderFactory::isSupportedScheme(QLatin1String("HTTP")), true);
        QCOMPARE(FileDownloaderFactory::isSupportedScheme(QLatin1String("gopher")), false);
        QCOMPARE(FileDownloaderFactory::isSupportedScheme(QLatin1String("https")), QSslSocket::supportsSsl());
    }

    void create_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("schemeWithoutProxyFactory");

        QTest::newRow("file") << "file" << true << "file";
        QTest::newRow("ftp") << "ftp" << true << "http";
        QTest::newRow("http") << "http" << true << "http";
        QTest::newRow("https") << "https" << QSslSocket::supportsSsl() << "http";
        QTest::newRow("capitals") << "HTTP" << false << QString();
        QTest::newRow("unknown") << "gopher" << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void create()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, created);
        QFETCH(QString, schemeWithoutProxyFactory);

        QObject parent;
        {
            QTest::failOnWarning(QRegularExpression(QLatin1String(".*")));
            std::unique_ptr<FileDownloader> downloader(FileDownloaderFactory::instance().create(scheme));
            QCOMPARE(bool(downloader), created);
            if (!created)
                return;
            QCOMPARE(downloader->scheme(), schemeWithoutProxyFactory);
            QCOMPARE(downloader->property("scheme").toString(), schemeWithoutProxyFactory);
            QVERIFY(!downloader->proxyFactory());
            QVERIFY(!downloader->parent());
        }

        FileDownloaderFactory::setProxyFactory(new CountingProxyFactory(1));
        FileDownloader *first = FileDownloaderFactory::instance().create(scheme, &parent);
        FileDownloader *second = FileDownloaderFactory::instance().create(scheme, &parent);
        QCOMPARE(first->parent(), &parent);
        QCOMPARE(first->scheme(), scheme);
        QCOMPARE(CountingProxyFactory::s_alive, 3);
        FileDownloaderFactory::setProxyFactory(new CountingProxyFactory(2));
        QCOMPARE(generationOf(*first), 1);
        QCOMPARE(generationOf(*second), 1);
        std::unique_ptr<FileDownloader> third(FileDownloaderFactory::instance().create(scheme));
        QCOMPARE(generationOf(*third), 2);

        // A clone is made by the constructor alone.
        first->addFileItem(Tavlo::FileTaskItem(QLatin1String("item")));
        std::unique_ptr<FileDownloader> clone(first->clone(nullptr));
        QCOMPARE(clone->metaObject(), first->metaObject());
        QCOMPARE(clone->scheme(), schemeWithoutProxyFactory);
        QVERIFY(clone->fileItems().isEmpty());
        QVERIFY(!clone->proxyFactory());
        QVERIFY(!clone->isDownloadAborted());
    }

    void downloaderOwnsItsProxyFactory()
    {
        LocalFileDownloader downloader;
        QVERIFY(!downloader.proxyFactory());
        downloader.setProxyFactory(new CountingProxyFactory(5));
        downloader.setProxyFactory(new CountingProxyFactory(6));
        QCOMPARE(CountingProxyFactory::s_alive, 1);
        QCOMPARE(generationOf(downloader), 6);
        downloader.setProxyFactory(nullptr);
        QCOMPARE(CountingProxyFactory::s_alive, 0);
    }
};

QTEST_GUILESS_MAIN(tst_FileDownloaderFactory)

#include "tst_filedownloaderfactory.moc"
