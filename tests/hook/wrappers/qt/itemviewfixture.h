#pragma once

// The classes and delegates of the hook's start-up, for the tests of item
// views; top-level windows made after the first lookup are found too.
//
//     QtHookFixture m_fixture{ItemViewFixture::settings()};
//     void initTestCase() { ItemViewFixture::registerOnce(); }

#include "qthookfixture.h"
#include "qtwrapperregistration.h"

namespace ItemViewFixture {

inline QByteArray settings()
{
    return QByteArrayLiteral("[General]\nReplayDelay = 1\nAlwaysAddTopLevels = 1\n");
}

inline void registerOnce()
{
    QtHookFixture::registerOnce([] {
        Wexel::QtWrapper::initQtTypes();
        Wexel::QtWrapper::initQtFunctions();
        Wexel::QtWrapper::initQtDelegates();
    });
}

} // namespace ItemViewFixture
