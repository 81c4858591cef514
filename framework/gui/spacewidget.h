#ifndef TAVLO_SPACEWIDGET_H
#define TAVLO_SPACEWIDGET_H

#include "packagemanagercore.h"

#include <QtWidgets/QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace Tavlo {

class LabelWithPixmap;

// One line with the space the selection needs (or frees) and the space left
// on the target's volume, optionally followed by the core's space warnings.
class SpaceWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SpaceWidget)

public:
    SpaceWidget(PackageManagerCore *core, bool showWarnings, QWidget *parent = nullptr);

public Q_SLOTS:
    void installDirectoryChanged(const QString &newDirectory);
    void availableSpaceChanged(Tavlo::PackageManagerCore::SpaceInfo spaceStatus);
    void updateSpaceRequiredText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PackageManagerCore *m_core;
    QLabel *m_spaceRequiredLabel;
    QLabel *m_spaceAvailableLabel;
    LabelWithPixmap *m_spaceWarning = nullptr;
    LabelWithPixmap *m_spaceRecommendation = nullptr;
    bool m_showWarnings;
};

} // namespace Tavlo

#endif // TAVLO_SPACEWIDGET_H
