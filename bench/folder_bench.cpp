// One Next File step in a folder of 200,000 names: files of other kinds around two FLICs, and
// files all named as FLICs (each a FLIC), created once in a scratch folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_flic.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNames = 200000;

// Removed at exit: 200,000 files are not left behind.
struct Scratch {
    std::string folders[2];
    ~Scratch() {
        for (const std::string& f : folders)
            if (!f.empty()) fs::remove_all(f);
    }
};

// A folder of kNames files: empty files of other kinds around two FLICs, or all FLICs.
const std::string& Folder(const char* kind, bool allFlics) {
    static Scratch scratch;
    std::string* folders = scratch.folders;
    std::string& folder = folders[allFlics ? 1 : 0];
    if (!folder.empty()) return folder;
    fs::path dir = fs::temp_directory_path() / ("zoetrix-bench-folder-" + std::to_string(::getpid()) + kind);
    fs::create_directories(dir);
    const bench::Animation& animation = bench::GetAnimation(bench::AnimationShape{flicgen::FlicVariant::Flc, 32, 20, 2});
    for (int i = 0; i < kNames; ++i) {
        char name[32];
        bool flic = allFlics || i == kNames / 2 || i == kNames / 2 + 2;
        std::snprintf(name, sizeof name, "take%06d.%s", i, flic ? "flc" : (i % 2 != 0 ? "txt" : "png"));
        if (flic) fs::copy_file(animation.path, dir / name, fs::copy_options::overwrite_existing);
        else std::ofstream(dir / name).put('x');
    }
    folder = dir.string() + "/";
    return folder;
}

void BM_FolderStep(benchmark::State& state, const char* kind, bool allFlics) {
    const std::string& folder = Folder(kind, allFlics);
    char current[64];
    std::snprintf(current, sizeof current, "take%06d.flc", kNames / 2);
    std::string path = folder + current;
    char found[kPathSize];
    for (auto _ : state) {
        if (!FindFolderFlic(path.c_str(), state.range(0), found)) state.SkipWithError("no FLIC found");
    }
    state.counters["names"] = kNames;
}

}  // namespace

BENCHMARK_CAPTURE(BM_FolderStep, others, "-others", false)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FolderStep, all_flics, "-flics", true)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);
