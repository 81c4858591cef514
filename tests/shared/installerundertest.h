#ifndef INSTALLERUNDERTEST_H
#define INSTALLERUNDERTEST_H

// The installer executable that the end-to-end tests start. By default the
// one this tree built; TAVLO_TEST_INSTALLER names another one to test as it
// ships: the Release build, the static release, or an executable of another
// architecture that binfmt_misc runs under its emulator. The tests' own tools
// (make-installer, installer-creator, rcc) stay this tree's.
//
// Needs TAVLO_INSTALLER, and for the sample installer TAVLO_INSTALLER_CREATOR
// and TAVLO_SAMPLE_DIR, from the test's build (tests/app/entrytest.cmake,
// tests/e2e/e2e.cmake).

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

namespace InstallerUnderTest {

#ifdef TAVLO_INSTALLER
inline QString executable()
{
    const QString named = qEnvironmentVariable("TAVLO_TEST_INSTALLER");
    return named.isEmpty() ? QStringLiteral(TAVLO_INSTALLER) : QDir(named).absolutePath();
}

inline bool isNamed()
{
    return !qEnvironmentVariableIsEmpty("TAVLO_TEST_INSTALLER");
}

// True when the installer is built for another architecture than the test,
// so that binfmt_misc starts it through qemu's user-mode emulator: its ELF
// header's machine is not this one's.
inline bool isEmulated()
{
    QFile file(executable());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    if (header.size() < 20 || !header.startsWith("\x7f" "ELF"))
        return false;
    const int machine = quint8(header.at(18)) | quint8(header.at(19)) << 8;
#if defined(Q_PROCESSOR_X86_64)
    return machine != 62;
#elif defined(Q_PROCESSOR_ARM_64)
    return machine != 183;
#else
    return false;
#endif
}

#if defined(TAVLO_INSTALLER_CREATOR) && defined(TAVLO_SAMPLE_DIR)
// The sample's online installer: the one the build wrote, or for a named
// executable one written once per test program by the vendor's tool, with
// the same configuration, on that executable.
inline QString sampleInstaller()
{
    if (!isNamed())
        return QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer");
    static QTemporaryDir dir;
    static QString written;
    if (written.isEmpty() && dir.isValid()) {
        const QString output = dir.filePath(QStringLiteral("sample-installer"));
        QProcess creator;
        creator.setProcessChannelMode(QProcess::MergedChannels);
        creator.start(QStringLiteral(TAVLO_INSTALLER_CREATOR),
                      { QStringLiteral("--online-only"), QStringLiteral("-c"),
                        QStringLiteral(TAVLO_SAMPLE_DIR "/installer/installer-config/config.xml"),
                        QStringLiteral("-p"), QStringLiteral(TAVLO_SAMPLE_DIR "/installer/packages"),
                        QStringLiteral("-t"), executable(), output });
        if (creator.waitForFinished(60000) && creator.exitStatus() == QProcess::NormalExit
            && creator.exitCode() == 0) {
            written = output;
        } else {
            qWarning("installer-creator could not write the sample installer on %s: %s",
                     qPrintable(executable()), creator.readAll().constData());
        }
    }
    // A path that does not exist when writing failed: the test's run fails.
    return written.isEmpty() ? dir.filePath(QStringLiteral("sample-installer-not-written")) : written;
}
#endif
#endif

} // namespace InstallerUnderTest

#endif // INSTALLERUNDERTEST_H
