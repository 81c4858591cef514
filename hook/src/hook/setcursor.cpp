#include "setcursor.h"

#include "wrapperlog.h"

#include <QtCore/QElapsedTimer>

#include <cstdlib>

namespace Wexel {

FunctionCallResult<void> set_cursor(NativeInterface *native, const NativePoint &target, bool animate, void *,
                                    bool warp)
{
    const FunctionCallResult<NativePoint> position = native->pointerPosition();
    if (position.isError())
        return FunctionCallResult<void>::error(position.errorMessage());
    return move_cursor(native, position.value(), target, animate, warp);
}

FunctionCallResult<void> move_cursor(NativeInterface *native, const NativePoint &start, const NativePoint &target,
                                     bool animate, bool warp)
{
    const auto goTo = [native, warp](const NativePoint &point) {
        return warp ? native->pointerWarp(point) : native->pointerMove(point);
    };
    if (animate) {
        const int dx = target.x - start.x;
        const int dy = target.y - start.y;
        // A diagonal of equal sides runs along y.
        const bool alongX = std::abs(dx) > std::abs(dy);
        const int major = alongX ? dx : dy;
        const int minor = alongX ? dy : dx;
        if (major != 0) {
            const int sign = major > 0 ? 1 : -1;
            QElapsedTimer clock;
            clock.start();
            qint64 travelled = 0;
            while (std::abs(travelled) < std::abs(major)) {
                const qint64 reading = clock.elapsed();
                const int along = int(travelled);
                const int across = int(qint64(minor) * travelled / major);
                const NativePoint point = alongX ? NativePoint(start.x + along, start.y + across, target.extra)
                                                 : NativePoint(start.x + across, start.y + along, target.extra);
                const FunctionCallResult<void> went = goTo(point);
                if (went.isError())
                    return went;
                if (clock.elapsed() == reading)
                    sleepFor(1);
                travelled = sign * clock.elapsed();
            }
        }
    }
    return goTo(target);
}

} // namespace Wexel
