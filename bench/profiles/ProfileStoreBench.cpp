// The profile store at 10, 1,000 and 10,000 profiles, in a HOME of its own:
//
//   Load   what a launch does: the user defaults read afresh from their file
//          (the copy of the list LoadProfileList takes first) and the profiles
//          taken out of it.
//   Save   SaveProfileList: the profile file and the user defaults written
//          atomically, each with its fsync (so compare CPU time, not wall).
//   plistlib  Python's plistlib.load of the same user-defaults file, timed
//          inside Python by CPU time (interpreter start-up excluded); printed
//          after the table with our load's ratio to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "pages/profiles/ProfileRecord.h"
#include "pages/profiles/ProfileStore.h"
#include "platform/prefs/Paths.h"
#include "platform/prefs/UserDefaults.h"

namespace {

namespace k = profilekeys;

// The same count gives the same list, so the benchmarks and the comparison in main work on equal
// data. Numbers start at 1, and a count of 0 gives an empty list.
ProfileList profiles(std::size_t count) {
    ProfileList list;
    for (std::size_t i = 0; i < count; ++i) {
        ProfileRecord r;
        const std::string n = std::to_string(i + 1);
        r.set(k::ProfileName, prefs::Value("PROF" + n));
        r.set(k::AcPowerCam, prefs::Value(std::string("0")));
        r.set(k::AuthenticationType, prefs::Value(std::string("4")));
        r.set(k::Channel, prefs::Value(std::string("6")));
        r.set(k::EncryptionType, prefs::Value(std::string("4")));
        r.set(k::FragmentationThreshold, prefs::Value(std::string("2346")));
        r.set(k::NetworkType, prefs::Value(std::string("1")));
        r.set(k::PreambleType, prefs::Value(std::string("0")));
        r.set(k::PowerSaveMode, prefs::Value(std::string("0")));
        r.set(k::RtsThreshold, prefs::Value(std::string("2347")));
        r.set(k::Ssid, prefs::Value("Network-" + n));
        r.set(k::TxPower, prefs::Value(std::string("0")));
        // Always 12 characters: 8 fixed ones and 4 from the number, padded with zeros or cut.
        // Profile 7 gets 02005E100007; profile 10000 is cut to 1000 and so shares 02005E101000
        // with profile 1000. Names and SSIDs stay unique.
        r.set(k::Bssid, prefs::Value(std::string("02005E10")+ (n.size() < 4 ? std::string(4 - n.size(), '0') + n : n.substr(0, 4))));
        for (std::size_t key = 0; key < 4; ++key) {
            r.set(k::WepKey[key], prefs::Value(std::string()));
            r.set(k::WepKeyType[key], prefs::Value(std::string("0")));
        }
        r.set(k::WepKeyUse, prefs::Value(std::string("1")));
        r.set(k::WpaPsk, prefs::Value("passphrase number " + n));
        list.push_back(std::move(r));
    }
    return list;
}

// The file that SaveProfileList leaves for plistlib to read and whose size is reported. Call it
// only after main has set HOME.
std::string defaultsFile() {
    return prefs::PreferencesFolder() + "/" + std::string(prefs::UserDefaults::kDomain) + ".plist";
}

void BM_Save(benchmark::State& state) {
    prefs::UserDefaults::resetStandardUserDefaults();
    // Built before the loop, so making the list is not part of the time.
    const ProfileList list = profiles(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(profilestore::SaveProfileList(list));
    }
    // Counts the user-defaults file alone, not the profile file that a save writes as well.
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(defaultsFile())) / 1024.0;
}

// CPU seconds of one load, keyed by the number of profiles. LoadTimes fills it while the
// benchmarks run and main reads it afterwards; a count whose run was filtered out or failed has no
// entry.
std::map<std::int64_t, double> loadCpuSeconds;

void BM_Load(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    prefs::UserDefaults::resetStandardUserDefaults();
    profilestore::SaveProfileList(profiles(count));
    // Drops the defaults held since the save, so the check below reads what reached the file and
    // not what is still in memory.
    prefs::UserDefaults::resetStandardUserDefaults();
    // A load that gives back fewer profiles would look fast for the wrong reason, so the run is
    // marked as failed and main finds no time for this count.
    if (profilestore::LoadProfileList().size() != count) {
        state.SkipWithError("the store did not give back every profile (file over the reader's limit?)");
        return;
    }
    for (auto _ : state) {
        // Inside the timed loop on purpose: without it, later rounds could be served from memory
        // and would not measure reading the file.
        prefs::UserDefaults::resetStandardUserDefaults();
        benchmark::DoNotOptimize(profilestore::LoadProfileList());
    }
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(defaultsFile())) / 1024.0;
}

// Seconds of CPU one plistlib.load of `file` takes; 0 when Python is not there.
double plistlibSeconds(const std::string& file, int repeats) {
#ifdef QW_PYTHON
    // After -c, Python's sys.argv[1] is the file and sys.argv[2] the number of repeats. The script
    // stands in single quotes for the shell, so it uses double quotes itself, and the path must
    // not contain a single quote. The clock starts after the imports, and the total is divided by
    // the repeats.
    const std::string command = std::string(QW_PYTHON) +
                                " -c 'import plistlib,sys,time\n"
                                "n=int(sys.argv[2]); t=time.process_time()\n"
                                "for _ in range(n):\n"
                                "    with open(sys.argv[1],\"rb\") as f: plistlib.load(f)\n"
                                "print((time.process_time()-t)/n)' '" +
                                file + "' " + std::to_string(repeats);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0;
    }
    double seconds = 0;
    // Without a number in the output, as when Python fails to start or the load raises an error,
    // the result is 0, which main takes as not measured.
    if (std::fscanf(pipe, "%lf", &seconds) != 1) {
        seconds = 0;
    }
    ::pclose(pipe);
    return seconds;
#else
    (void)file;
    (void)repeats;
    return 0;
#endif
}

// Prints the usual console table and, on the way, picks out the times that main compares with
// plistlib.
class LoadTimes final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Takes plain runs only, not the mean or median rows that repetitions add. With
            // repetitions, the last one reported stays in the map.
            if (!run.error_occurred && run.run_name.function_name == "Load" && run.run_type == Run::RT_Iteration) {
                const auto count = std::stoll(run.run_name.args);
                // The adjusted time comes in the unit the benchmark was registered with, so the
                // divisor has to change together with the Unit of "Load" in main: 2500 us becomes
                // 0.0025 s.
                loadCpuSeconds[count] = run.GetAdjustedCPUTime() / 1e6;  // reported in microseconds
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char folder[] = "/tmp/qw-profiles-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ::setenv("HOME", folder, 1);
    // Has to follow the change of HOME, so that the folder is made in the temporary HOME and not
    // in the user's own.
    prefs::EnsurePreferencesFolder();

    benchmark::RegisterBenchmark("Save", BM_Save)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Load", BM_Load)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    LoadTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nLoad by CPU time, ours against plistlib on the same file:\n");
    // The same counts as registered for "Load"; one that is missing there would have no time to
    // compare.
    for (const std::int64_t count : {10, 1000, 10000}) {
        prefs::UserDefaults::resetStandardUserDefaults();
        // Written again for each count, since the file still holds the list of whichever save came
        // last.
        profilestore::SaveProfileList(profiles(static_cast<std::size_t>(count)));
        // Fewer repeats for longer lists keep the wait short: 200 for 10 profiles, 20 for 1000 and
        // 3 for 10000.
        const double python = plistlibSeconds(defaultsFile(), count >= 10000 ? 3 : count >= 1000 ? 20 : 200);
        const auto ours = loadCpuSeconds.find(count);
        if (python <= 0 || ours == loadCpuSeconds.end()) {
            std::printf("%6lld profiles: not measured (our load refused the file, or no python3)\n",
                        static_cast<long long>(count));
            continue;
        }
        // Both times are in seconds and printed in microseconds. Ours at 0.002 and plistlib at
        // 0.004 print as 2000.0 us, 4000.0 us and 0.50, "faster"; equal times count as "NOT
        // faster".
        std::printf("%6lld profiles: ours %10.1f us, plistlib %10.1f us, ours/plistlib %.2f (%s)\n",
                    static_cast<long long>(count), ours->second * 1e6, python * 1e6, ours->second / python,
                    ours->second < python ? "faster" : "NOT faster");
    }
    // Removes the whole temporary HOME, so nothing may load or save profiles after this.
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
