#include "nativeeventfilter.h"

#include <QtCore/QCoreApplication>

namespace Wexel {
namespace QtWrapper {

bool NativeEventFilter::sSpontClose = false;
bool NativeEventFilter::sSpontMove = false;

void NativeEventFilter::installEventFilter() {}

void NativeEventFilter::removeEventFilter() {}

void disableNativeDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

void disableNativeMenuBarMerging()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
}

} // namespace QtWrapper
} // namespace Wexel
