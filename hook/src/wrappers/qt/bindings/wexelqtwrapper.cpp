#include "wexelqtwrapper.h"

#include "classregistrar.h"

#include <initializer_list>

namespace Wexel {

void wexelqtwrapper_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The runner hears of the whole batch at once.
    ClassRegistrar batch;
    // Core first: the widget classes' members name its classes, and the
    // list classes their element classes.
    for (auto init : {wexelinit_qnamespace, wexelinit_qobject, wexelinit_qstring, wexelinit_qchar,
                      wexelinit_qbytearray, wexelinit_qbitarray, wexelinit_qdatetime, wexelinit_qurl,
                      wexelinit_qpoint, wexelinit_qsize, wexelinit_qrect, wexelinit_qvariant,
                      wexelinit_qregularexpression, wexelinit_qeasingcurve, wexelinit_qabstractitemmodel,
                      wexelinit_qdir, wexelinit_qiodevicebase, wexelinit_qfiledevice, wexelinit_qlibrary,
                      wexelinit_qlist, wexelinit_qcolor, wexelinit_qbrush, wexelinit_qpen, wexelinit_qfont,
                      wexelinit_qpalette, wexelinit_qimage, wexelinit_qpixmap, wexelinit_qbitmap, wexelinit_qicon,
                      wexelinit_qcursor, wexelinit_qkeysequence, wexelinit_qpolygon, wexelinit_qregion,
                      wexelinit_qmatrix4x4, wexelinit_qvector2d, wexelinit_qvector3d, wexelinit_qvector4d,
                      wexelinit_qquaternion, wexelinit_qpainter, wexelinit_qaction, wexelinit_qwidget,
                      wexelinit_qabstractscrollarea, wexelinit_qabstractitemview, wexelinit_qheaderview,
                      wexelinit_qtoolbutton, wexelinit_qlineedit, wexelinit_qmenu, wexelinit_qsizepolicy,
                      wexelinit_qtreewidget, wexelinit_qcolordialog, wexelinit_qdatetimeedit,
                      wexelinit_qdialogbuttonbox, wexelinit_qdockwidget, wexelinit_qfiledialog,
                      wexelinit_qfontcombobox, wexelinit_qfontdialog, wexelinit_qgraphicsview,
                      wexelinit_qgraphicsitem, wexelinit_qinputdialog, wexelinit_qmainwindow,
                      wexelinit_qmessagebox, wexelinit_qtextedit, wexelinit_qwizard})
        init();
    for (auto init : {wexelginit_qrgb})
        init();
}

} // namespace Wexel
