#ifndef TAVLO_VERBOSEWRITERADMINOUTPUT_H
#define TAVLO_VERBOSEWRITERADMINOUTPUT_H

#include "verbosewriter.h"

namespace Tavlo {

class PackageManagerCore;

// Writes the installation log with elevated rights, for a target directory
// the process cannot write to in its own rights.
class VerboseWriterAdminOutput : public VerboseWriterOutput
{
public:
    explicit VerboseWriterAdminOutput(PackageManagerCore *core)
        : m_core(core)
    {}

    bool write(const QString &fileName, QIODevice::OpenMode openMode,
               const QByteArray &data) override;

private:
    PackageManagerCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_VERBOSEWRITERADMINOUTPUT_H
