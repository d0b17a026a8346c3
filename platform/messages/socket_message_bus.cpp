/*
 * Carries window messages between programs through the per-user socket folder: each registered
 * window listens on its own socket, and senders connect to it and write frames. Incoming
 * connections are read through Qt socket notifiers, decoded into one shared inbox and handed to
 * window handlers in arrival order by drain(); replies to synchronous frames are held per
 * connection and written back in frame order. Outgoing connections are kept per target handle and
 * reused; posts are written without waiting, while sends block in poll() until their reply arrives
 * or the deadline passes. A send that gives up leaves its frame queued and counts the reply it
 * abandoned, so the next send on that connection skips it.
 */
#include "platform/messages/socket_message_bus.h"

#include "platform/messages/socket_folder.h"
#include "platform/messages/wire_frame.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 so poll() gets a zero timeout, never a negative one that would wait forever.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Wait for events on one descriptor until deadline; false on timeout.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // The remaining time is recomputed after each EINTR, so interruptions never stretch the
    // deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, msLeft(deadline));
        if (rc > 0) return true;
        if (rc == 0) return false;
        // Other poll errors return true so the caller's read or write meets the error and reports
        // it.
        if (errno != EINTR) return true;  // let the following read or write report it
    }
}

// Write what the socket takes now. False when the connection is broken.
bool writeSome(int fd, std::string& data, std::size_t& pos) {
    while (pos < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would end the
        // process.
        const ssize_t r = ::send(fd, data.data() + pos, data.size() - pos, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            pos += static_cast<std::size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return false;
        }
    }
    if (pos == data.size()) {
        data.clear();
        pos = 0;
    } else if (pos > (1u << 20) && pos * 2 > data.size()) {
        data.erase(0, pos);
        pos = 0;
    }
    return true;
}

// Disable a notifier and let Qt delete it once control is back in the loop
// (it may be the one whose signal is running right now).
void retire(std::unique_ptr<QSocketNotifier>& n) {
    if (!n) return;
    n->setEnabled(false);
    // release() hands ownership to Qt, which deletes the notifier when control returns to the
    // event loop.
    n.release()->deleteLater();
}

}  // namespace

struct SocketMessageBus::Impl {
    struct Window {
        std::string caption;
        std::string path;
        int listenFd = -1;
        std::unique_ptr<QSocketNotifier> acceptNotifier;
        // Held through shared_ptr so a handler running in drain() outlives erasure of its window.
        std::shared_ptr<Handler> handler;
    };
    // A connection some sender opened to one of our windows.
    struct Incoming {
        int fd = -1;
        WindowHandle window = 0;
        long peerPid = 0;  // the sender, as the system tells it
        std::string in;
        std::string out;  // replies the socket has not taken yet
        std::size_t outPos = 0;
        std::uint64_t nextSyncSeq = 0;   // numbers the synchronous frames read
        std::uint64_t nextReplySeq = 0;  // the one whose reply goes out next
        // Results of synchronous frames that finished out of order, keyed by their number, until
        // all earlier replies have gone out.
        std::map<std::uint64_t, std::int32_t> heldReplies;
        std::unique_ptr<QSocketNotifier> readNotifier;
        std::unique_ptr<QSocketNotifier> writeNotifier;
    };
    // Our connection to another program's window.
    struct Outgoing {
        int fd = -1;
        std::string out;
        std::size_t outPos = 0;
        // Reply bytes received so far, including those of abandoned sends still to be skipped.
        std::string replies;
        // Each abandoned reply still arrives later and must be read past before the current one.
        int abandonedReplies = 0;  // replies of sends that gave up waiting
        std::unique_ptr<QSocketNotifier> writeNotifier;
        std::size_t pending() const { return out.size() - outPos; }
    };
    struct Delivery {
        WindowHandle window = 0;
        // Replies go back only to deliveries that came over a connection.
        std::uint64_t conn = 0;  // 0: posted by this program to its own window
        std::uint64_t syncSeq = 0;
        WindowMessage msg;
    };

    Options opt;
    QObject context;
    std::map<WindowHandle, Window> windows;
    std::map<std::uint64_t, Incoming> incoming;
    // Connection ids start at 1 because 0 in Delivery::conn means a local post.
    std::uint64_t nextConn = 1;
    std::map<WindowHandle, Outgoing> outgoing;
    std::deque<Delivery> inbox;
    // At most one queued drain is outstanding at a time.
    bool drainScheduled = false;
    std::mt19937 rng;

    explicit Impl(Options o) : opt(std::move(o)) {
        if (opt.folder.empty()) opt.folder = messages::defaultSocketFolder();
        std::random_device rd;
        // The pid and time are mixed in so two programs started together still pick different
        // handles.
        rng.seed(rd() ^ static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
    }

    ~Impl() {
        // Buffered posts get up to exitFlushMs to leave before their connections close.
        flush(opt.exitFlushMs);
        for (auto& [h, o] : outgoing) ::close(o.fd);
        outgoing.clear();
        for (auto& [id, c] : incoming) ::close(c.fd);
        incoming.clear();
        for (auto& [h, w] : windows) {
            ::close(w.listenFd);
            // Removes both the public name and the owner record of each window.
            messages::removeSocket(w.path);
        }
        windows.clear();
    }

    // ---- receiving ----

    void closeIncoming(std::uint64_t id) {
        auto it = incoming.find(id);
        if (it == incoming.end()) return;
        // Notifiers are retired rather than deleted, since this may run inside their own activated
        // signal.
        retire(it->second.readNotifier);
        retire(it->second.writeNotifier);
        ::close(it->second.fd);
        incoming.erase(it);
    }

    void onAccept(WindowHandle h) {
        auto w = windows.find(h);
        if (w == windows.end()) return;
        for (;;) {
            // Accepts in a loop because one notification may stand for several queued connections.
            const int fd = ::accept4(w->second.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;  // EAGAIN, or out of descriptors: the rest wait in the queue
            }
            const std::uint64_t id = nextConn++;
            // Callbacks capture the id, not the element, so after closeIncoming their lookups find
            // nothing and return.
            Incoming& c = incoming[id];
            c.fd = fd;
            c.window = h;
            // Read once at accept and stamped on every message of this connection.
            c.peerPid = peerPid(fd);
            c.readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read, &context);
            QObject::connect(c.readNotifier.get(), &QSocketNotifier::activated, &context,
                             [this, id] { onReadable(id); });
        }
    }

    void onReadable(std::uint64_t id) {
        auto it = incoming.find(id);
        if (it == incoming.end()) return;
        Incoming& c = it->second;
        char buf[65536];
        const ssize_t r = ::recv(c.fd, buf, sizeof buf, 0);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        // r == 0 is an orderly close; messages already in the inbox still run, and their replies
        // are dropped since reply() no longer finds the connection.
        if (r <= 0) {
            closeIncoming(id);  // the sender is gone; a partial frame is dropped
            drain();
            return;
        }
        c.in.append(buf, static_cast<std::size_t>(r));
        std::size_t at = 0;
        bool broken = false;
        for (;;) {
            if (at == c.in.size()) break;
            Delivery d;
            std::size_t used = 0;
            // used is the length of the frame decoded from the unread rest.
            const auto status = messages::decodeFrame(std::string_view(c.in).substr(at), d.msg, used);
            if (status == messages::FrameStatus::NeedMore) break;
            if (status == messages::FrameStatus::Broken) {
                broken = true;
                break;
            }
            at += used;
            d.window = c.window;
            d.conn = id;
            // The kernel's pid replaces anything the frame carried.
            d.msg.senderPid = c.peerPid;
            // Only synchronous frames are numbered, so reply order follows them alone.
            if (d.msg.synchronous) d.syncSeq = c.nextSyncSeq++;
            inbox.push_back(std::move(d));
        }
        // Frames decoded before the broken one are already in the inbox and still run.
        if (broken) {
            qWarning("quillbrook messages: broken frame from a sender, connection dropped");
            closeIncoming(id);
        } else {
            // Keeps only the unread tail, which holds at most a partial frame.
            c.in.erase(0, at);
        }
        drain();
    }

    // Run the handlers of waiting messages in arrival order. A handler that
    // lets pending events run may get here again; it then goes on with the
    // next message, as a nested message loop would.
    void drain() {
        while (!inbox.empty()) {
            Delivery d = std::move(inbox.front());
            // Popped before its handler runs, so a nested drain starts with the next delivery
            // instead of repeating it.
            inbox.pop_front();
            auto w = windows.find(d.window);
            // Messages for a window unregistered meanwhile are dropped.
            if (w == windows.end()) continue;
            const std::shared_ptr<Handler> handler = w->second.handler;
            const std::int32_t result = (*handler)(d.msg);
            // A local post (conn 0) gets no reply.
            if (d.msg.synchronous && d.conn != 0) reply(d.conn, d.syncSeq, result);
        }
    }

    void scheduleDrain() {
        if (drainScheduled) return;
        drainScheduled = true;
        // Posts to own windows run later from the event loop, never inside post() itself.
        QMetaObject::invokeMethod(
            &context,
            [this] {
                // Cleared before draining so that posts made by handlers schedule a new pass.
                drainScheduled = false;
                drain();
            },
            Qt::QueuedConnection);
    }

    // Replies leave in the order of their frames, even when a nested loop
    // finished a later handler first.
    void reply(std::uint64_t id, std::uint64_t seq, std::int32_t result) {
        auto it = incoming.find(id);
        if (it == incoming.end()) return;
        Incoming& c = it->second;
        // Example: seq 1 finishes first while nextReplySeq is 0, so it is held; when seq 0
        // finishes, both replies go out, 0 then 1.
        c.heldReplies[seq] = result;
        for (auto h = c.heldReplies.find(c.nextReplySeq); h != c.heldReplies.end();
             h = c.heldReplies.find(c.nextReplySeq)) {
            c.out += messages::encodeReply(h->second);
            c.heldReplies.erase(h);
            ++c.nextReplySeq;
        }
        writeReplies(id);
    }

    void writeReplies(std::uint64_t id) {
        auto it = incoming.find(id);
        if (it == incoming.end()) return;
        Incoming& c = it->second;
        if (!writeSome(c.fd, c.out, c.outPos)) {
            closeIncoming(id);
            return;
        }
        const bool left = c.outPos < c.out.size();
        // A write notifier exists only once bytes are left, and is disabled when the buffer
        // empties so a writable socket does not fire it constantly.
        if (left && !c.writeNotifier) {
            c.writeNotifier = std::make_unique<QSocketNotifier>(c.fd, QSocketNotifier::Write, &context);
            QObject::connect(c.writeNotifier.get(), &QSocketNotifier::activated, &context,
                             [this, id] { writeReplies(id); });
        }
        if (c.writeNotifier) c.writeNotifier->setEnabled(left);
    }

    // ---- sending ----

    void closeOutgoing(WindowHandle h) {
        auto it = outgoing.find(h);
        if (it == outgoing.end()) return;
        retire(it->second.writeNotifier);
        ::close(it->second.fd);
        outgoing.erase(it);
    }

    // The process at the other end of a connection (for a connection we
    // made: the one that listens); 0 when the system does not tell.
    static long peerPid(int fd) {
        ucred cred{};
        socklen_t len = sizeof cred;
        // SO_PEERCRED reports the pid recorded when the peer connected or listened.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
        return static_cast<long>(cred.pid);
    }

    static bool peerClosed(int fd) {
        // POLLRDHUP reports that the peer shut down its side; the zero timeout makes this a check
        // without waiting.
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0;
    }

    Outgoing& addOutgoing(WindowHandle h, int fd) {
        Outgoing& o = outgoing[h];
        o.fd = fd;
        return o;
    }

    // The connection to window h, made when there is none yet.
    Outgoing* connectionTo(WindowHandle h) {
        auto it = outgoing.find(h);
        if (it != outgoing.end()) return &it->second;
        // Only the newest socket with that handle is tried; a busy or dead one gives nullptr
        // without trying another.
        for (const auto& e : messages::listSockets(opt.folder)) {
            if (e.handle != h) continue;
            int fd = -1;
            if (messages::connectSocket(e.path, fd) == messages::ConnectResult::Connected) return &addOutgoing(h, fd);
            return nullptr;
        }
        return nullptr;
    }

    // Write what can go now; keep the rest for the loop. False when broken.
    bool pushOut(WindowHandle h) {
        auto it = outgoing.find(h);
        if (it == outgoing.end()) return false;
        Outgoing& o = it->second;
        if (!writeSome(o.fd, o.out, o.outPos)) {
            // After a false return the Outgoing is erased, so callers must not use pointers to it.
            closeOutgoing(h);
            return false;
        }
        const bool left = o.pending() > 0;
        if (left && !o.writeNotifier) {
            o.writeNotifier = std::make_unique<QSocketNotifier>(o.fd, QSocketNotifier::Write, &context);
            QObject::connect(o.writeNotifier.get(), &QSocketNotifier::activated, &context, [this, h] { pushOut(h); });
        }
        if (o.writeNotifier) o.writeNotifier->setEnabled(left);
        return true;
    }

    bool post(WindowHandle to, WindowMessage msg) {
        if (to == 0) return false;
        // Delivery to an own window goes through the inbox, stamped with this process's pid.
        if (windows.count(to)) {
            msg.senderPid = static_cast<long>(::getpid());
            inbox.push_back(Delivery{to, 0, 0, std::move(msg)});
            scheduleDrain();
            return true;
        }
        Outgoing* o = connectionTo(to);
        if (!o) return false;
        const std::string frame = messages::encodeFrame(msg);
        // A frame that would push unsent bytes past maxPendingBytes is refused whole, never queued
        // in part.
        if (o->pending() + frame.size() > opt.maxPendingBytes) return false;
        o->out += frame;
        return pushOut(to);
    }

    std::optional<std::int32_t> send(WindowHandle to, WindowMessage msg, int timeoutMs = -1) {
        if (to == 0) return std::nullopt;
        msg.synchronous = true;
        if (auto w = windows.find(to); w != windows.end()) {
            msg.senderPid = static_cast<long>(::getpid());
            const std::shared_ptr<Handler> handler = w->second.handler;
            // An own window's handler runs at once, ahead of anything waiting in the inbox.
            return (*handler)(msg);
        }
        Outgoing* o = connectionTo(to);
        if (!o) return std::nullopt;
        o->out += messages::encodeFrame(msg);
        // A negative timeoutMs falls back to opt.sendTimeoutMs.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs >= 0 ? timeoutMs : opt.sendTimeoutMs);
        for (;;) {
            if (!pushOut(to)) return std::nullopt;
            if (o->pending() == 0) break;
            if (!waitFor(o->fd, POLLOUT, deadline)) {
                // The frame stays in out and is written whole later, so the peer still answers it;
                // the counter records the reply to skip.
                ++o->abandonedReplies;  // the frame is still written later, whole
                return std::nullopt;
            }
        }
        // Example: with two abandoned replies, three reply sizes are read and only the last is
        // decoded.
        const std::size_t need = messages::kReplyBytes * static_cast<std::size_t>(o->abandonedReplies + 1);
        while (o->replies.size() < need) {
            char buf[256];
            // recv is limited to what is still needed, so no byte beyond the awaited reply is
            // consumed.
            const ssize_t r = ::recv(o->fd, buf, std::min(sizeof buf, need - o->replies.size()), MSG_DONTWAIT);
            if (r > 0) {
                o->replies.append(buf, static_cast<std::size_t>(r));
            } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!waitFor(o->fd, POLLIN, deadline)) {
                    ++o->abandonedReplies;
                    return std::nullopt;
                }
            } else {
                // r == 0 or a hard error: the connection is dropped and the send fails.
                closeOutgoing(to);  // the window went away before it answered
                return std::nullopt;
            }
        }
        const std::int32_t result =
            messages::decodeReply(std::string_view(o->replies).substr(need - messages::kReplyBytes));
        // All skipped replies and the current one are consumed, so the buffer starts empty for the
        // next send.
        o->replies.clear();
        o->abandonedReplies = 0;
        return result;
    }

    bool flush(int ms) {
        // A negative ms is treated as 0: one write pass, then false if bytes remain.
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        for (;;) {
            std::vector<pollfd> waiting;
            std::vector<WindowHandle> broken;
            for (auto& [h, o] : outgoing) {
                if (o.pending() == 0) continue;
                if (!writeSome(o.fd, o.out, o.outPos)) broken.push_back(h);
                else if (o.pending() > 0) waiting.push_back(pollfd{o.fd, POLLOUT, 0});
            }
            // Broken connections are closed after the loop because closeOutgoing erases from the
            // map being iterated.
            for (WindowHandle h : broken) closeOutgoing(h);
            if (waiting.empty()) return true;
            const int left = msLeft(deadline);
            if (left == 0) return false;
            // Writability is only waited for; the next pass writes and rechecks.
            if (::poll(waiting.data(), waiting.size(), left) < 0 && errno != EINTR) return false;
        }
    }
};

SocketMessageBus::SocketMessageBus() : SocketMessageBus(Options{}) {}

SocketMessageBus::SocketMessageBus(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SocketMessageBus::~SocketMessageBus() = default;

WindowHandle SocketMessageBus::registerWindow(const std::string& caption, Handler handler) {
    Impl& d = *impl_;
    // A '/' would leave the folder and a NUL would cut the name short as a C string.
    if (caption.empty() || caption.find('/') != std::string::npos || caption.find('\0') != std::string::npos) {
        qWarning("quillbrook messages: a caption cannot be a socket name: \"%s\"", caption.c_str());
        return 0;
    }
    std::string error;
    if (!messages::prepareSocketFolder(d.opt.folder, true, &error)) {
        qWarning("quillbrook messages: %s", error.c_str());
        return 0;
    }
    // Dead windows are cleared first so their names do not count as taken handles.
    messages::removeAbandonedSockets(d.opt.folder);
    std::set<WindowHandle> taken;
    for (const auto& e : messages::listSockets(d.opt.folder)) taken.insert(e.handle);
    std::uniform_int_distribution<WindowHandle> pick(1, 1999999999);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const WindowHandle h = pick(d.rng);
        if (taken.count(h) || d.windows.count(h)) continue;
        const std::string path = d.opt.folder + "/" + messages::socketFileName(caption, h);
        const int fd = messages::listenSocket(path, &error);
        // A taken name or other failure tries another handle; error keeps the last reason for the
        // warning below.
        if (fd < 0) continue;
        Impl::Window& w = d.windows[h];
        w.caption = caption;
        w.path = path;
        w.listenFd = fd;
        w.handler = std::make_shared<Handler>(std::move(handler));
        w.acceptNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read, &d.context);
        QObject::connect(w.acceptNotifier.get(), &QSocketNotifier::activated, &d.context,
                         [this, h] { impl_->onAccept(h); });
        return h;
    }
    qWarning("quillbrook messages: %s", error.c_str());
    return 0;
}

void SocketMessageBus::unregisterWindow(WindowHandle window) {
    Impl& d = *impl_;
    auto w = d.windows.find(window);
    if (w == d.windows.end()) return;
    // The names go first, so no new sender finds the window while its listener is being closed.
    messages::removeSocket(w->second.path);
    retire(w->second.acceptNotifier);
    ::close(w->second.listenFd);
    // The handler may be the one running now; its copy in drain() keeps it alive.
    d.windows.erase(w);
    // Ids are collected first because closeIncoming erases from incoming.
    std::vector<std::uint64_t> conns;
    for (const auto& [id, c] : d.incoming)
        if (c.window == window) conns.push_back(id);
    for (auto id : conns) d.closeIncoming(id);
}

WindowHandle SocketMessageBus::findWindow(const std::string& caption) {
    Impl& d = *impl_;
    // create is false, so a missing folder means no windows and is not created.
    if (!messages::prepareSocketFolder(d.opt.folder, false)) return 0;
    for (const auto& e : messages::listSockets(d.opt.folder)) {
        if (e.caption != caption) continue;
        if (d.windows.count(e.handle)) return e.handle;
        if (auto o = d.outgoing.find(e.handle); o != d.outgoing.end()) {
            // A reused connection whose peer hung up is dropped, and a fresh connection is tried
            // below.
            if (!Impl::peerClosed(o->second.fd)) return e.handle;
            d.closeOutgoing(e.handle);
        }
        int fd = -1;
        switch (messages::connectSocket(e.path, fd)) {
            case messages::ConnectResult::Connected:
                d.addOutgoing(e.handle, fd);  // kept for the messages that follow
                return e.handle;
            // Busy still means a live listener, so the handle counts as found.
            case messages::ConnectResult::Busy: return e.handle;
            case messages::ConnectResult::Dead:
            // A dead or unreachable socket leads on to older sockets with the same caption.
            case messages::ConnectResult::Unreachable: break;
        }
    }
    return 0;
}

WindowHandle SocketMessageBus::findWindowOf(const std::string& caption, long pid) {
    Impl& d = *impl_;
    if (pid <= 0 || !messages::prepareSocketFolder(d.opt.folder, false)) return 0;
    const long own = static_cast<long>(::getpid());
    for (const auto& e : messages::listSockets(d.opt.folder)) {
        if (e.caption != caption) continue;
        if (d.windows.count(e.handle)) {
            // An own window matches only when the wanted pid is this process.
            if (pid == own) return e.handle;
            continue;
        }
        if (auto o = d.outgoing.find(e.handle); o != d.outgoing.end()) {
            if (Impl::peerClosed(o->second.fd)) {
                d.closeOutgoing(e.handle);
                continue;
            }
            // For our connection the peer is the listening process, which owns the window.
            if (Impl::peerPid(o->second.fd) == pid) return e.handle;
            continue;
        }
        int fd = -1;
        if (messages::connectSocket(e.path, fd) != messages::ConnectResult::Connected) continue;
        // The connection is kept even when its pid differs, for later messages.
        d.addOutgoing(e.handle, fd);  // kept for the messages that follow
        if (Impl::peerPid(fd) == pid) return e.handle;
    }
    return 0;
}

bool SocketMessageBus::postMessage(WindowHandle to, std::uint32_t wParam, std::int32_t lParam) {
    WindowMessage m;
    m.kind = MessageKind::PlayerCmd;
    m.wParam = wParam;
    m.lParam = lParam;
    return impl_->post(to, std::move(m));
}

std::int32_t SocketMessageBus::sendMessage(WindowHandle to, std::uint32_t wParam, std::int32_t lParam) {
    // Failure and a handler result of 0 both return 0; trySendMessage tells them apart.
    return trySendMessage(to, wParam, lParam).value_or(0);
}

std::optional<std::int32_t> SocketMessageBus::trySendMessage(WindowHandle to, std::uint32_t wParam,
                                                             std::int32_t lParam) {
    WindowMessage m;
    m.kind = MessageKind::PlayerCmd;
    m.wParam = wParam;
    m.lParam = lParam;
    return impl_->send(to, std::move(m));
}

std::int32_t SocketMessageBus::sendMessageWithin(WindowHandle to, std::uint32_t wParam, std::int32_t lParam,
                                                 int timeoutMs) {
    WindowMessage m;
    m.kind = MessageKind::PlayerCmd;
    m.wParam = wParam;
    m.lParam = lParam;
    // Negative timeouts become 0, so this never falls back to the default timeout.
    return impl_->send(to, std::move(m), std::max(timeoutMs, 0)).value_or(0);
}

bool SocketMessageBus::sendCopyData(WindowHandle to, WindowHandle from, std::string_view text) {
    WindowMessage m;
    m.kind = MessageKind::CopyData;
    m.wParam = from;
    m.text = messages::copyDataText(text);
    // True means a reply arrived, whatever its value.
    return impl_->send(to, std::move(m)).has_value();
}

std::size_t SocketMessageBus::pendingBytes() const {
    std::size_t n = 0;
    // Counts only bytes queued to other programs, not replies owed to senders.
    for (const auto& [h, o] : impl_->outgoing) n += o.pending();
    return n;
}

bool SocketMessageBus::flush(int ms) { return impl_->flush(ms); }

const std::string& SocketMessageBus::folder() const { return impl_->opt.folder; }

}  // namespace qb
