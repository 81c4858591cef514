#ifndef TAVLO_LABELWITHPIXMAP_H
#define TAVLO_LABELWITHPIXMAP_H

#include <QtWidgets/QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace Tavlo {

// A word-wrapped text with an icon on its left: the warnings of the pages.
class LabelWithPixmap : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LabelWithPixmap)

public:
    LabelWithPixmap(const QString &text, const QString &pixmap, QWidget *parent = nullptr);

    void setWarningText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_textLabel;
    QLabel *m_pixmapLabel;
};

} // namespace Tavlo

#endif // TAVLO_LABELWITHPIXMAP_H
