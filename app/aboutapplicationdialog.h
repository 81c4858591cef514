#ifndef ABOUTAPPLICATIONDIALOG_H
#define ABOUTAPPLICATIONDIALOG_H

#include <QtWidgets/QDialog>

namespace Tavlo {
class PackageManagerCore;
}

// The modal about box: the configuration's window icon and this build's
// version, Qt version, date and source revision.
class AboutApplicationDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(AboutApplicationDialog)

public:
    explicit AboutApplicationDialog(Tavlo::PackageManagerCore *core, QWidget *parent = nullptr);
};

#endif // ABOUTAPPLICATIONDIALOG_H
