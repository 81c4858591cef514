#ifndef TAVLO_QFILEDIALOGPROXY_H
#define TAVLO_QFILEDIALOGPROXY_H

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Tavlo {

class AbstractComponentCore;

// The script object `QFileDialog`. A headless run answers from the automatic
// answers, else from a line typed on the terminal, else it refuses.
class QFileDialogProxy : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QFileDialogProxy)

public:
    explicit QFileDialogProxy(AbstractComponentCore *core = nullptr);

public Q_SLOTS:
    QString getExistingDirectory(const QString &caption, const QString &dir,
                                 const QString &identifier = QLatin1String("GetExistingDirectory"));
    QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter,
                            const QString &identifier = QLatin1String("GetExistingFile"));

private:
    QString getExistingFileOrDirectory(const QString &caption, const QString &identifier,
                                       bool isDirectory);

    AbstractComponentCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_QFILEDIALOGPROXY_H
