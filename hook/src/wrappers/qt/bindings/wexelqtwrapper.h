#pragma once

namespace Wexel {

// Registers the script classes of the Qt API: every header's classes first,
// then every header's free functions. Runs once, before the first class is
// made from a meta-object.
void wexelqtwrapper_init();

// One registration function per bound Qt header.
void wexelinit_qnamespace();
void wexelinit_qobject();
void wexelinit_qstring();
void wexelinit_qchar();
void wexelinit_qbytearray();
void wexelinit_qbitarray();
void wexelinit_qdatetime();
void wexelinit_qurl();
void wexelinit_qpoint();
void wexelinit_qsize();
void wexelinit_qrect();
void wexelinit_qvariant();
void wexelinit_qregularexpression();
void wexelinit_qeasingcurve();
void wexelinit_qabstractitemmodel();
void wexelinit_qdir();
void wexelinit_qiodevicebase();
void wexelinit_qfiledevice();
void wexelinit_qlibrary();
void wexelinit_qlist();

void wexelinit_qcolor();
void wexelinit_qbrush();
void wexelinit_qpen();
void wexelinit_qfont();
void wexelinit_qpalette();
void wexelinit_qimage();
void wexelinit_qpixmap();
void wexelinit_qbitmap();
void wexelinit_qicon();
void wexelinit_qcursor();
void wexelinit_qkeysequence();
void wexelinit_qpolygon();
void wexelinit_qregion();
void wexelinit_qmatrix4x4();
void wexelinit_qvector2d();
void wexelinit_qvector3d();
void wexelinit_qvector4d();
void wexelinit_qquaternion();
void wexelinit_qpainter();
void wexelinit_qaction();

void wexelinit_qwidget();
void wexelinit_qabstractscrollarea();
void wexelinit_qabstractitemview();
void wexelinit_qheaderview();
void wexelinit_qtoolbutton();
void wexelinit_qlineedit();
void wexelinit_qmenu();
void wexelinit_qsizepolicy();
void wexelinit_qtreewidget();
void wexelinit_qcolordialog();
void wexelinit_qdatetimeedit();
void wexelinit_qdialogbuttonbox();
void wexelinit_qdockwidget();
void wexelinit_qfiledialog();
void wexelinit_qfontcombobox();
void wexelinit_qfontdialog();
void wexelinit_qgraphicsview();
void wexelinit_qgraphicsitem();
void wexelinit_qinputdialog();
void wexelinit_qmainwindow();
void wexelinit_qmessagebox();
void wexelinit_qtextedit();
void wexelinit_qwizard();

void wexelginit_qrgb();

} // namespace Wexel
