#ifndef WEXEL_HOOK_H
#define WEXEL_HOOK_H

#include <QtCore/QObject>

namespace Wexel {

// The hook that serves one attached runner. At most one lives at a time;
// while it does, a new runner waits for it to go away.
class Hook : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Hook)

public:
    explicit Hook(QObject *parent = nullptr);
    ~Hook() override;

    // The live hook, or null.
    static Hook *instance();

    // True while the runner has the application in object-picking mode.
    bool spyGui() const;
    void setSpyGui(bool on);

private:
    bool m_spyGui = false;
};

} // namespace Wexel

#endif // WEXEL_HOOK_H
