#ifndef TAVLO_ALIASSOURCE_H
#define TAVLO_ALIASSOURCE_H

#include <QtCore/QHashFunctions>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace Tavlo {

// One alias definition file: where it is, how to read it and how much its
// definitions weigh against others of the same version.
class AliasSource
{
public:
    enum SourceFileFormat {
        Unknown = -1,
        Xml = 0,
        Json = 1
    };

    AliasSource() = default;
    AliasSource(SourceFileFormat format, const QString &fileName, int priority);

    SourceFileFormat format = Unknown;
    QString fileName;
    int priority = -1;
};

bool operator==(const AliasSource &lhs, const AliasSource &rhs);
bool operator!=(const AliasSource &lhs, const AliasSource &rhs);
size_t qHash(const AliasSource &source, size_t seed = 0) noexcept;

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::AliasSource)

#endif // TAVLO_ALIASSOURCE_H
