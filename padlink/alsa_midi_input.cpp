/*
 * Opens an input client of the ALSA sequencer, connects hardware MIDI ports to its own port, and
 * feeds what arrives to MidiByteReader, which hands packed messages to the sink. rescan opens the
 * sequencer, or keeps a retry timer while it cannot, then subscribes every eligible port. Announce
 * events add new ports and drop vanished ones. All state sits in Impl: the sequencer handle,
 * decoder, port, poll notifiers and the set of subscribed ports.
 */
#include "padlink/alsa_midi_input.h"

#include <QSocketNotifier>
#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <set>
#include <utility>
#include <vector>

#include "padlink/alsa_event_bytes.h"
#include "padlink/midi_byte_reader.h"
#include "platform/system/alsa_midi_ports.h"

namespace qb::padlink {

namespace {
// Error handler that drops every message of the ALSA library.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

struct AlsaMidiInput::Impl {
    EventLoop& loop;
    MidiByteReader reader;
    int retryMs;
    snd_seq_t* seq = nullptr;
    snd_midi_event_t* decoder = nullptr;
    int port = -1;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    std::set<std::pair<int, int>> subscribed;  // (client, port)
    EventLoop::TimerId retry = 0;
    bool toldWaiting = false;

    Impl(EventLoop& l, Sink sink, int ms) : loop(l), reader(std::move(sink)), retryMs(ms) {}

    ~Impl() {
        // The timer's callback captures this, so the timer is stopped before the members go.
        if (retry) loop.stopTimer(retry);
        close();
    }

    void close() {
        // The notifiers go first, so none is left watching the sequencer's descriptors once they
        // are closed.
        notifiers.clear();
        if (decoder) snd_midi_event_free(decoder);
        if (seq) snd_seq_close(seq);
        decoder = nullptr;
        seq = nullptr;
        port = -1;
        subscribed.clear();
    }

    bool openSequencer() {
        snd_lib_error_set_handler(quietAlsa);  // no sequencer is a normal state here
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
            seq = nullptr;
            return false;
        }
        snd_seq_set_client_name(seq, "Padlink");
        port = snd_seq_create_simple_port(seq, "Padlink Eingang", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // Either failure closes the sequencer again, so a non-null seq always comes with a port
        // and a decoder.
        if (port < 0 || snd_midi_event_new(16, &decoder) < 0) {
            decoder = nullptr;
            close();
            return false;
        }
        // With running status off, every decoded event starts with its own status byte, as
        // seqEventBytes expects.
        snd_midi_event_no_status(decoder, 1);
        // Announcements of ports that come and go.
        snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

        const int n = snd_seq_poll_descriptors_count(seq, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(n > 0 ? n : 0));
        snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        // There is one notifier per poll descriptor, and each calls readEvents when its descriptor
        // becomes readable.
        for (const pollfd& p : fds) {
            auto notifier = std::make_unique<QSocketNotifier>(p.fd, QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
            notifiers.push_back(std::move(notifier));
        }
        return true;
    }

    void subscribe(int client, int portNo, const snd_seq_port_info_t* info) {
        // The system client and Padlink's own client are skipped, so neither is ever connected as
        // an input.
        if (client == SND_SEQ_CLIENT_SYSTEM || client == snd_seq_client_id(seq)) return;
        if (!alsa_port::isHardwareMidiInput(snd_seq_port_info_get_capability(info), snd_seq_port_info_get_type(info)))
            return;
        if (subscribed.count({client, portNo})) return;
        // Only a successful connection is recorded, so a port that failed is tried again at the
        // next rescan or announcement.
        if (snd_seq_connect_from(seq, port, client, portNo) == 0) {
            subscribed.insert({client, portNo});
            std::fprintf(stderr, "Padlink: MIDI-Eingang %d:%d \"%s\"\n", client, portNo,
                         snd_seq_port_info_get_name(info));
        }
    }

    void subscribeAll() {
        snd_seq_client_info_t* cinfo = nullptr;
        snd_seq_port_info_t* pinfo = nullptr;
        snd_seq_client_info_alloca(&cinfo);
        snd_seq_port_info_alloca(&pinfo);
        // A client of -1 starts the query before the first client; the port query below starts the
        // same way.
        snd_seq_client_info_set_client(cinfo, -1);
        while (snd_seq_query_next_client(seq, cinfo) >= 0) {
            const int client = snd_seq_client_info_get_client(cinfo);
            snd_seq_port_info_set_client(pinfo, client);
            snd_seq_port_info_set_port(pinfo, -1);
            while (snd_seq_query_next_port(seq, pinfo) >= 0)
                subscribe(client, snd_seq_port_info_get_port(pinfo), pinfo);
        }
    }

    void portAppeared(const snd_seq_addr_t& addr) {
        snd_seq_port_info_t* pinfo = nullptr;
        snd_seq_port_info_alloca(&pinfo);
        if (snd_seq_get_any_port_info(seq, addr.client, addr.port, pinfo) == 0)
            subscribe(addr.client, addr.port, pinfo);
    }

    void readEvents() {
        if (!seq) return;
        snd_seq_event_t* ev = nullptr;
        int rc;
        // The sequencer is non-blocking, so the loop ends once input returns any other negative
        // code, such as for an empty queue.
        while ((rc = snd_seq_event_input(seq, &ev)) >= 0 || rc == -ENOSPC) {
            if (rc == -ENOSPC || !ev) continue;  // the kernel's queue overran: go on with what is there
            switch (ev->type) {
                case SND_SEQ_EVENT_PORT_START: portAppeared(ev->data.addr); break;
                // Forgetting the port lets it be subscribed again when it is announced anew.
                case SND_SEQ_EVENT_PORT_EXIT: subscribed.erase({ev->data.addr.client, ev->data.addr.port}); break;
                default: {
                    const std::vector<std::uint8_t> bytes = seqEventBytes(decoder, *ev);
                    if (!bytes.empty()) reader.feed(bytes);
                }
            }
        }
    }

    void rescan() {
        // The waiting message is printed once per object. The timer is started only when none runs
        // and is cleared only once the sequencer opens.
        if (!seq && !openSequencer()) {
            if (!toldWaiting) std::fprintf(stderr, "Padlink: kein MIDI-Sequencer, warte\n");
            toldWaiting = true;
            if (!retry) retry = loop.startTimer(retryMs, [this] { rescan(); });
            return;
        }
        if (retry) loop.stopTimer(retry);
        retry = 0;
        // This runs on every successful rescan; ports already in subscribed are skipped.
        subscribeAll();
    }
};

AlsaMidiInput::AlsaMidiInput(EventLoop& loop, Sink sink, int retryMs)
    : impl_(std::make_unique<Impl>(loop, std::move(sink), retryMs)) {
    impl_->rescan();
}

AlsaMidiInput::~AlsaMidiInput() = default;

void AlsaMidiInput::rescan() { impl_->rescan(); }
bool AlsaMidiInput::open() const { return impl_->seq != nullptr; }
int AlsaMidiInput::subscribedPorts() const { return static_cast<int>(impl_->subscribed.size()); }

}  // namespace qb::padlink
