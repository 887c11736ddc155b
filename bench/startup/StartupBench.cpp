// How long the pane takes from being started to its first painted frame,
// beside a bare Qt Widgets window of the same size with five tabs. Both are
// started on an Xvfb server of their own, the pane against the emulated
// daemon; the X server is polled until the program's window is mapped and
// painted. The in-process cases split the time up: loading the program, and
// making the window contents (their teardown not timed).
//
// FirstFrame launches the pane and the bare window 21 times each, taking turns
// at going first, and reports the median of each and their ratio; each time
// runs from posix_spawn to the first painted frame the X server reports, so it
// includes loading the libraries, the pane's connection to the emulated daemon
// and the card's start-up requests.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "BareTabs.h"
#include "ChildProcess.h"
#include "shell/Tevaro7100PreferencePane.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using Child = benchsupport::ChildProcess;

// The X server's windows, read directly.
class XServer final {
public:
    explicit XServer(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            throw std::runtime_error("cannot reach the X server " + display);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XServer() { xcb_disconnect(connection_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // A mapped top-level window at least as large as a page, if there is one.
    std::optional<xcb_window_t> shownWindow() {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr);
            if (attributes != nullptr && geometry != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                geometry->width >= 400 && geometry->height >= 300) {
                found = children[i];
                width_ = geometry->width;
                height_ = geometry->height;
            }
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        return found;
    }

    // Whether three rows across the window are (almost) all painted: the
    // server's root is black (-br) and an unpainted window shows it.
    bool painted(xcb_window_t window) {
        std::size_t lit = 0;
        std::size_t total = 0;
        for (const int fifth : {1, 2, 3, 4}) {
            const auto y = static_cast<std::int16_t>(height_ * fifth / 5);
            auto* image = xcb_get_image_reply(
                connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, y, width_, 1, ~0U),
                nullptr);
            if (image == nullptr) {
                return false;
            }
            const std::uint8_t* data = xcb_get_image_data(image);
            const int length = xcb_get_image_data_length(image);
            for (int at = 0; at + 3 < length; at += 4) {
                total += 1;
                lit += (data[at] | data[at + 1] | data[at + 2]) != 0 ? 1 : 0;
            }
            std::free(image);
        }
        return total > 0 && lit * 10 >= total * 9;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
};

struct Setting {
    std::string display;
    std::unique_ptr<Child> xvfb;
    std::unique_ptr<Child> daemon;
    std::unique_ptr<XServer> server;
    std::string scratch;
};

Setting& setting() {
    static Setting instance;
    return instance;
}

std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

void startSetting() {
    Setting& s = setting();
    char scratch[] = "/tmp/qw-startup-bench-XXXXXX";
    if (::mkdtemp(scratch) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    s.scratch = scratch;
    // A registry and home of our own: the user's daemon and profiles stay out.
    const std::string runtime = s.scratch + "/runtime";
    const std::string home = s.scratch + "/home";
    ::mkdir(runtime.c_str(), 0700);
    ::mkdir(home.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    s.xvfb = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp", "-br"},
        ready[1], true);
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    s.display = ":" + number;
    ::setenv("DISPLAY", s.display.c_str(), 1);
    s.server = std::make_unique<XServer>(s.display);

    s.daemon = std::make_unique<Child>(std::vector<std::string>{QW_EMULATORD_PATH, "demo"});
    s.daemon->waitForLine("ready ");
}

void stopSetting() {
    Setting& s = setting();
    s.server.reset();
    s.daemon.reset();
    s.xvfb.reset();
    if (!s.scratch.empty()) {
        std::filesystem::remove_all(s.scratch);
    }
}

// Seconds from starting `program` to its window being painted.
double launchToFirstFrame(const char* program) {
    XServer& server = *setting().server;
    while (server.shownWindow()) {  // the last run's window, until the server drops it
        std::this_thread::sleep_for(1ms);
    }
    const auto started = Clock::now();
    Child child({program});
    const auto deadline = started + 20s;
    while (Clock::now() < deadline) {
        if (const auto window = server.shownWindow(); window && server.painted(*window)) {
            const std::chrono::duration<double> took = Clock::now() - started;
            return took.count();
        }
        std::this_thread::sleep_for(500us);
    }
    throw std::runtime_error(std::string(program) + " showed no painted window within 20 s");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration launches both programs, in turns first, so a machine that
// grows busier during the run weighs on both alike. The iteration's time is the
// pane's; the counters give both medians and their ratio.
void firstFrames(benchmark::State& state) {
    auto& pane = samples()["pane"];
    auto& bare = samples()["bare_five_tabs"];
    bool paneFirst = true;
    for (auto _ : state) {
        try {
            if (paneFirst) {
                pane.push_back(launchToFirstFrame(QW_PANE_PATH));
                bare.push_back(launchToFirstFrame(QW_BARE_PATH));
            } else {
                bare.push_back(launchToFirstFrame(QW_BARE_PATH));
                pane.push_back(launchToFirstFrame(QW_PANE_PATH));
            }
            paneFirst = !paneFirst;
            state.SetIterationTime(pane.back());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    if (!pane.empty() && !bare.empty()) {
        state.counters["pane_ms"] = median(pane) * 1000;
        state.counters["bare_ms"] = median(bare) * 1000;
        state.counters["pane_per_bare"] = median(pane) / median(bare);
    }
}

// Loading the program and its libraries, up to main(): --version returns
// before any application object is made.
void programLoad(benchmark::State& state, const char* program) {
    for (auto _ : state) {
        const auto started = Clock::now();
        try {
            Child child({program, "--version"});
            child.waitForLine("");
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - started;
        state.SetIterationTime(took.count());
    }
}

// Making the window contents in this process (offscreen, no adapter): the
// pane loads its window contents and creates every controller, or makes only
// the page it opens on, as it does before its first frame. Taking them down
// again (the settings file written and flushed) is no part of starting, so the
// clock stands still while they go.
void paneContents(benchmark::State& state, ContentsLoading loading) {
    std::optional<Tevaro7100PreferencePane> pane;
    for (auto _ : state) {
        pane.emplace(nullptr, loading);
        benchmark::DoNotOptimize(&*pane);
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}

void bareContents(benchmark::State& state) {
    for (auto _ : state) {
        auto window = makeBareTabs();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        startSetting();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        stopSetting();
        return 1;
    }
    constexpr int kLaunches = 21;
    benchmark::RegisterBenchmark("FirstFrame/pane_and_bare_five_tabs", firstFrames)
        ->UseManualTime()
        ->Iterations(kLaunches)
        ->Unit(benchmark::kMillisecond);
    for (const auto& [name, path] : {std::pair{"pane", QW_PANE_PATH}, std::pair{"bare_five_tabs", QW_BARE_PATH}}) {
        benchmark::RegisterBenchmark((std::string("ProgramLoad/") + name).c_str(), programLoad, path)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(kLaunches)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    // The contents are made in this process, offscreen, after the launches.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QApplication> app;
    const auto makeApplication = [&] {
        if (!app) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // after every launch, which must not inherit it
            app = std::make_unique<QApplication>(qtArgc, qtArgv);
        }
    };
    benchmark::RegisterBenchmark("Contents/pane", [&](benchmark::State& state) {
        makeApplication();
        paneContents(state, ContentsLoading::Whole);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Contents/pane_shown_page_first", [&](benchmark::State& state) {
        makeApplication();
        paneContents(state, ContentsLoading::ShownPageFirst);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Contents/bare_five_tabs", [&](benchmark::State& state) {
        makeApplication();
        bareContents(state);
    })->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopSetting();

    auto& all = samples();
    if (all.count("pane") != 0 && all.count("bare_five_tabs") != 0) {
        const double pane = median(all["pane"]);
        const double bare = median(all["bare_five_tabs"]);
        std::printf("first painted frame, median of %zu launches: pane %.1f ms, bare window %.1f ms, pane/bare %.2f\n",
                    all["pane"].size(), pane * 1000, bare * 1000, pane / bare);
    }
    return 0;
}
