#ifndef TAVLO_ABSTRACTTASKDATA_H
#define TAVLO_ABSTRACTTASKDATA_H

#include <QtCore/QHash>
#include <QtCore/QVariant>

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
// code knowing its meaning. Copies share the hash.
class AbstractTaskData
{
public:
    AbstractTaskData() = default;
    virtual ~AbstractTaskData() = default;

    QVariant value(int role) const { return m_data.value(role); }
    void insert(int role, const QVariant &value) { m_data.insert(role, value); }

private:
    QHash<int, QVariant> m_data;
};

} // namespace Tavlo

#endif // TAVLO_ABSTRACTTASKDATA_H
