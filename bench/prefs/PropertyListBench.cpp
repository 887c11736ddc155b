// Times a save (with its look at the file it replaces) and a read of profile
// lists of 100 to 50,000 ordinary profiles, and the refusal of a 1 GiB file,
// which looks at the file's size only. The file's bytes are shown per list.
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_BENCH=ON
//   cmake --build build-rel --target run_prefs_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/prefs/PropertyList.h"

namespace {

namespace fs = std::filesystem;

// A profile as the editor stores it: 23 keys, a WPA passphrase, one WEP key.
prefs::Value Profile(int n) {
    const char* const keys[] = {
        "Profile Name", "SSID", "Network Type", "Channel", "Power Save Mode", "Preamble Type", "RTS Threshold",
        "Fragmentation Threshold", "TX Power", "Authentication Type", "Encryption Type", "WEPKey1", "WEPKey1 Type",
        "WEPKey2", "WEPKey2 Type", "WEPKey3", "WEPKey3 Type", "WEPKey4", "WEPKey4 Type", "WEPKey Use", "WPA PSK",
        "BSSID", "CAM When AC Power"};
    prefs::Dict record;
    for (const char* key : keys) {
        record.set(key, "0");
    }
    record.set("Profile Name", "PROF" + std::to_string(n));
    record.set("SSID", "Network " + std::to_string(n));
    record.set("WEPKey1", "abcde");
    record.set("WPA PSK", "a passphrase of some length");
    record.set("BSSID", "02005E100004");
    record.set("RTS Threshold", "2347");
    return prefs::Value(std::move(record));
}

prefs::Value List(int count) {
    prefs::Array list;
    for (int n = 0; n < count; ++n) {
        list.push_back(Profile(n));
    }
    return prefs::Value(std::move(list));
}

fs::path Folder() {
    static const fs::path folder = [] {
        std::string name = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        return fs::path(name);
    }();
    return folder;
}

void SaveList(benchmark::State& state) {
    const prefs::Value list = List(static_cast<int>(state.range(0)));
    const std::string file = (Folder() / "save.plist").string();
    for (auto _ : state) {
        if (!prefs::WritePropertyList(file, list)) {
            state.SkipWithError("the save failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(SaveList)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void ReadList(benchmark::State& state) {
    const std::string file = (Folder() / "read.plist").string();
    if (!prefs::WritePropertyList(file, List(static_cast<int>(state.range(0))))) {
        state.SkipWithError("the list could not be written");
        return;
    }
    for (auto _ : state) {
        auto value = prefs::ReadPropertyList(file);
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(ReadList)->Arg(100)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

void RefuseOversizedFile(benchmark::State& state) {
    const std::string file = (Folder() / "huge.plist").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t{1} << 30) != 0) {
        state.SkipWithError("no sparse file");
    }
    ::close(fd);
    for (auto _ : state) {
        auto value = prefs::ReadPropertyList(file);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(RefuseOversizedFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Folder());
    return 0;
}
