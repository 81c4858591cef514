#ifndef TAVLO_BUTTONWINDOW_H
#define TAVLO_BUTTONWINDOW_H

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

// A nameless main window whose central widget "main" holds a nameless
// button: the button's path is "QMainWindow/main/QPushButton". Clicks go
// through the window, as a user's do.
struct ButtonWindow
{
    ButtonWindow()
    {
        auto *main = new QWidget;
        main->setObjectName(QStringLiteral("main"));
        button = new QPushButton(QStringLiteral("Next"), main);
        button->setGeometry(10, 10, 80, 30);
        window.setCentralWidget(main);
        window.resize(200, 120);
        window.show();
    }

    // Where the button's centre is, in the window and on the screen.
    QPoint inWindow() const { return button->mapTo(&window, button->rect().center()); }
    QPoint global() const { return button->mapToGlobal(button->rect().center()); }

    QMainWindow window;
    QPushButton *button;
};

#endif // TAVLO_BUTTONWINDOW_H
