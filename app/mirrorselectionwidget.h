#ifndef TAVLO_MIRRORSELECTIONWIDGET_H
#define TAVLO_MIRRORSELECTIONWIDGET_H

#include <QtWidgets/QWidget>

QT_BEGIN_NAMESPACE
class QJsonObject;
class QScrollArea;
QT_END_NAMESPACE

// The download mirrors under their headings and groups as one exclusive set
// of radio buttons; a click reports the mirror's address.
class MirrorSelectionWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MirrorSelectionWidget)

public:
    // Headings map to objects of group titles, which map to arrays of
    // records with "Organization" and "Address"; a value of another type
    // counts as empty.
    explicit MirrorSelectionWidget(const QJsonObject &mirrors, QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    void mirrorSelected(const QString &address);

private:
    QScrollArea *m_scrollArea;
};

#endif // TAVLO_MIRRORSELECTIONWIDGET_H
