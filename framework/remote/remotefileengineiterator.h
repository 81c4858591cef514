#ifndef TAVLO_REMOTEFILEENGINEITERATOR_H
#define TAVLO_REMOTEFILEENGINEITERATOR_H

#include <QtCore/QStringList>
#include <QtCore/private/qabstractfileengine_p.h>

namespace Tavlo {

// Walks a listing that the server has already made, in the server's order.
class RemoteFileEngineIterator : public QAbstractFileEngineIterator
{
    Q_DISABLE_COPY(RemoteFileEngineIterator)

public:
    RemoteFileEngineIterator(QDir::Filters filters, const QStringList &nameFilters,
                             const QStringList &entries);
    ~RemoteFileEngineIterator() override = default;

    bool hasNext() const override;
    QString next() override;
    QString currentFileName() const override;

private:
    // Before the first entry until next() is called.
    qint32 m_position = -1;
    QStringList m_entries;
};

} // namespace Tavlo

#endif // TAVLO_REMOTEFILEENGINEITERATOR_H
