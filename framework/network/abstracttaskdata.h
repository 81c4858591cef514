#ifndef TAVLO_ABSTRACTTASKDATA_H
#define TAVLO_ABSTRACTTASKDATA_H

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <utility>

namespace Tavlo {

// Roles of file task items and results. 8 to 12 are unused.
enum FileTaskRole {
    ChecksumRole = 0,
    TaskItemRole = 1,
    SourceRole = 2,
    TargetRole = 3,
    ResourceNameRole = 4,
    ComponentNameRole = 5,
    // The most bytes the file may have; a transfer past it fails. Applies
    // to the file itself, not to its checksum file.
    MaximumSizeRole = 6,
    ErrorStringRole = 7, // why a result has no target
    AuthenticatorRole = 13,
    FirstUserRole = 1000
};

// A role-to-value map; callers attach what they need without the transfer
// code knowing its meaning. Copies share the list. An item holds a handful of
// roles and a large repository lists thousands of items, several copies
// each: a short list of pairs costs a fraction of a hash's first storage.
class AbstractTaskData
{
public:
    AbstractTaskData() = default;
    virtual ~AbstractTaskData() = default;

    QVariant value(int role) const
    {
        for (const auto &entry : m_data) {
            if (entry.first == role)
                return entry.second;
        }
        return QVariant();
    }
    void insert(int role, const QVariant &value)
    {
        for (auto &entry : m_data) {
            if (entry.first == role) {
                entry.second = value;
                return;
            }
        }
        m_data.append({ role, value });
    }

private:
    QList<std::pair<int, QVariant>> m_data;
};

} // namespace Tavlo

#endif // TAVLO_ABSTRACTTASKDATA_H
