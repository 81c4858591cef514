#ifndef REPOSITORYITEM_H
#define REPOSITORYITEM_H

#include "repository.h"

#include <QtCore/QSet>
#include <QtWidgets/QTreeWidgetItem>

// One row of the settings dialog's repository tree. The columns read and
// write the repository it carries: label, Use, user name, password, URL.
class RepositoryItem : public QTreeWidgetItem
{
public:
    // A root row: its repository is an empty default one, so it is read-only.
    explicit RepositoryItem(const QString &label);
    explicit RepositoryItem(const Tavlo::Repository &repository);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;

    Tavlo::Repository repository() const { return m_repo; }
    void setRepository(const Tavlo::Repository &repository)
    {
        m_repo = repository;
        emitDataChanged();
    }

    // Called on a root row: the repositories of its children.
    QSet<Tavlo::Repository> repositories() const;

private:
    Tavlo::Repository m_repo;
};

#endif // REPOSITORYITEM_H
