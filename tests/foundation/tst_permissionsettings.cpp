/*
 * Checks that PermissionSettings leaves its file readable by group and others after writing, and
 * that an object without a file name writes nothing. Both tests let the settings object go out of
 * scope first, since its destructor writes pending values, and then inspect the disk.
 */
#include "permissionsettings.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::PermissionSettings;

class tst_PermissionSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerOnlyFileBecomesReadable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("network.ini"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Starts from owner-only access, so the read bits found later must come from
        // PermissionSettings.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        {
            PermissionSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("key"), QStringLiteral("value"));
        }
        const QFile::Permissions permissions = QFile::permissions(path);
        QVERIFY(permissions & QFile::ReadGroup);
        QVERIFY(permissions & QFile::ReadOther);
        QVERIFY(permissions & QFile::WriteOwner);
        // Only reading is opened up: group write and execute stay off.
        QVERIFY(!(permissions & QFile::WriteGroup));
        QVERIFY(!(permissions & QFile::ExeOwner));
        QSettings check(path, QSettings::IniFormat);
        QCOMPARE(check.value(QStringLiteral("key")).toString(), QStringLiteral("value"));
    }

    void withoutFileNameChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Hidden entries are included so that a stray dot file would be noticed as well.
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        const QString previous = QDir::currentPath();
        // A file created under a relative or empty name would land in this empty directory.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            PermissionSettings settings(QString(), QSettings::IniFormat);
            QVERIFY(settings.fileName().isEmpty());
            settings.setValue(QStringLiteral("key"), 1);
        }
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(QDir(dir.path()).entryList(all).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_PermissionSettings)
#include "tst_permissionsettings.moc"
