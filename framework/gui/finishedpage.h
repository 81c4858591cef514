#ifndef TAVLO_FINISHEDPAGE_H
#define TAVLO_FINISHEDPAGE_H

#include "packagemanagerpage.h"

#include <QtCore/QPointer>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QCheckBox;
class QLabel;
QT_END_NAMESPACE

namespace Tavlo {

class ClickableLabel;

// Tells how the run ended and where the product is, offers to start it,
// and turns the buttons into the closing buttons of the run mode. In the
// maintenance tool Cancel closes (as Finish) and Commit restarts.
class FinishedPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(FinishedPage)

public:
    explicit FinishedPage(PackageManagerCore *core);

    void entering() override;
    void leaving() override;
    // On Restart, and on Back: the next run's outcome starts from the page
    // as it was built.
    void cleanupPage() override;

public Q_SLOTS:
    void locationLinkActivated();
    void handleFinishClicked();
    void cleanupChangedConnects();

private:
    QLabel *m_msgLabel;
    ClickableLabel *m_locationLabel;
    QLabel *m_finishText;
    QCheckBox *m_runItCheckBox;
    QPointer<QAbstractButton> m_commitButton;
};

} // namespace Tavlo

#endif // TAVLO_FINISHEDPAGE_H
