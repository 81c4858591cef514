#ifndef TAVLO_DIRECTORYGUARD_H
#define TAVLO_DIRECTORYGUARD_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// Creates an extraction's target directory and removes it again (when still
// empty) unless the owner releases it once the extraction has finished.
class DirectoryGuard
{
    Q_DISABLE_COPY(DirectoryGuard)

public:
    explicit DirectoryGuard(const QString &path);
    ~DirectoryGuard();

    QString path() const { return m_path; }

    // The directories this call creates, outermost first. Throws Tavlo::Error.
    QStringList tryCreate();
    void release();

private:
    QString m_path;
    bool m_created = false;
    bool m_released = false;
};

} // namespace Tavlo

#endif // TAVLO_DIRECTORYGUARD_H
