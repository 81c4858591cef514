#ifndef TAVLO_HORIZONTALRULER_H
#define TAVLO_HORIZONTALRULER_H

#include <QtWidgets/QWidget>

namespace Tavlo {

// A thin etched line that separates parts of a page.
class HorizontalRuler : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(HorizontalRuler)

public:
    explicit HorizontalRuler(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tavlo

#endif // TAVLO_HORIZONTALRULER_H
