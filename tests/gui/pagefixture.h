#ifndef PAGEFIXTURE_H
#define PAGEFIXTURE_H

#include "binarymarker.h"
#include "componentfixture.h"
#include "installergui.h"
#include "maintenancegui.h"
#include "packagemanagercore.h"
#include "repositorybuilder.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <memory>

// The application's two wizards over a core whose repository is a folder
// written by the repository builder, with a HOME of its own per case.
namespace PageFixture {

class Setup
{
public:
    Setup()
        : m_oldHome(qgetenv("HOME"))
    {
        setHome(QStringLiteral("home"));
        QDir().mkpath(path(QStringLiteral("target")));
    }
    ~Setup() { qputenv("HOME", m_oldHome); }

    Setup(const Setup &) = delete;
    Setup &operator=(const Setup &) = delete;

    // HOME becomes a folder of that name inside the case's folder.
    QString setHome(const QString &name)
    {
        const QString home = m_dir.filePath(name);
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        return home;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString repositoryUrl() const { return QUrl::fromLocalFile(path(QStringLiteral("repository"))).toString(); }

    bool writeRepository(const QList<TestSupport::RepositoryPackage> &packages)
    {
        TestSupport::RepositorySpec spec;
        spec.packages = packages;
        QString error;
        if (!TestSupport::RepositoryBuilder::write(spec, path(QStringLiteral("repository")), &error)) {
            qWarning().noquote() << error;
            return false;
        }
        return true;
    }

    // A core in the run mode; the installed-package registry and the
    // maintenance tool's files live in "target".
    std::unique_ptr<Tavlo::PackageManagerCore> makeCore(qint64 marker, bool withRepository)
    {
        auto core = ComponentFixture::makeCore(marker,
            { { QStringLiteral("TargetDir"), path(QStringLiteral("target")) } });
        core->settings().setLocalCachePath(path(QStringLiteral("cache")));
        if (withRepository)
            core->setTemporaryRepositories({ repositoryUrl() }, true);
        return core;
    }

    static std::unique_ptr<Tavlo::PackageManagerGui> makeWizard(Tavlo::PackageManagerCore *core)
    {
        std::unique_ptr<Tavlo::PackageManagerGui> wizard;
        if (core->isInstaller())
            wizard.reset(new InstallerGui(core));
        else
            wizard.reset(new MaintenanceGui(core));
        wizard->restart();
        wizard->show();
        // Mouse clicks need the window on the screen.
        if (!QTest::qWaitForWindowExposed(wizard.get()))
            qWarning("The wizard was not exposed.");
        return wizard;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// A wizard over the packages in the run mode; the maintenance tool gets
// an installation of the packages named in installed.
struct Wizard
{
    bool start(Setup &setup, const QList<TestSupport::RepositoryPackage> &packages, qint64 marker,
               const QStringList &installed = {})
    {
        if (!setup.writeRepository(packages))
            return false;
        if (marker != Tavlo::BinaryMarker::Installer
            && !ComponentFixture::writeRegistry(setup.path(QStringLiteral("target")), installed)) {
            return false;
        }
        core = setup.makeCore(Tavlo::BinaryMarker::Installer, true);
        if (marker != Tavlo::BinaryMarker::Installer)
            core->setUserSetBinaryMarker(marker);
        wizard = Setup::makeWizard(core.get());
        return true;
    }

    // Next until the page is current; false when the wizard stops before.
    bool walkTo(int id)
    {
        while (wizard && wizard->currentId() != id) {
            const int before = wizard->currentId();
            wizard->button(QWizard::NextButton)->click();
            if (wizard->currentId() == before)
                return false;
        }
        return bool(wizard);
    }

    std::unique_ptr<Tavlo::PackageManagerCore> core;
    std::unique_ptr<Tavlo::PackageManagerGui> wizard;
};

// Receives what a page hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

inline TestSupport::RepositoryPackage package(const QString &name,
                                              const QStringList &dependencies = {})
{
    TestSupport::RepositoryPackage result;
    result.name = name;
    result.displayName = name;
    result.isDefault = true;
    result.dependencies = dependencies;
    result.archives.clear();
    return result;
}

inline void clickNext(Tavlo::PackageManagerGui *wizard)
{
    wizard->button(QWizard::NextButton)->click();
}

// Saved under the test program's folder, to be looked at.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    widget->grab().toImage().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace PageFixture

#endif // PAGEFIXTURE_H
