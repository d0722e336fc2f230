// The clock's tick and its stages, 1920x1080 (and the tick at 3840x2160 fitted),
// clock at 12:34:56, starting view, automatic motion on. `--summary` prints, last, the medians that matter.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/frame_step.h"
#include "frame/tick_batch.h"
#include "bench/allocations.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "render/render.h"
#include "surface/registry.h"

namespace {

constexpr Dialog_Handle Bench_Dialog = 1;

Raster::Canvas* screen = nullptr;
std::map<std::string, std::vector<double>> samples;  // milliseconds per iteration, by benchmark

// Start-up and initialisation as the program does them, from a fresh view.
void Start(bool floor) {
    Reset_Frame_Step();
    Clock_Settings settings;
    settings.Floor = floor;
    settings.Clock = [] { return Clock_Time{12, 34, 56}; };
    Set_Clock_Settings(settings);
    Start_Dot_Text();
    Start_Ticks();
    Clock_Step(Bench_Dialog, Surface_Control_Id);  // the first tick sets up and sizes every buffer
}

// Times each iteration of body and keeps the samples for the summary.
template <typename Body>
void Timed(benchmark::State& state, const char* name, Body body) {
    std::vector<double>& kept = samples[name];
    kept.clear();
    kept.reserve(1 << 21);  // no growth of the sample list inside the count
    const uint64_t allocations_before = Allocation_Count();
    const uint64_t frees_before = Free_Count();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto stop = std::chrono::steady_clock::now();
        kept.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    const uint64_t allocations = Allocation_Count() - allocations_before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Allocations still held after the loop: the steady state frees what it allocates.
    state.counters["kept_allocs"] =
        static_cast<double>(allocations) - static_cast<double>(Free_Count() - frees_before);
}

void Tick(benchmark::State& state, const char* name, bool floor) {
    Start(floor);
    Timed(state, name, [] { benchmark::DoNotOptimize(Clock_Step(Bench_Dialog, Surface_Control_Id)); });
    state.counters["faces"] = Face_Count;
}

void Tick_Floor(benchmark::State& state) { Tick(state, "tick/floor", true); }
void Tick_Quick(benchmark::State& state) { Tick(state, "tick/quick", false); }

// The floor tick on a 3840x2160 screen, the picture fitted at scale 2, as
// `dotclock --fit` draws it there: what grows with the pixels shows here.
void Tick_Floor_4K_Fit(benchmark::State& state) {
    Raster::Canvas canvas(1920, 1080, 96.0, 2.0);
    Surface::Register(Bench_Dialog, Surface_Control_Id, &canvas);
    Tick(state, "tick/floor_4k_fit", true);
    Surface::Register(Bench_Dialog, Surface_Control_Id, screen);
}

void Stage_Banner(benchmark::State& state) {
    Start(true);
    Timed(state, "stage/banner_raster", [] { Make_Dot_Raster(Glyph, Compose_Banner(), Dot_Raster); });
}

void Build_Scene() {
    Vertex_Count = 0;
    Face_Count = 0;
    Build_Floor_Grid(-2160, -140, Raster_Columns, Raster_Rows, 40, 40);
    Build_Dot_Boxes(Dot_Raster, -2150, -130, Raster_Columns, Raster_Rows, 40);
}

void Stage_Scene(benchmark::State& state) {
    Start(true);
    Timed(state, "stage/scene_build", Build_Scene);
}

void Stage_Normals(benchmark::State& state) {
    Start(true);
    Timed(state, "stage/normals", [] {
        Commit_Vertices();
        Compute_Normals();
    });
}

void Stage_Rotate(benchmark::State& state) {
    Start(true);
    Timed(state, "stage/rotate_project", [] {
        Rotate_Scene(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
        Project_Vertices();
    });
}

void Stage_Order(benchmark::State& state) {
    Start(true);
    Rotate_Scene(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
    Project_Vertices();
    Timed(state, "stage/order", [] { Order_Faces(Face_Depth, Face_Order); });
}

void Stage_Paint(benchmark::State& state) {
    Start(true);
    Rotate_Scene(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
    Project_Vertices();
    Order_Faces(Face_Depth, Face_Order);
    Surface::Attach(Bench_Dialog, Surface_Control_Id, true);
    // The clear and the faces, up to the image holding them (what waits for its
    // band is drawn when the image is looked at).
    Timed(state, "stage/face_painting", [] {
        Surface::Clear(0);
        Paint_Faces();
        screen->Image();
    });
}

void Stage_Status(benchmark::State& state) {
    Start(true);
    Surface::Attach(Bench_Dialog, Surface_Control_Id, true);
    // Presented, as every frame is: a frame's lines are known again in the next.
    Timed(state, "stage/status_text", [] {
        Surface::SetFont("courier new", 12);
        Draw_Status(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
        Surface::Redraw();
    });
}

// The same phases inside whole frames, one after the other as a tick runs them, the
// view held at the start (no motion step): here each phase finds the caches and
// branch history the others left, so they cost more than alone.
void In_Tick_Phases(benchmark::State& state) {
    Start(true);
    using Clock = std::chrono::steady_clock;
    const char* const names[] = {"in_tick/scene_build",  "in_tick/normals",       "in_tick/rotate_project",
                                 "in_tick/order",        "in_tick/face_planning", "in_tick/status_text",
                                 "in_tick/bands_present"};
    for (const char* name : names) {
        samples[name].clear();
        samples[name].reserve(1 << 16);
    }
    for (auto _ : state) {
        Clock::time_point at[8];
        at[0] = Clock::now();
        Build_Scene();
        at[1] = Clock::now();
        Commit_Vertices();
        Compute_Normals();
        at[2] = Clock::now();
        Surface::Attach(Bench_Dialog, Surface_Control_Id, true);
        Surface::Clear(0);
        Surface::SetFont("courier new", 12);
        Rotate_Scene(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
        Project_Vertices();
        at[3] = Clock::now();
        Order_Faces(Face_Depth, Face_Order);
        at[4] = Clock::now();
        Paint_Faces();
        at[5] = Clock::now();
        Draw_Status(Temp_Mouse_x, Temp_Mouse_y, Temp_Mouse_z);
        at[6] = Clock::now();
        Surface::Redraw();
        at[7] = Clock::now();
        for (int phase = 0; phase < 7; ++phase)
            samples[names[phase]].push_back(
                std::chrono::duration<double, std::milli>(at[phase + 1] - at[phase]).count());
    }
}

// About a megabyte of mesh text made of `lines` over and over.
std::vector<std::string> Megabyte_Of(const std::vector<std::string>& lines) {
    std::vector<std::string> text;
    for (size_t bytes = 0; bytes < (1 << 20);)
        for (const std::string& line : lines) {
            text.push_back(line);
            bytes += line.size() + 1;
        }
    return text;
}

// The reader over a megabyte of text into an emptied store, as the frame step
// empties it: the writers' box objects, against headers alternating between the
// largest and the smallest object (each regrowth must not zero the tables anew),
// with and without a vertex written high up between them.
void Reader(benchmark::State& state, const char* name, const std::vector<std::string>& object) {
    const std::vector<std::string> text = Megabyte_Of(object);
    int64_t bytes = 0;
    for (const std::string& line : text) bytes += static_cast<int64_t>(line.size()) + 1;
    Empty_Mesh_Store();
    Timed(state, name, [&] {
        Vertex_Count = 0;
        Face_Count = 0;
        Read_Mesh_Text(text, 0, 0, 0, 0);
    });
    state.SetBytesProcessed(state.iterations() * bytes);
}

void Reader_Boxes(benchmark::State& state) {
    const Corner_Point corners[4] = {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {32, 32, 40}};
    Write_Box(corners, 255, 0);
    const std::span<const std::string> box = Last_Written_Lines();
    Reader(state, "reader/box_objects_1MB", {box.begin(), box.end()});
}

void Reader_Alternating(benchmark::State& state) {
    Reader(state, "reader/alternating_headers_1MB",
           {"Tri-mesh, Vertices: 32767 Faces: 32767", "Tri-mesh, Vertices: 0     Faces: 0"});
}

void Reader_Alternating_Written(benchmark::State& state) {
    Reader(state, "reader/alternating_written_1MB",
           {"Tri-mesh, Vertices: 32767 Faces: 32767", "Vertex 0: X: 1 Y: 1 Z: 1",
            "Vertex 32000: X: 1 Y: 1 Z: 1", "Tri-mesh, Vertices: 0     Faces: 0"});
}

// The machine's floor: fill a whole 1920x1080 frame and copy it once, as a
// presenting surface must at least (the canvas itself touches only what changed).
void Baseline_Clear_Copy(benchmark::State& state) {
    QImage frame(1920, 1080, QImage::Format_RGB32);
    QImage shown(1920, 1080, QImage::Format_RGB32);
    Timed(state, "baseline/clear_copy", [&] {
        frame.fill(Qt::black);
        std::memcpy(shown.bits(), frame.constBits(), static_cast<size_t>(frame.sizeInBytes()));
        benchmark::ClobberMemory();
    });
}

// A clock unseen for an hour, seen again: the one wake that runs the hour's ticks
// and draws the last, moving (each step's motion feeds the next) or still (the
// motion's counters move by arithmetic).
void Catch_Up(benchmark::State& state, const char* name, bool still) {
    constexpr int64_t hour_ms = 3'600'000;
    std::vector<double>& kept = samples[name];
    kept.clear();
    for (auto _ : state) {
        state.PauseTiming();
        Reset_Frame_Step();
        Clock_Settings settings;
        settings.Floor = true;
        settings.Still = still;
        settings.Clock = [] { return Clock_Time{12, 34, 56}; };
        Set_Clock_Settings(settings);
        Start_Dot_Text();
        Start_Ticks();
        Start_Tick_Batches(0);
        Run_Due_Ticks(Bench_Dialog, Surface_Control_Id, 0);  // the first tick, drawn
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Run_Due_Ticks(Bench_Dialog, Surface_Control_Id, hour_ms));
        kept.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["ticks"] = static_cast<double>(Ticks_Run());
}

void Catch_Up_Moving(benchmark::State& state) { Catch_Up(state, "wake/hour_unseen_moving", false); }
void Catch_Up_Still(benchmark::State& state) { Catch_Up(state, "wake/hour_unseen_still", true); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

constexpr int Least_Samples = 200;

}  // namespace

BENCHMARK(Tick_Floor)->Name("tick/floor")->MinTime(1.0);
BENCHMARK(Tick_Quick)->Name("tick/quick")->MinTime(1.0);
BENCHMARK(Tick_Floor_4K_Fit)->Name("tick/floor_4k_fit")->MinTime(1.0);
BENCHMARK(Stage_Banner)->Name("stage/banner_raster");
BENCHMARK(Stage_Scene)->Name("stage/scene_build");
BENCHMARK(Stage_Normals)->Name("stage/normals");
BENCHMARK(Stage_Rotate)->Name("stage/rotate_project");
BENCHMARK(Stage_Order)->Name("stage/order");
BENCHMARK(Stage_Paint)->Name("stage/face_painting");
BENCHMARK(Stage_Status)->Name("stage/status_text");
BENCHMARK(In_Tick_Phases)->Name("in_tick/phases")->MinTime(0.5);
BENCHMARK(Reader_Boxes)->Name("reader/box_objects_1MB");
BENCHMARK(Reader_Alternating)->Name("reader/alternating_headers_1MB");
BENCHMARK(Reader_Alternating_Written)->Name("reader/alternating_written_1MB");
BENCHMARK(Catch_Up_Moving)->Name("wake/hour_unseen_moving")->Unit(benchmark::kMillisecond);
BENCHMARK(Catch_Up_Still)->Name("wake/hour_unseen_still")->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline_Clear_Copy)->Name("baseline/clear_copy")->MinTime(1.0);

int main(int argc, char** argv) {
    bool summary = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--summary") summary = true;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(count, args.data());
    Raster::Canvas canvas(1920, 1080);
    screen = &canvas;
    Surface::Register(Bench_Dialog, Surface_Control_Id, screen);

    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!summary) return 0;

    std::printf("\nstage medians, ms:\n");
    for (const auto& [name, values] : samples)
        std::printf("  %-22s %8.4f  (%zu samples)\n", name.c_str(), Median(values), values.size());
    const auto& floor = samples["tick/floor"];
    const auto& quick = samples["tick/quick"];
    const auto& baseline = samples["baseline/clear_copy"];
    const auto& fitted = samples["tick/floor_4k_fit"];
    if (floor.size() < Least_Samples || quick.size() < Least_Samples || baseline.size() < Least_Samples ||
        fitted.size() < Least_Samples) {
        std::fprintf(stderr, "dotclock-bench: fewer than %d samples; run without a filter\n", Least_Samples);
        return 1;
    }
    const double floor_ms = Median(floor), quick_ms = Median(quick), baseline_ms = Median(baseline);
    const double fitted_ms = Median(fitted);
    std::printf("tick_floor_ms=%.3f tick_quick_ms=%.3f baseline_ms=%.3f ratio_floor=%.2f tick_floor_4k_fit_ms=%.3f "
                "ratio_4k_fit=%.2f\n",
                floor_ms, quick_ms, baseline_ms, floor_ms / baseline_ms, fitted_ms, fitted_ms / floor_ms);
    if (!samples["wake/hour_unseen_moving"].empty() && !samples["wake/hour_unseen_still"].empty())
        std::printf("catch_up_hour_moving_ms=%.2f catch_up_hour_still_ms=%.2f\n",
                    Median(samples["wake/hour_unseen_moving"]), Median(samples["wake/hour_unseen_still"]));
    return 0;
}
