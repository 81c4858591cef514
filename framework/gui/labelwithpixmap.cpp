/*
 * Puts an icon to the left of a word-wrapped text and works out the size the pair would like to
 * have. That size is computed afresh from the current text and pixmap on each call, so a new
 * warning text changes it too.
 */
#include "labelwithpixmap.h"

#include "fileutils.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace Tavlo {

LabelWithPixmap::LabelWithPixmap(const QString &text, const QString &pixmap, QWidget *parent)
    : QWidget(parent)
    , m_textLabel(new QLabel(text))
    , m_pixmapLabel(new QLabel)
{
    setObjectName(QLatin1String("LabelWithPixmap"));
    auto *layout = new QHBoxLayout(this);

    QString path = pixmap;
    // The helper changes the path in place, hence the copy of the const argument.
    replaceHighDpiImage(path);
    m_pixmapLabel->setObjectName(QLatin1String("PixmapLabel"));
    m_pixmapLabel->setPixmap(QPixmap(path));
    layout->addWidget(m_pixmapLabel);

    m_textLabel->setObjectName(QLatin1String("LabelText"));
    m_textLabel->setWordWrap(true);
    layout->addWidget(m_textLabel, 1);
}

void LabelWithPixmap::setWarningText(const QString &text)
{
    m_textLabel->setText(text);
}

// Asks for room for the text on a single line, although the label can wrap. A text 200 by 16, a
// pixmap 32 by 32, spacing 6 and margins of 9 give 10 + 200 + 32 + 6 + 18 = 266 wide and 32 + 18 =
// 50 high.
QSize LabelWithPixmap::sizeHint() const
{
    int width = 10;
    int height = 0;
    const QString text = m_textLabel->text();
    if (!text.isEmpty()) {
        const QFontMetrics metrics(m_textLabel->font());
        width += metrics.horizontalAdvance(text);
        height = metrics.height();
    }
    const QPixmap pixmap = m_pixmapLabel->pixmap();
    if (!pixmap.isNull()) {
        width += pixmap.width();
        height = std::max(height, pixmap.height());
    }
    const QMargins margins = layout()->contentsMargins();
    width += layout()->spacing() + margins.left() + margins.right();
    height += margins.top() + margins.bottom();
    return QSize(width, height);
}

void LabelWithPixmap::paintEvent(QPaintEvent *)
{
    // Lets a style sheet give the widget a background and border.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Tavlo
