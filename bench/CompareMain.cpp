// CompareMain.cpp - orlith-bench-compare: the side-by-side table. Runs
// orlith-frame-bench for every renderer and scene in interleaved rounds (the
// order of the renderers turns each round), under llvmpipe's default threads
// and single-threaded (LP_NUM_THREADS=0), and prints, as Markdown:
//   - frame time per scene and workload: the median of the rounds' medians,
//     the range of the round medians, and the ratio to CEGUI OpenGL3's time
//     in the same round (median and range);
//   - per frame: draw calls, bytes of vertex data sent to GL, heap
//     allocations (all, and the renderer's own);
//   - per frame: pixels draw calls wrote, those blended, and those written
//     again over a pixel of the same frame (at least), as GL counts them;
//   - how many pixels of this system's last frame differ from CEGUI
//     OpenGL3's, per scene and workload.
// Needs an X display for the GL renderers (scripts/bench.sh starts Xvfb).
//
// usage: orlith-bench-compare [--rounds N] [--frames N] [--warmup N]
//            [--scenes a,b] [--renderers a,b] [--threads default,0]
//            [--work DIR] [--baseline PROGRAM] [--no-check]
// Renderers: orlith, gl3, gl, null, floor, and two variants of this system:
// orlith-no-copies (ORLITH_TARGET_COPIES=off) and baseline (the orlith
// renderer of the --baseline program, another build's orlith-frame-bench).
// The scenes are the demo's and CEGUI's sample layouts (SampleLayouts.h);
// "samples" in --scenes stands for all of the latter.
#include "BenchScenes.h"
#include "RgbaImage.h"
#include "SampleLayouts.h"
#include "Workload.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. runFrameBench copies the list to make each child's
// environment.
extern char** environ;

namespace {

// The defaults for a plain run. scenes starts empty because parseOptions fills it from
// benchSceneNames before it reads the arguments.
struct Options {
    int rounds = 3;
    int frames = 60;
    int warmup = 15;
    std::vector<std::string> scenes;
    std::vector<std::string> renderers{"orlith", "gl3", "gl", "null", "floor"};
    // Order matters: the last entry supplies the tables of counts and pixels, so the
    // single-threaded runs come last.
    std::vector<std::string> threads{"default", "0"};
    std::string work = "bench-work";
    std::string baseline;  // another build's orlith-frame-bench, for the "baseline" renderer
    bool check = true;
};

// A name without a case here is shown as it is. The pointer then points into the argument, so the
// caller's string must outlive its use; printRendererTable passes elements of Options.
const char* displayName(const std::string& renderer) {
    if (renderer == "orlith") return "Orlith";
    if (renderer == "orlith-no-copies") return "Orlith, ORLITH_TARGET_COPIES=off";
    if (renderer == "baseline") return "Orlith, baseline build";
    if (renderer == "gl3") return "CEGUI OpenGL3";
    if (renderer == "gl") return "CEGUI OpenGL";
    if (renderer == "null") return "CEGUI Null";
    if (renderer == "floor") return "floor";
    return renderer.c_str();
}

// Empty parts are dropped: "a,,b" gives a and b, and an empty string gives an empty list.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Every option that is understood ends in continue, so whatever reaches the bottom of the loop
// body is an error, prints the usage and makes main return 2.
bool parseOptions(int argc, char** argv, Options& o) {
    o.scenes = bench::benchSceneNames();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-check") {
            o.check = false;
            continue;
        }
        // Whatever is not --no-check takes the next argument as its value. At the end of the line
        // value is null, every branch below refuses it, and the usage is printed.
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        int* number = arg == "--rounds" ? &o.rounds
                      : arg == "--frames" ? &o.frames
                      : arg == "--warmup" ? &o.warmup
                                          : nullptr;
        if (value && number) {
            *number = std::atoi(value);
            // Only the warm-up may be 0. atoi gives 0 for text that is no number, so "--rounds x"
            // falls through to the usage.
            if (*number >= (arg == "--warmup" ? 0 : 1)) continue;
        } else if (value && arg == "--scenes") {
            // "samples" stands for every sample layout.
            o.scenes.clear();
            // "samples" is expanded where it stands, so "text,samples" keeps text first, in the
            // runs and in the tables.
            for (const std::string& scene : split(value)) {
                if (scene == "samples")
                    o.scenes.insert(o.scenes.end(), bench::sampleLayoutNames().begin(),
                                    bench::sampleLayoutNames().end());
                else
                    o.scenes.push_back(scene);
            }
            continue;
        } else if (value && arg == "--renderers") {
            o.renderers = split(value);
            continue;
        } else if (value && arg == "--threads") {
            o.threads = split(value);
            continue;
        } else if (value && arg == "--work") {
            o.work = value;
            continue;
        } else if (value && arg == "--baseline") {
            o.baseline = value;
            continue;
        }
        std::fprintf(stderr,
                     "usage: orlith-bench-compare [--rounds N] [--frames N] [--warmup N] "
                     "[--scenes a,b] [--renderers a,b] [--threads default,0] [--work DIR] "
                     "[--baseline OTHER_BUILD/bench/orlith-frame-bench] [--no-check]\n");
        return false;
    }
    const bool wantsBaseline =
        std::find(o.renderers.begin(), o.renderers.end(), "baseline") != o.renderers.end();
    // The two sides are equal in just the wrong cases: the renderer was asked for without a
    // program (both true), or a program was given without the renderer (both false).
    if (wantsBaseline == o.baseline.empty()) {
        std::fprintf(stderr, "orlith-bench-compare: the renderer 'baseline' and --baseline "
                             "go together\n");
        return false;
    }
    return true;
}

// The variants of this system are its own renderer in the frame benchmark:
// "orlith-no-copies" with ORLITH_TARGET_COPIES=off, "baseline" drawn by
// another build's program (before and after a change, in one run).
struct Variant {
    // The name passed as --renderer, which may differ from the one the results are filed under.
    std::string renderer;
    // NAME=value entries added to the child's environment.
    std::vector<std::string> env;
};

// Only the child sees the mapped name; main files results under the original one, so the variants
// keep columns of their own. Which program draws the baseline is decided in main, not here.
Variant variantOf(const std::string& renderer) {
    if (renderer == "orlith-no-copies") return {"orlith", {"ORLITH_TARGET_COPIES=off"}};
    if (renderer == "baseline") return {"orlith", {}};
    return {renderer, {}};
}

std::string programDirectory() {
    char path[4096];
    // readlink does not terminate the string, so one byte is kept back for the terminator set
    // below. For /b/bench/orlith-bench-compare the result is /b/bench.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string p(path);
    return p.substr(0, p.rfind('/'));
}

using Result = std::map<std::string, std::string>;

// Runs the frame benchmark and returns its "result" lines; its stderr goes
// to the work directory's log. Empty on a failure, which is reported.
std::vector<Result> runFrameBench(const std::string& program, const std::string& threads,
                                  const std::vector<std::string>& args, const std::string& log,
                                  const std::vector<std::string>& extraEnv = {}) {
    // An inherited LP_NUM_THREADS is left out, so that "default" really leaves the choice to
    // llvmpipe and a chosen value does not appear twice.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) env.emplace_back(*e);
    if (threads != "default") env.push_back("LP_NUM_THREADS=" + threads);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These arrays point into the strings of env and argv, so each of those vectors must be
    // complete before its pointers are taken and must not change until the spawn.
    std::vector<char*> envp, argvp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    for (std::string& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its results into the pipe, while its stderr is appended to the log, so one
    // log gathers the messages of all runs.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    // There is no search of PATH, so program must be a path. A failure comes back as the return
    // value, not through errno.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end, or the read below would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // The output is drained before waitpid, because a child that fills the pipe would block and
    // never exit. When the spawn failed the loop does not run at all.
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    // The order of the tests matters: waitpid is reached only if there is a child, and its status
    // is looked at only if the wait succeeded. Death by a signal counts as a failure too.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& a : argv) command += " " + a;
        std::fprintf(stderr, "\norlith-bench-compare: failed (see %s):%s\n", log.c_str(),
                     command.c_str());
        return {};
    }
    std::vector<Result> results;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Other output on stdout is skipped. rfind with position 0 tests only the start of the
        // line, and the 7 below is the length of "result ".
        if (line.rfind("result ", 0) != 0) continue;
        Result r;
        std::stringstream fields(line.substr(7));
        std::string field;
        while (fields >> field) {
            // Splits at the first '=': "wall_ms=1.25" is stored as wall_ms with the value 1.25. A
            // word without '=' is dropped.
            const std::size_t eq = field.find('=');
            if (eq != std::string::npos) r[field.substr(0, eq)] = field.substr(eq + 1);
        }
        results.push_back(r);
    }
    return results;
}

// A missing key and the value "na" both give -1, which the cell functions take to mean not
// measured.
double number(const Result& r, const char* key) {
    const auto it = r.find(key);
    return it == r.end() || it->second == "na" ? -1.0 : std::atof(it->second.c_str());
}

// Takes a copy, so sorting leaves the caller's round order alone. An even count averages the
// middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// samples[threads][scene][workload][renderer]: one result per round.
using Samples =
    std::map<std::string, std::map<std::string, std::map<std::string, std::map<std::string, std::vector<Result>>>>>;

// The ratio is taken round by round and only then reduced to a median, so a slow spell that hits
// both renderers in a round largely cancels out. Times of 2, 3, 10 against 1, 2, 4 give ratios 2,
// 1.5, 2.5 and print 2.00× (1.50–2.50), where the ratio of the medians would be 1.5.
std::string timeCell(const std::vector<Result>& rounds, const std::vector<Result>* reference) {
    std::vector<double> ms, ratios;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        ms.push_back(number(rounds[i], "wall_ms"));
        // Only a positive reference time is divided by, which leaves out both zero and the -1 of a
        // missing value.
        if (reference && i < reference->size() && number((*reference)[i], "wall_ms") > 0)
            ratios.push_back(ms.back() / number((*reference)[i], "wall_ms"));
    }
    if (ms.empty()) return "–";
    char cell[160];
    const auto range = std::minmax_element(ms.begin(), ms.end());
    // n is the length written so far; the ratio, if there is one, is appended from there.
    int n = std::snprintf(cell, sizeof cell, "%.2f (%.2f–%.2f)", median(ms), *range.first,
                          *range.second);
    if (!ratios.empty()) {
        const auto r = std::minmax_element(ratios.begin(), ratios.end());
        std::snprintf(cell + n, sizeof cell - static_cast<std::size_t>(n), " **%.2f×** (%.2f–%.2f)",
                      median(ratios), *r.first, *r.second);
    }
    return cell;
}

std::string countCell(const std::vector<Result>& rounds) {
    if (rounds.empty()) return "–";
    std::vector<double> draws, kib, allocs, own;
    for (const Result& r : rounds) {
        draws.push_back(number(r, "draws"));
        kib.push_back(number(r, "upload_bytes") / 1024.0);
        allocs.push_back(number(r, "allocs"));
        own.push_back(number(r, "own_allocs"));
    }
    char cell[160];
    // A negative median means the allocations were not counted, so the cell says so instead of
    // printing -1.
    if (median(allocs) < 0)
        std::snprintf(cell, sizeof cell, "%.0f / %.1f / n.a.", median(draws), median(kib));
    else
        std::snprintf(cell, sizeof cell, "%.0f / %.1f / %.0f (%.0f)", median(draws), median(kib),
                      median(allocs), median(own));
    return cell;
}

std::string pixelCell(const std::vector<Result>& rounds) {
    // The first round decides for all: if it has no count of pixels written, the cell is a dash.
    if (rounds.empty() || number(rounds.front(), "px_written") < 0) return "–";
    std::vector<double> written, blended, over;
    for (const Result& r : rounds) {
        written.push_back(number(r, "px_written") / 1000.0);
        blended.push_back(number(r, "px_blended") / 1000.0);
        over.push_back(number(r, "px_overdrawn") / 1000.0);
    }
    char cell[120];
    std::snprintf(cell, sizeof cell, "%.0f / %.0f / %.0f", median(written), median(blended),
                  median(over));
    return cell;
}

// One row per scene and workload measured, one column per renderer; `cell`
// gives a renderer's cell from its rounds and OpenGL3's (null when there is
// none, or for OpenGL3 itself).
using Cell = std::function<std::string(const std::vector<Result>& rounds,
                                       const std::vector<Result>* gl3)>;
using SceneSamples = Samples::mapped_type;

// Rows and columns follow the order in Options, not the sorted order of the maps. Scenes and
// workloads without results get no row, while a single renderer without results gets a dash.
void printRendererTable(const Options& o, const SceneSamples& scenes, const Cell& cell) {
    std::printf("| scene | workload |");
    for (const std::string& r : o.renderers) std::printf(" %s |", displayName(r));
    std::printf("\n|---|---|");
    for (std::size_t i = 0; i < o.renderers.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const std::string& scene : o.scenes) {
        const auto s = scenes.find(scene);
        if (s == scenes.end()) continue;
        for (const bench::Workload w : bench::kWorkloads) {
            // The samples are filed under the workload text each child prints, so a row is found
            // only if that text equals workloadName here.
            const auto wl = s->second.find(bench::workloadName(w));
            if (wl == s->second.end()) continue;
            const auto gl3 = wl->second.find("gl3");
            std::printf("| %s | %s |", scene.c_str(), bench::workloadName(w));
            for (const std::string& r : o.renderers) {
                const auto c = wl->second.find(r);
                // The string that cell returns is a temporary, which lives until the end of this
                // printf call, so its c_str() may be used inside it but not kept.
                std::printf(" %s |",
                            c == wl->second.end()
                                ? "–"
                                : cell(c->second, r != "gl3" && gl3 != wl->second.end()
                                                      ? &gl3->second
                                                      : nullptr)
                                      .c_str());
            }
            std::printf("\n");
        }
    }
}

// Prints the time table once per thread setting, then the counts and pixels from one setting only,
// and last the picture comparison if it was made.
void printTables(const Options& o, const Samples& samples, const std::map<std::string, std::string>& pixels) {
    for (const std::string& threads : o.threads) {
        const auto t = samples.find(threads);
        if (t == samples.end()) continue;
        std::printf("\n### Frame time, ms, LP_NUM_THREADS=%s\n\n", threads.c_str());
        std::printf("Median of %d round medians (range of the rounds), **ratio to CEGUI OpenGL3** "
                    "in the same round (range).\n\n",
                    o.rounds);
        printRendererTable(o, t->second, timeCell);
    }

    // Counts do not depend on llvmpipe's threads: the single-threaded runs.
    const auto t = samples.find(o.threads.back());
    if (t == samples.end()) return;
    std::printf("\n### Per frame: draw calls / KiB of vertex data sent to GL / heap allocations "
                "(the renderer's own)\n\n");
    printRendererTable(o, t->second,
                       [](const std::vector<Result>& rounds, const std::vector<Result>*) {
                           // Counts are shown as they are, so the OpenGL3 reference is not used.
                           return countCell(rounds);
                       });

    std::printf("\n### Per frame: thousands of pixels written / blended / overdrawn (written again "
                "in the frame, at least), by occlusion queries around each draw call; clears not "
                "counted\n\n");
    printRendererTable(o, t->second,
                       [](const std::vector<Result>& rounds, const std::vector<Result>*) {
                           return pixelCell(rounds);
                       });

    // Empty after --no-check, and then the last table is left out.
    if (pixels.empty()) return;
    std::printf("\n### Pixels of Orlith's last frame that differ from CEGUI OpenGL3's (the largest "
                "difference in a channel)\n\n"
                "| scene |");
    for (const bench::Workload w : bench::kWorkloads) std::printf(" %s |", bench::workloadName(w));
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(bench::kWorkloads); ++i) std::printf("---|");
    std::printf("\n");
    for (const std::string& scene : o.scenes) {
        std::printf("| %s |", scene.c_str());
        for (const bench::Workload w : bench::kWorkloads) {
            // The key has to be put together just as main does it, scene, slash, workload.
            const auto p = pixels.find(scene + "/" + bench::workloadName(w));
            std::printf(" %s |", p == pixels.end() ? "–" : p->second.c_str());
        }
        std::printf("\n");
    }
}

// Pixels whose colour differs at all, and the largest difference in a
// channel; "?" when a picture is missing.
std::string differingPixels(const std::string& a, const std::string& b) {
    // Pictures of different sizes cannot be compared pixel by pixel and give "?", like one that
    // fails to load.
    RgbaImage x, y;
    std::string error;
    if (!x.load(a, error) || !y.load(b, error) || x.width() != y.width() ||
        x.height() != y.height())
        return "?";
    long count = 0;
    int largest = 0;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            const unsigned char* p = x.pixel(i, j);
            const unsigned char* q = y.pixel(i, j);
            int most = 0;
            // Only the first three channels count; alpha is ignored. A pixel of 10, 20, 30 against
            // 10, 22, 25 has most = 5 and adds one to the count, whatever the number of channels
            // that differ.
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(p[c] - q[c]));
            count += most != 0;
            largest = std::max(largest, most);
        }
    }
    return count == 0 ? "0" : std::to_string(count) + " (≤ " + std::to_string(largest) + "/255)";
}

// A status line on a terminal, rewritten in place.
template <typename... Args>
void progress(const char* format, Args... args) {
    // Writes nothing when stderr is redirected, so no carriage returns end up in a file.
    if (!isatty(STDERR_FILENO)) return;
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    // Prints 70 blanks over the previous status, returns to the start of the line and writes the
    // new one without a newline.
    std::fprintf(stderr, "\r%-70s\r%s", "", line);
}

}  // namespace

// First draws the pictures, then takes the timings, then prints all tables at once. A failed run
// does not stop the rest: the tables still appear, and the exit code is 1 instead of 0, with 2 for
// a bad command line or no display.
int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "orlith-bench-compare: CEGUI's GL renderers need an X display "
                             "(scripts/bench.sh runs this under Xvfb)\n");
        return 2;
    }
    const std::string program = programDirectory() + "/orlith-frame-bench";
    // The result is not looked at, since the directory usually exists from an earlier run. Only
    // the last part of the path is created.
    mkdir(o.work.c_str(), 0755);
    const std::string log = o.work + "/frame-bench.log";
    bool failed = false;

    // The pictures: Orlith against OpenGL3 in each workload; OpenGL3's
    // picture of the scene at rest is the floor's.
    std::map<std::string, std::string> pixels;
    // Filled for each scene by the pass below and read again by the timing loop, so the pictures
    // have to come first.
    std::map<std::string, std::string> floorImage;
    for (const std::string& scene : o.scenes) {
        for (const bench::Workload w : bench::kWorkloads) {
            progress("checking pixels: %-10s %-12s", scene.c_str(), bench::workloadName(w));
            const std::string base = o.work + "/" + scene + "-" + bench::workloadName(w);
            bool ran = true;
            for (const char* renderer : {"orlith", "gl3"}) {
                // Even with --no-check, OpenGL3's picture at rest is still drawn, because the
                // floor renderer is given it as its image.
                if (!o.check && !(w == bench::Workload::Rest && std::strcmp(renderer, "gl3") == 0))
                    continue;
                // The run stands to the left of &&, so it takes place even when the renderer
                // before it failed, and one failure keeps ran false.
                ran = !runFrameBench(program, "0",
                                     {"--renderer", renderer, "--scene", scene, "--workloads",
                                      bench::workloadName(w), "--warmup", "0", "--frames", "3",
                                      "--counting", "0", "--screenshot",
                                      base + "-" + renderer + ".png"},
                                     log)
                           .empty() && ran;
            }
            failed = failed || !ran;
            if (o.check) pixels[scene + "/" + bench::workloadName(w)] =
                ran ? differingPixels(base + "-gl3.png", base + "-orlith.png") : "?";
            if (w == bench::Workload::Rest) floorImage[scene] = base + "-gl3.png";
        }
    }

    Samples samples;
    const std::string frames = std::to_string(o.frames), warmup = std::to_string(o.warmup);
    // Every renderer draws a scene before the next scene starts, and all scenes are done before
    // the next round, so a slow change in the machine's speed is spread over the renderers.
    for (const std::string& threads : o.threads) {
        for (int round = 0; round < o.rounds; ++round) {
            for (const std::string& scene : o.scenes) {
                for (std::size_t k = 0; k < o.renderers.size(); ++k) {
                    const std::string& renderer =
                        o.renderers[(k + static_cast<std::size_t>(round)) % o.renderers.size()];
                    progress("LP_NUM_THREADS=%-7s round %d/%d: %-10s %-7s", threads.c_str(),
                             round + 1, o.rounds, scene.c_str(), renderer.c_str());
                    const Variant variant = variantOf(renderer);
                    std::vector<std::string> args{"--renderer", variant.renderer, "--scene", scene,
                                                  "--frames", frames, "--warmup", warmup};
                    // The floor needs a picture to show; it gets the one saved for this scene
                    // above.
                    if (renderer == "floor") args.insert(args.end(), {"--image", floorImage[scene]});
                    const std::vector<Result> results =
                        runFrameBench(renderer == "baseline" ? o.baseline : program, threads, args,
                                      log, variant.env);
                    // An empty list stands for a failed run and for one that printed no result
                    // lines; either makes the exit code 1.
                    failed = failed || results.empty();
                    // One run can report several workloads, and each result is filed under its
                    // own. Every result line must have a workload field, as at() throws without
                    // one.
                    for (const Result& r : results)
                        samples[threads][scene][r.at("workload")][renderer].push_back(r);
                }
            }
        }
    }
    // An empty status wipes the last one before the tables are printed.
    progress("%s", "");
    std::printf("## Side by side: 800x600, llvmpipe under Xvfb, every frame finished (glFinish)\n");
    std::printf("\n%d measured frames after %d warm-up frames per workload and run; %d rounds.\n",
                o.frames, o.warmup, o.rounds);
    printTables(o, samples, pixels);
    return failed ? 1 : 0;
}
