// Start-up of the program beside the floor of Qt (startup_floor.cpp). The two are started in
// turn, A B A B, under an X server and watched from outside, through the server: the time from
// exec to the map of the first top-level window, to the first drawing into it once mapped, and
// the resident memory one second after exec. Medians and ratios. Not a timed test: it reports,
// and fails only when a program shows no window.
//
// Usage: nestry_startup_bench [--runs N] [--program PATH]
// N runs of each (default 11) after one warm-up pair; PATH is another build of the program.
// It starts an Xvfb of its own where there is one, so that no window manager or other client
// takes part, else uses $DISPLAY; with neither it exits 77 (skipped) and says why.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"

extern char** environ;

namespace {

using nestry::bench::loadAverage;
using nestry::bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kSkipped = 77;
constexpr auto kMemoryAfter = std::chrono::seconds(1);
constexpr auto kGiveUpAfter = std::chrono::seconds(20);

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Resident memory of the process in MiB, or a negative number once it is gone.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return -1.0;
}

// Starts the command found on PATH with the environment changed as given (an empty value
// removes the variable); its output goes to /dev/null. 0 when it cannot be started.
pid_t spawn(const std::vector<std::string>& command,
            const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('=')))) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            environment.push_back(name + "=" + value);
        }
    }
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// An Xvfb of our own, on the first free display, for as long as the object lives.
class Xvfb {
  public:
    // Empty when it could not be started; reason() says why.
    std::string start() {
        int ends[2];
        if (pipe(ends) != 0) {
            reason_ = "no pipe";
            return {};
        }
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-screen",
                      "0", "1280x1024x24"},
                     {});
        close(ends[1]);
        if (!pid_) {
            close(ends[0]);
            reason_ = "Xvfb is not installed";
            return {};
        }
        // Xvfb writes the display's number once it accepts connections.
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (number.empty()) {
            reason_ = "Xvfb did not start";
            return {};
        }
        return ":" + number;
    }
    const std::string& reason() const { return reason_; }
    ~Xvfb() {
        if (pid_) {
            stop(pid_);
        }
    }

  private:
    pid_t pid_ = 0;
    std::string reason_;
};

struct Sample {
    double shown = 0;   // ms from exec to the map of the first top-level window
    double drawn = 0;   // ms to the first drawing into it after the map
    double memory = 0;  // MiB resident one second after exec
};

struct Program {
    const char* name;
    std::vector<std::string> command;
    std::vector<Sample> samples;
};

// Watches top-level windows come and go through the X server.
class Observer {
  public:
    explicit Observer(const std::string& display) : display_(display) {}
    ~Observer() {
        if (c_) {
            xcb_disconnect(c_);
        }
    }

    bool connect() {
        c_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(c_)) {
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        const auto* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        if (damage && damage->present) {
            free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
            damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        }
        const char name[] = "_NET_WM_PID";
        auto* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            pidAtom_ = atom->atom;
            free(atom);
        }
        xcb_flush(c_);
        return !xcb_connection_has_error(c_);
    }

    bool drawingSeen() const { return damageNotify_ != 0; }

    // Runs the command once and measures it; nothing when it showed no window in time.
    std::optional<Sample> measure(const std::vector<std::string>& command) {
        drain();
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn(
            command, {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}});
        if (!pid) {
            return std::nullopt;
        }
        std::optional<double> shown, drawn;
        std::map<xcb_window_t, xcb_damage_damage_t> damages;  // new top-levels
        xcb_window_t window = XCB_NONE;                       // the program's, once mapped
        const int fd = xcb_get_file_descriptor(c_);
        while (!(shown && (drawn || !drawingSeen())) && Clock::now() - start < kGiveUpAfter) {
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, free);
                const Clock::time_point now = Clock::now();
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY && drawingSeen()) {
                    // Watched for drawing from birth, since it may be drawn right after its map.
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (created->parent == root_ && !created->override_redirect) {
                        const xcb_damage_damage_t damage = xcb_generate_id(c_);
                        xcb_damage_create(c_, damage, created->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        damages[created->window] = damage;
                        xcb_flush(c_);
                    }
                } else if (type == XCB_MAP_NOTIFY && !shown) {
                    const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (mapped->event == root_ && !mapped->override_redirect) {
                        window = windowOf(mapped->window, pid);
                        if (window != XCB_NONE) {
                            shown = millisecondsBetween(start, now);
                            // Only drawing from now on counts.
                            if (damages.contains(window)) {
                                xcb_damage_subtract(c_, damages[window], XCB_NONE, XCB_NONE);
                                xcb_flush(c_);
                            }
                        }
                    }
                } else if (damageNotify_ && type == damageNotify_ && shown && !drawn) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    if (damage->drawable == window) {
                        drawn = millisecondsBetween(start, now);
                    }
                }
            }
            if (xcb_connection_has_error(c_)) {
                break;
            }
        }
        std::this_thread::sleep_until(start + kMemoryAfter);
        const double memory = residentMiB(pid);
        stop(pid);
        if (!shown || (drawingSeen() && !drawn)) {
            return std::nullopt;
        }
        return Sample{*shown, drawn.value_or(0.0), memory};
    }

  private:
    // Reads what earlier runs left.
    void drain() {
        xcb_flush(c_);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            free(event);
        }
    }

    // The process's window: the one mapped, or under a window manager's frame, its child.
    xcb_window_t windowOf(xcb_window_t mapped, pid_t pid) {
        if (pidOf(mapped) == pid) {
            return mapped;
        }
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, mapped), nullptr);
        xcb_window_t found = XCB_NONE;
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                if (pidOf(children[i]) == pid) {
                    found = children[i];
                }
            }
            free(tree);
        }
        return found;
    }

    pid_t pidOf(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        }
        free(reply);
        return pid;
    }

    std::string display_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
    uint8_t damageNotify_ = 0;
};

std::vector<double> figures(const Program& program, double Sample::*figure) {
    std::vector<double> values;
    for (const Sample& sample : program.samples) {
        values.push_back(sample.*figure);
    }
    return values;
}

void report(const Program& a, const Program& b, const char* what, double Sample::*figure) {
    const std::vector<double> av = figures(a, figure);
    const std::vector<double> bv = figures(b, figure);
    const double am = median(av);
    const double bm = median(bv);
    std::printf("%-36s %8.1f %8.1f %7.2f   (%s %.1f-%.1f, %s %.1f-%.1f)\n", what, am, bm, am / bm,
                a.name, *std::min_element(av.begin(), av.end()),
                *std::max_element(av.begin(), av.end()), b.name,
                *std::min_element(bv.begin(), bv.end()), *std::max_element(bv.begin(), bv.end()));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    std::string program = NESTRY_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(stderr, "Usage: %s [--runs N] [--program PATH]\n", argv[0]);
            return 2;
        }
    }

    Xvfb xvfb;
    std::string display = xvfb.start();
    std::string where = "its own Xvfb " + display;
    if (display.empty()) {
        const char* shared = std::getenv("DISPLAY");
        if (!shared || !*shared) {
            std::printf("Start-up benchmark skipped: %s and DISPLAY is not set\n",
                        xvfb.reason().c_str());
            return kSkipped;
        }
        display = shared;
        where = "DISPLAY " + display;
    }
    Observer observer(display);
    if (!observer.connect()) {
        std::printf("Start-up benchmark skipped: cannot connect to the X server on %s\n",
                    display.c_str());
        return kSkipped;
    }

    Program nestry{"nestry", {program}, {}};
    Program floor{"floor", {NESTRY_FLOOR, NESTRY_SPLASH_PICTURE}, {}};
    const std::string loadBefore = loadAverage();
    for (int run = -1; run < runs; ++run) {  // run -1 warms the caches and is not counted
        for (Program* program : {&nestry, &floor}) {
            const std::optional<Sample> sample = observer.measure(program->command);
            if (!sample) {
                std::printf("%s showed or drew no window within %lld s\n", program->name,
                            static_cast<long long>(kGiveUpAfter.count()));
                return 1;
            }
            if (run >= 0) {
                program->samples.push_back(*sample);
            }
        }
    }

    std::printf("Start-up on %s, %d runs each, alternating; medians\n", where.c_str(), runs);
    std::printf("load average before %s, after %s (%u cores)\n", loadBefore.c_str(),
                loadAverage().c_str(), std::thread::hardware_concurrency());
    std::printf("%-36s %8s %8s %7s\n", "", nestry.name, floor.name, "ratio");
    report(nestry, floor, "first window shown (ms)", &Sample::shown);
    if (observer.drawingSeen()) {
        report(nestry, floor, "first window drawn (ms)", &Sample::drawn);
    }
    report(nestry, floor, "resident memory 1 s after exec (MiB)", &Sample::memory);
    return 0;
}
