#ifndef TAVLO_TARGETDIRECTORYPAGE_H
#define TAVLO_TARGETDIRECTORYPAGE_H

#include "packagemanagerpage.h"

#include <QtCore/QTimer>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
QT_END_NAMESPACE

namespace Tavlo {

// The installer's choice of the installation directory: a proposal, typing
// judged by the core's path rules once the typing pauses, a browse dialog,
// and on Next the core's questions about an existing directory.
class TargetDirectoryPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(TargetDirectoryPage)

public:
    explicit TargetDirectoryPage(PackageManagerCore *core);

    QString targetDir() const;

    void initializePage() override;
    bool validatePage() override;
    bool isComplete() const override;
    void entering() override;
    void leaving() override;

    // How long typing must pause before the path is judged.
    static constexpr int JudgeDelay = 200;

private Q_SLOTS:
    void dirRequested();

private:
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_warningLabel = nullptr;
    QTimer m_textChangeTimer;
};

} // namespace Tavlo

#endif // TAVLO_TARGETDIRECTORYPAGE_H
