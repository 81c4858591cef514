// The repository configuration as front ends and scripts change it: user
// and temporary repositories, archive repositories and categories. Nothing
// here downloads; the next metadata fetch reads what was set.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "repository.h"
#include "repositorycategory.h"
#include "settings.h"

#include <algorithm>

namespace Tavlo {

namespace {

QSet<Repository> repositoriesFromUserInput(const QStringList &texts, bool compressed)
{
    QSet<Repository> repositories;
    for (const QString &text : texts)
        repositories.insert(Repository::fromUserInput(text, compressed));
    return repositories;
}

} // namespace

void PackageManagerCore::addUserRepositories(const QStringList &repositories)
{
    settings().addUserRepositories(repositoriesFromUserInput(repositories, false));
}

void PackageManagerCore::setTemporaryRepositories(const QStringList &repositories, bool replace,
                                                  bool compressed)
{
    settings().setTemporaryRepositories(repositoriesFromUserInput(repositories, compressed),
                                        replace);
}

bool PackageManagerCore::addVmpkRepositories(const QStringList &repositories)
{
    QSet<Repository> set;
    for (const QString &path : repositories) {
        Repository repository = Repository::fromUserInput(path, true);
        repository.setEnabled(true);
        set.insert(repository);
    }
    if (set.isEmpty())
        return false;
    settings().addTemporaryRepositories(set, false);
    return true;
}

void PackageManagerCore::enableRepositoryCategory(const QString &repositoryName, bool enable)
{
    const QMap<QString, RepositoryCategory> organized = settings().organizedRepositoryCategories();
    const auto category = organized.constFind(repositoryName);
    if (category != organized.cend())
        d_func()->enableRepositoryCategory(category.value(), enable);
}

void PackageManagerCorePrivate::enableRepositoryCategory(const RepositoryCategory &category,
                                                         bool enable)
{
    RepositoryCategory replacement = category;
    replacement.setEnabled(enable);
    QSet<RepositoryCategory> categories = m_core->settings().repositoryCategories();
    if (!categories.remove(category))
        return;
    categories.insert(replacement);
    // Set anew: the settings keep the first of equal categories, so adding
    // the copy beside the old one would not change what they report.
    m_core->settings().setRepositoryCategories(categories);
}

QMap<QString, QVariant> PackageManagerCore::organizedRepositoryCategories() const
{
    QMap<QString, QVariant> result;
    const QSet<RepositoryCategory> categories = settings().repositoryCategories();
    for (const RepositoryCategory &category : categories)
        result.insert(category.displayname(), QVariant::fromValue(category));
    return result;
}

bool PackageManagerCore::showRepositoryCategories() const
{
    if (settings().repositoryCategories().isEmpty() || isOfflineOnly() || isUpdater())
        return false;
    settings().setAllowUnstableComponents(true);
    return true;
}

bool PackageManagerCore::validRepositoriesAvailable() const
{
    const QSet<Repository> repositories = settings().repositories();
    return std::any_of(repositories.cbegin(), repositories.cend(),
                       [](const Repository &repository) {
                           return repository.isEnabled() && repository.isValid();
                       });
}

void PackageManagerCore::setAllowCompressedRepositoryInstall(bool allow)
{
    d_func()->m_allowCompressedRepositoryInstall = allow;
}

bool PackageManagerCore::allowCompressedRepositoryInstall() const
{
    return d_func()->m_allowCompressedRepositoryInstall;
}

} // namespace Tavlo
