#ifndef DEFAULTINSTALL_H
#define DEFAULTINSTALL_H

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace Tavlo {
class PackageManagerCore;
class SpaceWidget;
}

class CustomFrame;
class FlowLayout;

// The product selection of component forms: one tile per product in rows
// that wrap, a tile for a custom installation below them, and optionally
// the disk-space line. It only announces selections; the component's
// script selects the matching components.
class DefaultInstall : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(DefaultInstall)
    Q_MOC_INCLUDE("customframe.h")
    Q_MOC_INCLUDE("packagemanagercore.h")

public:
    struct ProductItem
    {
        QString objectName;
        QString id;
        QString type;
        QString title;
        QString description;
        QJsonObject targets;
        QString targetPlaceholderText;
    };

    explicit DefaultInstall(QWidget *parent = nullptr);

    Q_INVOKABLE void addItem(const QString &objectName, const QString &id, const QString &type,
                             const QString &title, const QString &description,
                             const QJsonObject &targets = QJsonObject(),
                             const QString &targetPlaceholderText = QString());
    Q_INVOKABLE void addSpaceInformationWidget(Tavlo::PackageManagerCore *core);
    Q_INVOKABLE void updateSpaceRequiredText();
    Q_INVOKABLE bool selectItems(const QStringList &ids);
    Q_INVOKABLE bool selectItem(const QString &id);

Q_SIGNALS:
    void stateChanged();
    void selectedChanged(const QString &id, bool isSelected);

public Q_SLOTS:
    void frameSelected(const QString &productId, CustomFrame *frame, bool isSelected,
                       bool comboboxUpdated = false);

private:
    FlowLayout *m_flowLayout;
    QVBoxLayout *m_mainLayout;
    QHash<QString, CustomFrame *> m_selected;
    QHash<QString, CustomFrame *> m_frames;
    Tavlo::SpaceWidget *m_spaceWidget = nullptr;
};

#endif // DEFAULTINSTALL_H
