// The settings wrapper on its local settings (the client is inactive).
#include "qsettingswrapper.h"
#include "remoteclient.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::QSettingsWrapper;

class tst_QSettingsWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Native settings of an organization land under the home directory's
        // configuration folder; keep them in the fixture.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!Tavlo::RemoteClient::instance().isActive());
    }

    void createArguments_data()
    {
        QTest::addColumn<int>("constructor");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("organization and application") << 0
            << QVariantList { "App", "Org", 0, int(QSettings::NativeFormat), QString() };
        QTest::newRow("scope") << 1
            << QVariantList { "App", "Org", 1, int(QSettings::NativeFormat), QString() };
        QTest::newRow("format and scope") << 2
            << QVariantList { "App", "Org", 0, int(QSettings::IniFormat), QString() };
    }
    void createArguments()
    {
        QFETCH(int, constructor);
        QFETCH(QVariantList, arguments);
        QScopedPointer<QSettingsWrapper> settings;
        if (constructor == 0)
            settings.reset(new QSettingsWrapper(QStringLiteral("Org"), QStringLiteral("App")));
        else if (constructor == 1)
            settings.reset(new QSettingsWrapper(QSettingsWrapper::SystemScope, QStringLiteral("Org"),
                                                QStringLiteral("App")));
        else
            settings.reset(new QSettingsWrapper(QSettings::IniFormat, QSettingsWrapper::UserScope,
                                                QStringLiteral("Org"), QStringLiteral("App")));
        QCOMPARE(settings->createArguments(), arguments);
        QCOMPARE(int(settings->scope()), arguments.at(2).toInt());
        QCOMPARE(int(settings->format()), arguments.at(3).toInt());
        QCOMPARE(settings->organizationName(), QStringLiteral("Org"));
        QCOMPARE(settings->applicationName(), QStringLiteral("App"));
    }

    void fileSettingsRoundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("tool.ini"));
        {
            QSettingsWrapper settings(path, QSettings::IniFormat);
            const QVariantList arguments = settings.createArguments();
            QCOMPARE(arguments.at(4).toString(), path);
            QCOMPARE(arguments.at(3).toInt(), int(QSettings::IniFormat));
            QCOMPARE(settings.fileName(), path);
            QVERIFY(settings.isWritable());

            settings.setValue(QStringLiteral("top"), 1);
            settings.beginGroup(QStringLiteral("Variables"));
            QCOMPARE(settings.group(), QStringLiteral("Variables"));
            settings.setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/sdk"));
            settings.endGroup();
            settings.beginWriteArray(QStringLiteral("list"), 2);
            for (int i = 0; i < 2; ++i) {
                settings.setArrayIndex(i);
                settings.setValue(QStringLiteral("name"), QString::number(i));
            }
            settings.endArray();
            QVERIFY(settings.contains(QStringLiteral("Variables/TargetDir")));
            QVERIFY(!settings.value(QStringLiteral("missing")).isValid());
            QCOMPARE(settings.value(QStringLiteral("missing"), 5).toInt(), 5);
            settings.setFallbacksEnabled(false);
            QVERIFY(!settings.fallbacksEnabled());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Going away wrote the file and opened it to group and others.
        QVERIFY(QFile::permissions(path) & QFile::ReadGroup);
        QVERIFY(QFile::permissions(path) & QFile::ReadOther);

        QSettingsWrapper settings(path, QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(settings.value(QStringLiteral("Variables/TargetDir")).toString(),
                 QStringLiteral("/opt/sdk"));
        QCOMPARE(settings.childGroups(), (QStringList { "Variables", "list" }));
        QCOMPARE(settings.childKeys(), QStringList { "top" });
        QCOMPARE(settings.beginReadArray(QStringLiteral("list")), 2);
        settings.setArrayIndex(1);
        QCOMPARE(settings.value(QStringLiteral("name")).toString(), QStringLiteral("1"));
        settings.endArray();
        settings.remove(QStringLiteral("top"));
        QVERIFY(!settings.allKeys().contains(QStringLiteral("top")));
        settings.clear();
        settings.sync();
        QVERIFY(settings.allKeys().isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_QSettingsWrapper)

#include "tst_qsettingswrapper.moc"
