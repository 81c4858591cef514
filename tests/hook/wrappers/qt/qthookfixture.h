#pragma once

// The Qt adapter as the hook's start-up leaves it, for the tests of the Qt
// layer: an Application that does not connect to a runner, its settings
// from a text, the classes a test registers made once per binary, and the
// hook's wrapper log to read back. Widgets run on the offscreen platform
// the test entries set.
//
//     QtHookFixture::registerOnce([] { registerValueClasses({...}); });
//     QtHookFixture fixture;                 // one adapter at a time
//     ...
//     QVERIFY(fixture.takeLog().contains("Unsupported return type int"));

#include "qtwrapper.h"
#include "settings.h"
#include "temporaryfiles.h"
#include "wrapperconfig.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <functional>
#include <memory>
#include <mutex>

class QtHookFixture
{
public:
    static QByteArray defaultSettings() { return QByteArrayLiteral("[General]\nReplayDelay = 1\n"); }

    explicit QtHookFixture(const QByteArray &settings = defaultSettings())
    {
        logFile();
        qputenv("WEXEL_CURSOR_ANIMATION", "0");
        m_application = std::make_unique<Wexel::QtWrapper::Application>(false);
        const Wexel::Settings file(m_files.write(settings));
        m_application->setWrapperConfig(new Wexel::QtWrapper::WrapperConfig(file));
        m_logOffset = QFile(logFile()).size();
    }

    Wexel::QtWrapper::Application &application() { return *m_application; }

    // The wrapper log's lines since the fixture was made or last asked.
    QByteArray takeLog()
    {
        QFile file(logFile());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        file.seek(m_logOffset);
        const QByteArray text = file.readAll();
        m_logOffset += text.size();
        return text;
    }

    // Runs the registration the first time only: script classes live for
    // the process, so every test of a binary shares them.
    static void registerOnce(const std::function<void()> &registration)
    {
        logFile();
        static std::once_flag once;
        std::call_once(once, registration);
    }

private:
    // The log's target is read once per process, at its first message:
    // info lines included.
    static QString logFile()
    {
        static TemporaryFiles files;
        static const QString path = [] {
            const QString p = files.filePath(QStringLiteral("wrapper.log"));
            qputenv("WEXEL_LOG_WRAPPER_FILE", p.toLocal8Bit());
            qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
            return p;
        }();
        return path;
    }

    TemporaryFiles m_files;
    std::unique_ptr<Wexel::QtWrapper::Application> m_application;
    qint64 m_logOffset = 0;
};
