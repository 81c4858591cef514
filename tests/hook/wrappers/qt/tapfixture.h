#pragma once

// Taps on a QDial only written down by its interaction delegate, as
// "x y modifiers delayAfterPress"; other widgets keep the widget delegate.
//
//     TapRecorder *recorder = tapRecorder();
//     ... recorder->taps == QStringList{"-1 -1 0 0"}

#include "qt4class.h"
#include "qtinteractiondelegate.h"

#include <QtCore/QStringList>
#include <QtWidgets/QDial>

class TapRecorder : public Wexel::QWidgetInteractionDelegate
{
public:
    TapRecorder() : QWidgetInteractionDelegate(QStringLiteral("QDial")) {}
    QStringList taps;
    Wexel::FunctionCallResult<void> tapObject(Wexel::SharedPtr<Wexel::Object>, int x, int y, int modifiers,
                                              int delay) override
    {
        taps << QStringLiteral("%1 %2 %3 %4").arg(x).arg(y).arg(modifiers).arg(delay);
        return Wexel::FunctionCallResult<void>();
    }
};

// QDial's class and its recorder, made once per binary.
inline TapRecorder *tapRecorder()
{
    static TapRecorder *const recorder = [] {
        Wexel::QtClass::wrapClass(&QDial::staticMetaObject);
        return new TapRecorder;
    }();
    return recorder;
}
