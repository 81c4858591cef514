#ifndef TAVLO_CLICKABLELABEL_H
#define TAVLO_CLICKABLELABEL_H

#include <QtWidgets/QLabel>

namespace Tavlo {

// An underlined rich-text label that reports a press as a click.
class ClickableLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ClickableLabel)

public:
    ClickableLabel(const QString &text, const QString &objectName, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

} // namespace Tavlo

#endif // TAVLO_CLICKABLELABEL_H
