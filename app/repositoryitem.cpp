#include "repositoryitem.h"

#include <QtCore/QCoreApplication>

namespace {
const char *const Context = "RepositoryItem";
}

RepositoryItem::RepositoryItem(const QString &label)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
    , m_repo(QUrl(), true, false)
{
    setText(0, label);
    m_repo.setEnabled(true);
}

RepositoryItem::RepositoryItem(const Tavlo::Repository &repository)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
    , m_repo(repository)
{
    if (!repository.isDefault())
        setFlags(flags() | Qt::ItemIsEditable);
}

QVariant RepositoryItem::data(int column, int role) const
{
    const QVariant &data = QTreeWidgetItem::data(column, role);
    switch (role) {
    case Qt::UserRole:
        if (column == 0)
            return m_repo.isDefault();
        break;
    case Qt::CheckStateRole:
        if (column == 1)
            return m_repo.isEnabled() ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::EditRole:
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return data.toString().isEmpty() ? QLatin1String(" ") : data;
        case 2:
            return m_repo.username();
        case 3:
            return m_repo.password();
        case 4:
            return m_repo.displayname();
        default:
            break;
        }
        break;
    case Qt::ToolTipRole:
        switch (column) {
        case 1:
            return QCoreApplication::translate(Context, "Check this to use repository during fetch.");
        case 2:
            return QCoreApplication::translate(Context, "Add the username to authenticate on the server.");
        case 3:
            return QCoreApplication::translate(Context, "Add the password to authenticate on the server.");
        case 4:
            return QCoreApplication::translate(Context, "The server's URL that contains a valid repository.");
        default:
            return QVariant();
        }
    default:
        break;
    }
    return data;
}

void RepositoryItem::setData(int column, int role, const QVariant &value)
{
    switch (role) {
    case Qt::EditRole:
        switch (column) {
        case 2:
            m_repo.setUsername(value.toString());
            break;
        case 3:
            m_repo.setPassword(value.toString());
            break;
        case 4:
            m_repo.setUrl(QUrl::fromUserInput(value.toString()));
            break;
        default:
            break;
        }
        break;
    case Qt::CheckStateRole:
        if (column == 1)
            m_repo.setEnabled(Qt::CheckState(value.toInt()) == Qt::Checked);
        break;
    default:
        break;
    }
    QTreeWidgetItem::setData(column, role, value);
}

QSet<Tavlo::Repository> RepositoryItem::repositories() const
{
    QSet<Tavlo::Repository> set;
    for (int i = 0; i < childCount(); ++i) {
        const QTreeWidgetItem *item = child(i);
        if (item->type() == QTreeWidgetItem::UserType)
            set.insert(static_cast<const RepositoryItem *>(item)->m_repo);
    }
    return set;
}
