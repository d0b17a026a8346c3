// Switching Singalo's time code on with a host name while the name server
// does not answer, measured in one run:
//
//   qb_singalo_udp_bench [--injected]
//
// As root the bench runs itself again in a mount namespace of its own
// (`unshare -m`) where /etc/resolv.conf names 127.0.0.77, and it holds UDP
// port 53 there without ever answering: the system's own lookup waits for
// its timeouts, as it does when the network's name server is gone. Without
// root (or with --injected) the lookup is a function that answers "not
// found" after 10 s (the resolver's default: 5 s, two tries).
//
// Figures: the lookup itself on the calling thread (what the switch waited
// for before), then the longest the user-interface thread spends in one
// handler or loop step from the switch on, while a title plays and sends its
// time code, until "Netzwerkfehler" shows (goal: below 30 ms), and switching
// off while the lookup still runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/media/testing/virtual_media_player.h"
#include "bench/singalo/bench_rig.h"
#include "singalo/twpl_form.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr const char* kHost = "beamer.quillbrook.example";
constexpr const char* kSilentServer = "127.0.0.77";

// Holds UDP port 53 of the silent server without reading: queries get no answer.
bool holdSilentServer() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    ::inet_pton(AF_INET, kSilentServer, &a.sin_addr);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;  // kept open until the end
}

using qb::singalo::bench::Rig;

int measure(const qb::singalo::HostLookup& lookup, const char* which) {
    std::printf("name server: %s\n", which);
    const auto l0 = Clock::now();
    const std::string found = lookup(kHost);
    std::printf("%-34s %8.1f ms (%s)\n", "the lookup on the calling thread", ms(Clock::now() - l0),
                found.empty() ? "not found" : found.c_str());

    std::error_code ec;
    const fs::path base = fs::temp_directory_path() / ("qb_singalo_udp_" + std::to_string(::getpid()));
    fs::create_directories(base, ec);
    const std::string song = (base / "Lied.mp3").string();
    std::ofstream(song) << 'x';
    Rig rig;
    qb::VirtualMediaPlayer player(rig.loop);
    player.addFile(song, 600000, false);
    qb::singalo::TWplForm form(rig.services, player, [] { return qb::ScreenList{}; });
    form.udpClient().setHostLookup(lookup);
    form.Ordner[0] = base.string() + "/";
    form.FormCreate();
    form.UdpZiel = qb::singalo::parseUdpTarget(std::string(kHost) + ":10110");

    double longest = 0;
    const auto timed = [&](const std::function<void()>& fn) {
        const auto t = Clock::now();
        fn();
        longest = std::max(longest, ms(Clock::now() - t));
    };
    const auto t0 = Clock::now();
    timed([&] { form.UDPItemClick(); });
    const double switchMs = ms(Clock::now() - t0);
    timed([&] { form.musikstart(); });
    timed([&] { form.ToneinItemClick(); });
    // The title plays and sends its time code until the lookup gives up.
    while (form.udpClient().lookingUp() && ms(Clock::now() - t0) < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        timed([&] { rig.loop.advance(10); });
    }
    const double failedMs = ms(Clock::now() - t0);
    const bool shown = form.CountdownxLabel.caption() == "Netzwerkfehler";
    std::printf("%-34s %8.1f ms (goal < 30)\n", "switching on", switchMs);
    std::printf("%-34s %8.1f ms (goal < 30), over %.1f s of time code\n", "longest on the UI thread", longest,
                failedMs / 1000);
    std::printf("%-34s %8.1f ms after the switch%s\n", "the lookup gave up", failedMs,
                shown ? ", \"Netzwerkfehler\" shown" : "");

    // Off while the next lookup still runs: nothing waits for it.
    rig.loop.advance(qb::singalo::UdpClient::kRetryMs);
    form.udpsenden("T=1");  // looks the name up again
    const auto o0 = Clock::now();
    form.UDPItemClick();
    std::printf("%-34s %8.1f ms (looking up: %s)\n", "switching off during a lookup", ms(Clock::now() - o0),
                form.udpClient().lookingUp() ? "yes" : "no");
    form.musikstop();
    fs::remove_all(base, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool injected = argc > 1 && std::strcmp(argv[1], "--injected") == 0;
    const bool inside = argc > 1 && std::strcmp(argv[1], "--inside") == 0;
    int rc = 0;
    if (inside) {
        if (!holdSilentServer()) {
            std::printf("port 53 of %s cannot be held\n", kSilentServer);
            return 1;
        }
        rc = measure(qb::singalo::lookUpHost, "the system's lookup, the server 127.0.0.77 silent");
    } else if (!injected && ::geteuid() == 0 && std::system("command -v unshare >/dev/null 2>&1") == 0) {
        const std::string conf = (fs::temp_directory_path() / ("qb_silent_resolv_" + std::to_string(::getpid()))).string();
        std::ofstream(conf) << "nameserver " << kSilentServer << "\n";
        std::error_code ec;
        const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
        const std::string command = "unshare -m sh -c 'mount --bind \"" + conf + "\" /etc/resolv.conf && exec \"" +
                                    self + "\" --inside'";
        rc = std::system(command.c_str()) == 0 ? 0 : 1;
        fs::remove(conf, ec);
        if (rc != 0) std::printf("no mount namespace here: run with --injected\n");
    } else {
        rc = measure(
            [](const std::string&) {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                return std::string();
            },
            "a lookup that answers \"not found\" after 10 s");
    }
    std::fflush(stdout);
    // A lookup still running ends with the process.
    std::_Exit(rc);
}
