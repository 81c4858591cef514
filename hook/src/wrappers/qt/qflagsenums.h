#ifndef WEXEL_QFLAGSENUMS_H
#define WEXEL_QFLAGSENUMS_H

// The flag enums that have a flags class, in the order both are created:
// X(scope, enum) for each.

#include <QtCore/QDir>
#include <QtCore/QFileDevice>
#include <QtCore/QIODeviceBase>
#include <QtCore/QLibrary>
#include <QtCore/QString>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWizard>

#define WEXEL_QFLAGS_ENUMS(X)                                                                                      \
    X(QAbstractItemView, EditTrigger)                                                                              \
    X(QColorDialog, ColorDialogOption)                                                                             \
    X(QDateTimeEdit, Section)                                                                                      \
    X(QDialogButtonBox, StandardButton)                                                                            \
    X(QDir, Filter)                                                                                                \
    X(QDir, SortFlag)                                                                                              \
    X(QDockWidget, DockWidgetFeature)                                                                              \
    X(QFileDevice, FileHandleFlag)                                                                                 \
    X(QFileDevice, Permission)                                                                                     \
    X(QFileDialog, Option)                                                                                         \
    X(QFontComboBox, FontFilter)                                                                                   \
    X(QFontDialog, FontDialogOption)                                                                               \
    X(QGraphicsView, CacheModeFlag)                                                                                \
    X(QGraphicsView, OptimizationFlag)                                                                             \
    X(QInputDialog, InputDialogOption)                                                                             \
    X(QIODeviceBase, OpenModeFlag)                                                                                 \
    X(QLibrary, LoadHint)                                                                                          \
    X(QMainWindow, DockOption)                                                                                     \
    X(QMessageBox, StandardButton)                                                                                 \
    X(QPainter, RenderHint)                                                                                        \
    X(QSizePolicy, ControlType)                                                                                    \
    X(QString, SectionFlag)                                                                                        \
    X(Qt, AlignmentFlag)                                                                                           \
    X(Qt, DockWidgetArea)                                                                                          \
    X(Qt, DropAction)                                                                                              \
    X(Qt, ItemFlag)                                                                                                \
    X(Qt, InputMethodHint)                                                                                         \
    X(Qt, KeyboardModifier)                                                                                        \
    X(Qt, MatchFlag)                                                                                               \
    X(Qt, MouseButton)                                                                                             \
    X(Qt, Orientation)                                                                                             \
    X(Qt, TextInteractionFlag)                                                                                     \
    X(Qt, ToolBarArea)                                                                                             \
    X(Qt, WindowState)                                                                                             \
    X(Qt, WindowType)                                                                                              \
    X(QTextEdit, AutoFormattingFlag)                                                                               \
    X(QWizard, WizardOption)

#endif // WEXEL_QFLAGSENUMS_H
