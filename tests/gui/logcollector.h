/*
 * Gathers Qt log output in a list while a MessageCollector lives. Its constructor points
 * s_messages at its own list and installs collect as the message handler; texts() and questions()
 * then read the list, and the destructor undoes both steps. One pointer serves the whole process,
 * so one collector at a time gets the lines.
 */
#ifndef LOGCOLLECTOR_H
#define LOGCOLLECTOR_H

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

// Collects the log lines while it lives, by category and type.
namespace LogCollector {

struct Message
{
    QtMsgType type;
    QString category;
    QString text;
};

inline QList<Message> *s_messages = nullptr;

inline void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (s_messages)
        s_messages->append({ type, QString::fromLatin1(context.category), text });
}

class MessageCollector
{
public:
    MessageCollector()
    {
        // Set before the handler goes in, so that the first line already finds a list.
        s_messages = &messages;
        m_previous = qInstallMessageHandler(collect);
    }
    ~MessageCollector()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }

    QStringList texts(const QString &category, QtMsgType type) const
    {
        QStringList result;
        for (const Message &message : messages) {
            if (message.category == category && message.type == type)
                result.append(message.text);
        }
        return result;
    }

    // The questions the message box handler was asked under the identifier.
    QStringList questions(const QString &identifier = QStringLiteral("cancelInstallation")) const
    {
        QStringList result;
        // With the identifier "Error", a line "Error : no way" gives "no way".
        const QString prefix = identifier + QStringLiteral(" : ");
        for (const QString &text : texts(QStringLiteral("tavlo.installer.installlog"), QtDebugMsg)) {
            if (text.startsWith(prefix))
                result.append(text.mid(prefix.size()));
        }
        return result;
    }

    QList<Message> messages;

private:
    QtMessageHandler m_previous;
};

} // namespace LogCollector

#endif // LOGCOLLECTOR_H
