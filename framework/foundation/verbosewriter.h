#ifndef TAVLO_VERBOSEWRITER_H
#define TAVLO_VERBOSEWRITER_H

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

// Where the installation log finally goes.
class VerboseWriterOutput
{
public:
    virtual ~VerboseWriterOutput() = default;
    virtual bool write(const QString &fileName, QIODevice::OpenMode openMode,
                       const QByteArray &data) = 0;
};

// Writes the log file in the process's own rights.
class PlainVerboseWriterOutput : public VerboseWriterOutput
{
public:
    bool write(const QString &fileName, QIODevice::OpenMode openMode,
               const QByteArray &data) override;
};

class VerboseWriterPrivate;

// Collects every log line since start-up until a flush writes them.
class VerboseWriter
{
    Q_DISABLE_COPY(VerboseWriter)
    Q_DECLARE_PRIVATE(VerboseWriter)

public:
    VerboseWriter();
    ~VerboseWriter();

    // Null once the instance has been destroyed at process exit.
    static VerboseWriter *instance();

    void appendLine(const QString &line);
    // Whether a line waits to be written.
    bool hasLines() const;
    void setFileName(const QString &fileName);
    bool flush(VerboseWriterOutput *output);

private:
    QScopedPointer<VerboseWriterPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_VERBOSEWRITER_H
