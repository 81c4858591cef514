#ifndef LUMOUPDATER_XMLPARTDEVICE_H
#define LUMOUPDATER_XMLPARTDEVICE_H

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

namespace LumoUpdater {

// One part of a large XML file as a document of its own: a head (the file's
// prolog and root tag), a range of the file read with pread on a descriptor
// that several parts share, and a tail (the root's end tag). Nothing of the
// range is held beyond what the reader asks for.
class XmlPartDevice : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(XmlPartDevice)

public:
    XmlPartDevice(int descriptor, qint64 begin, qint64 end, const QByteArray &head,
                  const QByteArray &tail, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // A read of the file that failed.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_descriptor;
    qint64 m_begin;
    qint64 m_end;
    QByteArray m_head;
    QByteArray m_tail;
    // Bytes of head, range and tail served so far.
    qint64 m_served = 0;
    bool m_failed = false;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_XMLPARTDEVICE_H
