#ifndef WEXEL_WRAPPER_H
#define WEXEL_WRAPPER_H

#include "object.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Wexel {

// A toolkit's view of the application. The base finds objects through the
// inspector; a toolkit wrapper resolves its own names first.
class Wrapper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Wrapper)

public:
    explicit Wrapper(QObject *parent = nullptr);
    ~Wrapper() override;

    // The toolkit's name, as the runner asks for its object descriptors.
    virtual QString name() const = 0;
    virtual SharedPtr<Object> findObject(const QString &name) const;
    // Ends the application's event loop with the code.
    virtual void exitAUT(int code);
    // While on, the user's clicks pick objects for the runner.
    virtual void setPickingMode(bool on);

public Q_SLOTS:
    virtual void parseDescriptorData(const QByteArray &data);
    virtual void notifyEventRecordingEnabled(bool on);
};

} // namespace Wexel

#endif // WEXEL_WRAPPER_H
