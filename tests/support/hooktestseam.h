#ifndef TAVLO_TESTS_HOOKTESTSEAM_H
#define TAVLO_TESTS_HOOKTESTSEAM_H

// A real Wexel::Hook (runner 1, own id 2) over an in-memory channel, for
// tests of what the hook does with the runner's messages. Everything the
// hook writes is kept decoded as (peer, name, arguments); what the test
// sends goes through the real receive path, framed as a runner frames it.
// The hook-up gets its "initDone" at once. While the seam lives its hook is
// Hook::instance(); only one seam (or hook) may live at a time.
//
//     TestSupport::RecordingPlatformPlugin plugin;     // optional
//     TestSupport::HookTestSeam seam(nullptr, &plugin);
//     seam.clearMessages();                            // drop the hook-up's
//     auto reply = seam.call("rawScrollEvent", {3});   // answered at once
//     int id = seam.startCall("rawScreenshot", {0});   // answered later
//     plugin.native()->answerScreenshot(...);
//     seam.reply(id);
//     seam.setEventRecordingEnabled(true);             // the runner's message
//     seam.messagesNamed("registerClasses");
//
// The seam's environment for its life: WEXEL_APPID "2", WEXEL_RECORD "0",
// WEXEL_NO_CRASHHANDLER "1"; the earlier values come back afterwards.

#include "functioncallresult.h"
#include "ipcmessage.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <memory>

namespace Wexel {
class AsyncIPC;
class Hook;
class PlatformPlugin;
class Wrapper;
} // namespace Wexel

namespace TestSupport {

class HookTestSeamChannel;
class HookTestSeamPeer;

class HookTestSeam
{
public:
    static constexpr quint32 RunnerId = 1;
    static constexpr quint32 OwnId = 2;

    struct Message
    {
        quint32 peer = 0;
        QString name;
        Wexel::ArgumentList arguments;
        bool call = false; // a call rather than a one-way message
    };

    // The wrapper and plug-in stay the caller's.
    explicit HookTestSeam(Wexel::Wrapper *wrapper = nullptr, Wexel::PlatformPlugin *plugin = nullptr,
                          int flags = 0);
    ~HookTestSeam();
    HookTestSeam(const HookTestSeam &) = delete;
    HookTestSeam &operator=(const HookTestSeam &) = delete;

    // Null once the hook has deleted itself (after "close", say).
    Wexel::Hook *hook() const;

    // What the hook wrote, in order.
    QList<Message> messages() const { return m_messages; }
    QList<Message> messagesNamed(const QString &name) const;
    QList<Message> messagesTo(quint32 peer) const;
    void clearMessages() { m_messages.clear(); }

    // One-way messages and calls from the runner, or from another peer
    // (a spy, a recorder), delivered before these return.
    void send(const QString &name, const Wexel::ArgumentList &arguments = {});
    void sendFrom(quint32 peer, const QString &name, const Wexel::ArgumentList &arguments = {});
    // The reply, or the error "No reply" when the hook has not answered yet.
    Wexel::FunctionCallResult<Wexel::ArgumentList> call(const QString &name,
                                                        const Wexel::ArgumentList &arguments = {});
    Wexel::FunctionCallResult<Wexel::ArgumentList> callFrom(quint32 peer, const QString &name,
                                                            const Wexel::ArgumentList &arguments = {});
    // The call's id, for a reply that comes later.
    int startCall(const QString &name, const Wexel::ArgumentList &arguments = {});
    int startCallFrom(quint32 peer, const QString &name, const Wexel::ArgumentList &arguments = {});
    bool isAnswered(int id, quint32 peer = RunnerId) const;
    Wexel::FunctionCallResult<Wexel::ArgumentList> reply(int id, quint32 peer = RunnerId) const;

    // How a peer answers the hook's calls of that name; unknown names are
    // answered with the error "Unknown function <name>".
    void setPeerAnswer(const QString &name, const Wexel::FunctionCallResult<Wexel::ArgumentList> &answer,
                       quint32 peer = RunnerId);

    // The runner's settings, each as the runner's own message.
    void setEventRecordingEnabled(bool on); // "setEventRecordingEnabled"
    void setNamingScheme(int scheme); // "namingScheme"
    void setSpyGui(bool on); // "spyGUI"
    void setGuiBlocked(bool blocked); // "blockGUI"
    void disableEventCompression(); // "setDisableEventCompression"
    void enableEventCompression(const QString &eventType, bool on); // the call "enableEventCompression"

    // The connection ends as when the runner goes away.
    void closeConnection();
    // Hands the hook what its peers wrote since; every send and call above
    // does it, so a test needs it only for answers to the hook's own
    // asynchronous calls.
    void deliverPending();

private:
    friend class HookTestSeamChannel;
    friend class HookTestSeamPeer;
    HookTestSeamPeer *peer(quint32 id);
    void hookWrote(const QByteArray &frame);

    QPointer<HookTestSeamChannel> m_channel;
    QPointer<Wexel::Hook> m_hook;
    std::map<quint32, std::unique_ptr<HookTestSeamPeer>> m_peers;
    // Frames of messages still arriving in chunks, by call id.
    QHash<qint32, QList<QByteArray>> m_partial;
    QList<Message> m_messages;
    QMap<QByteArray, QByteArray> m_savedEnvironment;
};

} // namespace TestSupport

#endif // TAVLO_TESTS_HOOKTESTSEAM_H
