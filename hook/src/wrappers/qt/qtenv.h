#ifndef WEXEL_QTENV_H
#define WEXEL_QTENV_H

#include "log.h"
#include "qtlogger.h"

#include <QtCore/QString>

class QObject;

namespace Wexel {

// Host interface "qtobjectname": the script name of a QObject.
class QtObjectNameInterface
{
public:
    virtual ~QtObjectNameInterface() = default;
    virtual QString qualifiedObjectName(QObject *object) = 0;
};

// Host interface "graphicsitems": hides every graphics item from lookups
// at a point.
class QGraphicsItemInterface
{
public:
    virtual ~QGraphicsItemInterface() = default;
    virtual void setIgnoreAllItems(bool ignore) = 0;
};

// The UTF-8 form of the text, up to its first NUL.
IString makeIString(const QString &text);

namespace QtWrapper {

// The single extension environment of the Qt wrapper (currentEnv()).
class QtEnv : public ExtensionEnvironment, public QtObjectNameInterface, public QGraphicsItemInterface
{
public:
    void setError(const IString &text) override;
    ExtensionLog *log() override;
    void *allocateMemory(std::size_t size) override;
    void freeMemory(void *memory) override;
    void *queryInterface(const char *name) override;
    bool click(QWidget *widget, int x, int y, int modifiers, int button) override;
    bool doubleclick(QWidget *widget, int x, int y, int modifiers, int button) override;
    bool openContextMenu(QWidget *widget, int x, int y, int modifiers) override;
    bool rect(QWidget *widget, int *x, int *y, int *width, int *height) override;
    void setIgnoreAllItems(bool ignore) override;
    QString qualifiedObjectName(QObject *object) override;

    // The switch the graphics-item lookup reads.
    static bool ignoreAllItems();

private:
    QtLogger m_log;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTENV_H
