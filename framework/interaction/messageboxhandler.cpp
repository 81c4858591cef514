/*
 * Answers every question of the installer, with or without a user. The public functions all end in
 * showMessageBox(), which logs the question and then tries the sources in turn: an answer set for
 * that identifier, then a box or a blanket reply in a GUI application, or a prompt or a blanket
 * reply on the console. Each path records in m_lastAnswerSource where the answer came from. A
 * blanket reply walks m_buttonOrder, which setDefaultAction() must have filled.
 */
#include "messageboxhandler.h"

#include "consolereader.h"
#include "globals.h"
#include "loggingutils.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>

namespace Tavlo {

namespace {

// A console answer longer than this is no button name; the rest of the line
// is dropped.
constexpr int MaxAnswerLength = 256;

// Found by name at run time; it turns buttons into key names for prompts and the log, and typed
// names back into buttons.
QMetaEnum standardButtonEnum()
{
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator("StandardButton"));
}

QString buttonName(QMessageBox::StandardButton button)
{
    return enumToString(QMessageBox::staticMetaObject, "StandardButton", int(button));
}

// Where a question was answered without input and not with its first
// accepting button, the line that tells how to give that answer.
void logAnswerOption(const QList<QMessageBox::StandardButton> &order, const QString &identifier,
                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton answer)
{
    // Takes the first offered button in the given order, so callers pass orderedButtons() and not
    // m_buttonOrder, which is reversed under Reject. For Yes|No answered with No this finds Yes
    // and the hint is logged; for an answer of Yes, nothing is.
    const auto accepting = std::find_if(order.cbegin(), order.cend(),
        [buttons](QMessageBox::StandardButton button) { return buttons.testFlag(button); });
    if (accepting == order.cend() || *accepting == answer)
        return;
    qCDebug(lcInstallerInstallLog).noquote().nospace()
        << "To answer this question without input, use --auto-answer " << identifier << '='
        << standardButtonEnum().valueToKey(int(*accepting)) << " or --accept-messages.";
}

void writeQuestion(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    // A prompt ends without a line break and could otherwise stay in the buffer while the program
    // already waits for input.
    std::fflush(stdout);
}

QMessageBox::StandardButton showNewMessageBox(QWidget *parent, QMessageBox::Icon icon,
    const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    // Starts without buttons, since the loop below adds them one by one to be able to choose the
    // default.
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                | Qt::LinksAccessibleByKeyboard);

    // Each standard button is a single bit, so doubling the mask visits them all in ascending
    // order. Ok | Cancel, 0x400 | 0x400000, adds two buttons and skips the other masks.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const auto standard = QMessageBox::StandardButton(mask);
        if (!buttons.testFlag(standard))
            continue;
        QPushButton *added = box.addButton(standard);
        if (box.defaultButton())
            continue;
        // With no default requested, the first added button with the accept role becomes the
        // default. Yes has a role of its own, so a Yes|No box gets no default here.
        if (defaultButton == QMessageBox::NoButton) {
            if (box.buttonRole(added) == QMessageBox::AcceptRole)
                box.setDefaultButton(added);
        } else if (standard == defaultButton) {
            box.setDefaultButton(added);
        }
    }

    // exec() runs an event loop in which the window may be deleted; the QPointer is then null.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const int result = box.exec();
    // Without a window manager nobody gives the window back the keyboard:
    // its default button and mnemonics would be dead.
    if (window && window->isVisible())
        window->activateWindow();
    // A result of -1 is turned into Cancel whether or not the box offered it.
    if (result == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

MessageBoxHandler::MessageBoxHandler(QObject *parent)
    : QObject(parent)
{
}

// The handler is a child of the application and dies with it. The QPointer then reads null, and
// the next call creates a new handler without the earlier answers and default action.
MessageBoxHandler *MessageBoxHandler::instance()
{
    static QPointer<MessageBoxHandler> handler;
    if (!handler)
        handler = new MessageBoxHandler(QCoreApplication::instance());
    return handler;
}

// Prefers the modal widget, so the box opens above a dialog that blocks the other windows. The
// result is null in a console application and may be null when no window is active.
QWidget *MessageBoxHandler::currentBestSuitParent()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Chooses the reply for all later questions. The redirect mark is cleared even if the action stays
// the same, because an action set explicitly counts as a blanket answer and not as a fallback.
void MessageBoxHandler::setDefaultAction(DefaultAction defaultAction)
{
    m_redirectedReject = false;
    if (m_defaultAction == defaultAction)
        return;
    m_buttonOrder.clear();
    m_defaultAction = defaultAction;
    if (defaultAction == AskUser)
        return;
    // The list is copied, so reversing it for Reject leaves the shared order alone. For Yes|No the
    // plain order finds Yes first, the reversed one No.
    m_buttonOrder = orderedButtons();
    if (defaultAction == Reject)
        std::reverse(m_buttonOrder.begin(), m_buttonOrder.end());
}

// A second answer for the same identifier replaces the first. Whether it fits is checked when the
// question comes up, as the buttons are not known before.
void MessageBoxHandler::setAutomaticAnswer(const QString &identifier,
                                           QMessageBox::StandardButton answer)
{
    m_automaticAnswers.insert(identifier, answer);
}

// The static functions serve callers that name a parent themselves and do not hold the handler.
QMessageBox::StandardButton MessageBoxHandler::critical(QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton button)
{
    return instance()->showMessageBox(criticalType, parent, identifier, title, text, buttons,
                                      button);
}

// Shows text but logs loggedText, for questions whose log entry should differ from what the user
// sees.
QMessageBox::StandardButton MessageBoxHandler::critical(QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    const QString &loggedText, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton button)
{
    return instance()->showMessageBox(criticalType, parent, identifier, title, text, buttons,
                                      button, loggedText);
}

QMessageBox::StandardButton MessageBoxHandler::information(QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton button)
{
    return instance()->showMessageBox(informationType, parent, identifier, title, text, buttons,
                                      button);
}

QMessageBox::StandardButton MessageBoxHandler::question(QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton button)
{
    return instance()->showMessageBox(questionType, parent, identifier, title, text, buttons,
                                      button);
}

QMessageBox::StandardButton MessageBoxHandler::warning(QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton button)
{
    return instance()->showMessageBox(warningType, parent, identifier, title, text, buttons,
                                      button);
}

// The member versions find the parent themselves and take and return buttons as plain integers,
// which are cast without a check.
int MessageBoxHandler::critical(const QString &identifier, const QString &title,
                                const QString &text, int buttons, int button)
{
    return showMessageBox(criticalType, currentBestSuitParent(), identifier, title, text,
                          QMessageBox::StandardButtons(buttons),
                          QMessageBox::StandardButton(button));
}

int MessageBoxHandler::information(const QString &identifier, const QString &title,
                                   const QString &text, int buttons, int button)
{
    return showMessageBox(informationType, currentBestSuitParent(), identifier, title, text,
                          QMessageBox::StandardButtons(buttons),
                          QMessageBox::StandardButton(button));
}

int MessageBoxHandler::question(const QString &identifier, const QString &title,
                                const QString &text, int buttons, int button)
{
    return showMessageBox(questionType, currentBestSuitParent(), identifier, title, text,
                          QMessageBox::StandardButtons(buttons),
                          QMessageBox::StandardButton(button));
}

int MessageBoxHandler::warning(const QString &identifier, const QString &title,
                               const QString &text, int buttons, int button)
{
    return showMessageBox(warningType, currentBestSuitParent(), identifier, title, text,
                          QMessageBox::StandardButtons(buttons),
                          QMessageBox::StandardButton(button));
}

void MessageBoxHandler::deleteLater()
{
    QObject::deleteLater();
}

// Runs from the most accepting button to the most rejecting one, and this order decides blanket
// replies. All standard buttons are listed; one left out could never be chosen by autoReply().
const QList<QMessageBox::StandardButton> &MessageBoxHandler::orderedButtons()
{
    static const QList<QMessageBox::StandardButton> buttons = {
        QMessageBox::YesToAll, QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Apply,
        QMessageBox::SaveAll, QMessageBox::Save, QMessageBox::Retry, QMessageBox::Ignore,
        QMessageBox::Help, QMessageBox::RestoreDefaults, QMessageBox::Reset, QMessageBox::Open,
        QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Abort, QMessageBox::Discard,
        QMessageBox::No, QMessageBox::NoToAll
    };
    return buttons;
}

// Returns the first offered button in the current order. Under AskUser that order is empty, so the
// result is NoButton, as it is for a box without buttons.
QMessageBox::StandardButton MessageBoxHandler::autoReply(QMessageBox::StandardButtons buttons) const
{
    if (buttons == QMessageBox::NoButton)
        return QMessageBox::NoButton;
    for (const QMessageBox::StandardButton button : m_buttonOrder) {
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

QString MessageBoxHandler::availableAnswerOptions(const QMessageBox::StandardButtons &buttons) const
{
    const QMetaEnum standard = standardButtonEnum();
    const int value = int(buttons.toInt());
    // A single button has a key of its own and leaves nothing to choose, so Ok alone gives an
    // empty string, while Yes|No gives both names joined by a bar. showMessageBox() does not
    // prompt when this is empty.
    if (value == 0 || standard.valueToKey(value))
        return QString();
    return QString::fromLatin1(standard.valueToKeys(value));
}

// Reads one line and tells three cases apart, because the caller may ask again after an invalid
// answer but not after the end of input. On Invalid, button may already have been overwritten, so
// the caller must not use it then.
MessageBoxHandler::ConsoleAnswer MessageBoxHandler::askAnswerFromUser(
    QMessageBox::StandardButton &button, QMessageBox::StandardButtons &buttons) const
{
    const QByteArray line = ConsoleReader::readLine(stdin, MaxAnswerLength);
    if (line.isNull())
        return ConsoleAnswer::EndOfInput;

    const QString answer = QString::fromLocal8Bit(line);
    // Yes and No may be shortened and typed in any case. Other buttons need their exact key:
    // "Cancel" is found, "cancel" is not.
    if ((answer.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0
         || answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
        && buttons.testFlag(QMessageBox::Yes)) {
        button = QMessageBox::Yes;
        return ConsoleAnswer::Accepted;
    }
    if ((answer.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0
         || answer.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
        && buttons.testFlag(QMessageBox::No)) {
        button = QMessageBox::No;
        return ConsoleAnswer::Accepted;
    }

    bool named = false;
    // The enum belongs to QMessageBox, so the typed key is looked up with that scope in front.
    const int value = standardButtonEnum().keyToValue(("QMessageBox::" + line).constData(), &named);
    if (!named)
        return ConsoleAnswer::Invalid;
    button = QMessageBox::StandardButton(value);
    // A known button that the question does not offer, such as Retry for Yes|No, is invalid.
    // NoButton is excluded separately, as testFlag() accepts it when no button is set.
    return buttons.testFlag(button) && button != QMessageBox::NoButton ? ConsoleAnswer::Accepted
                                                                       : ConsoleAnswer::Invalid;
}

QMessageBox::StandardButton MessageBoxHandler::showMessageBox(MessageType type, QWidget *parent,
    const QString &identifier, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
    const QString &loggedText)
{
    const QString options = availableAnswerOptions(buttons);
    // Only a null loggedText falls back to the shown text; an empty but non-null one is logged as
    // it is.
    qCDebug(lcInstallerInstallLog).noquote() << identifier << ":" << title << ":"
        << (loggedText.isNull() ? text : loggedText) << options;

    // An answer for this identifier comes before any box, prompt or blanket reply.
    const auto automatic = m_automaticAnswers.constFind(identifier);
    if (automatic != m_automaticAnswers.constEnd()) {
        const QMessageBox::StandardButton answer = automatic.value();
        if (answer != QMessageBox::NoButton && buttons.testFlag(answer)) {
            qCDebug(lcInstallerInstallLog).nospace()
                << "Automatic answer for " << identifier << ": " << buttonName(answer);
            m_lastAnswerSource = AnswerSource::Automatic;
            return answer;
        }
        // An answer the question does not offer is not replaced by a prompt: the default button is
        // taken and marked as a fallback.
        qCDebug(lcInstallerInstallLog).nospace()
            << "Invalid answer " << buttonName(answer) << "for " << identifier
            << ". Using default value " << buttonName(defaultButton) << " instead.";
        m_lastAnswerSource = AnswerSource::Fallback;
        return defaultButton;
    }

    // Only a QApplication can show widgets; with a plain QCoreApplication the console part below
    // takes over.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (m_defaultAction != AskUser) {
            m_lastAnswerSource = AnswerSource::Blanket;
            return autoReply(buttons);
        }
        m_lastAnswerSource = AnswerSource::User;
        // Indexed by the message type, so the icons must keep the order of the enum from
        // criticalType to warningType. A type outside that range gets the default button without a
        // box.
        static const QMessageBox::Icon icons[] = { QMessageBox::Critical,
            QMessageBox::Information, QMessageBox::Question, QMessageBox::Warning };
        if (type >= criticalType && type <= warningType)
            return showNewMessageBox(parent, icons[type], title, text, buttons, defaultButton);
        return defaultButton;
    }

    QMessageBox::StandardButton answer = defaultButton;
    // Without a terminal every box is rejected; nobody answered it.
    if (LoggingHandler::instance().outputRedirected() && m_defaultAction == AskUser) {
        // The order matters, as setDefaultAction() clears the mark. Later questions find Reject
        // already set and skip this block, but the mark still makes them count as fallbacks.
        setDefaultAction(Reject);
        m_redirectedReject = true;
    }

    if (m_defaultAction == AskUser) {
        // Set ahead for the two exits that return the default button; only an accepted line
        // changes it to User.
        m_lastAnswerSource = AnswerSource::Fallback;
        if (options.isEmpty())
            return defaultButton;
        // Where the log does not show the question, it is written here, and
        // its choices are the prompt.
        const bool prompted = !LoggingHandler::instance().showsInstallLog();
        if (prompted)
            writeQuestion(title + QLatin1String(": ") + htmlToString(text) + QLatin1Char('\n'));
        while (true) {
            if (prompted)
                writeQuestion(options + QLatin1String(": "));
            const ConsoleAnswer result = askAnswerFromUser(answer, buttons);
            if (result == ConsoleAnswer::Accepted) {
                m_lastAnswerSource = AnswerSource::User;
                return answer;
            }
            if (result == ConsoleAnswer::EndOfInput) {
                // No line can come any more; asking again would never end.
                qCDebug(lcInstallerInstallLog).nospace()
                    << "No answer can be read, end of input. Using default value "
                    << buttonName(defaultButton) << ".";
                // The default button is returned here and not answer, which an earlier invalid
                // line may have changed.
                logAnswerOption(orderedButtons(), identifier, buttons, defaultButton);
                return defaultButton;
            }
            qCDebug(lcInstallerInstallLog) << "Invalid answer, please retry";
        }
    }

    m_lastAnswerSource = m_redirectedReject ? AnswerSource::Fallback : AnswerSource::Blanket;
    // Under Default the answer is still the caller's default button; other actions look for an
    // offered button in their order.
    if (m_defaultAction != Default)
        answer = autoReply(buttons);
    qCDebug(lcInstallerInstallLog) << "Answer:" << buttonName(answer);
    logAnswerOption(orderedButtons(), identifier, buttons, answer);
    return answer;
}

} // namespace Tavlo
