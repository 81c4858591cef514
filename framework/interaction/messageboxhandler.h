#ifndef TAVLO_MESSAGEBOXHANDLER_H
#define TAVLO_MESSAGEBOXHANDLER_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtWidgets/QMessageBox>


namespace Tavlo {

// The one place where the program asks the user something. Every box has an
// identifier; it is answered by an automatic answer for that identifier, by
// the default action, by a shown QMessageBox or on the console.
class MessageBoxHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageBoxHandler)

public:
    enum DefaultAction {
        AskUser = 0,
        Accept = 1,
        Reject = 2,
        Default = 3
    };
    Q_ENUM(DefaultAction)

    enum MessageType {
        criticalType = 0,
        informationType = 1,
        questionType = 2,
        warningType = 3
    };
    Q_ENUM(MessageType)

    // Where the answer of the last box came from.
    enum class AnswerSource {
        None,      // no box asked yet
        Automatic, // an automatic answer given for the box's identifier
        User,      // a button clicked or a typed console answer
        Blanket,   // accept, reject or default for every box
        Fallback   // nobody could answer: no terminal, end of input, an invalid answer
    };

    static MessageBoxHandler *instance();
    AnswerSource lastAnswerSource() const { return m_lastAnswerSource; }
    // Whether someone answered this very box: automatically for its
    // identifier, by a click or on the console.
    bool lastAnswerExplicit() const
    {
        return m_lastAnswerSource == AnswerSource::Automatic || m_lastAnswerSource == AnswerSource::User;
    }
    static QWidget *currentBestSuitParent();

    void setDefaultAction(DefaultAction defaultAction);
    DefaultAction defaultAction() const { return m_defaultAction; }
    void setAutomaticAnswer(const QString &identifier, QMessageBox::StandardButton answer);

    static QMessageBox::StandardButton critical(QWidget *parent, const QString &identifier,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton button = QMessageBox::NoButton);
    // As above, but the log (and with it the installation log) gets
    // loggedText: for a box whose text holds a secret the user must see.
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &identifier,
        const QString &title, const QString &text, const QString &loggedText,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton button);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &identifier,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton button = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &identifier,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton button = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &identifier,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton button = QMessageBox::NoButton);

    // The script-facing forms (the global QMessageBox of installer scripts).
    Q_INVOKABLE int critical(const QString &identifier, const QString &title, const QString &text,
                             int buttons = QMessageBox::Ok, int button = QMessageBox::NoButton);
    Q_INVOKABLE int information(const QString &identifier, const QString &title,
                                const QString &text, int buttons = QMessageBox::Ok,
                                int button = QMessageBox::NoButton);
    Q_INVOKABLE int question(const QString &identifier, const QString &title, const QString &text,
                             int buttons = QMessageBox::Yes | QMessageBox::No,
                             int button = QMessageBox::NoButton);
    Q_INVOKABLE int warning(const QString &identifier, const QString &title, const QString &text,
                            int buttons = QMessageBox::Ok, int button = QMessageBox::NoButton);

public Q_SLOTS:
    virtual void deleteLater();

private:
    explicit MessageBoxHandler(QObject *parent);

    QMessageBox::StandardButton showMessageBox(MessageType type, QWidget *parent,
        const QString &identifier, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
        const QString &loggedText = QString());
    enum class ConsoleAnswer { Accepted, Invalid, EndOfInput };
    ConsoleAnswer askAnswerFromUser(QMessageBox::StandardButton &button,
                                    QMessageBox::StandardButtons &buttons) const;
    QString availableAnswerOptions(const QMessageBox::StandardButtons &buttons) const;
    QMessageBox::StandardButton autoReply(QMessageBox::StandardButtons buttons) const;
    static const QList<QMessageBox::StandardButton> &orderedButtons();

    DefaultAction m_defaultAction = AskUser;
    AnswerSource m_lastAnswerSource = AnswerSource::None;
    bool m_redirectedReject = false; // the rejecting default stands for a missing terminal
    QList<QMessageBox::StandardButton> m_buttonOrder;
    QHash<QString, QMessageBox::StandardButton> m_automaticAnswers;
};

} // namespace Tavlo

#endif // TAVLO_MESSAGEBOXHANDLER_H
