// dotclock-snap: runs the program's own ticks on an off-screen surface and writes
// the last frame as PNG, the scene as mesh text, and the raster, status and state.
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "frame/count_step.h"
#include "frame/frame_step.h"
#include "mesh/mesh.h"
#include "raster/canvas.h"
#include "raster/fit.h"
#include "render/render.h"
#include "text/printable.h"
#include "text/code_page.h"
#include "surface/surface.h"
#include "surface/registry.h"
#include "settings/options.h"
#include "start/limits.h"
#include "start/standard_output.h"
#include "tools/options.h"
#include "tools/output.h"

namespace {

constexpr Dialog_Handle Snap_Dialog = 1;
const QSize Picture_Size(Picture_Width, Picture_Height);

// Qt's own notes (fonts, runtime dirs) are not the tool's business: stderr carries
// only the tool's one-line messages.
void Quiet_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    std::cerr << "dotclock-snap: " << Printable(message.simplified().toStdString()) << "\n";
    std::_Exit(1);  // one line and an exit code, not Qt's abort
}

// The moment a clock reading names, as both clocks a count reads: the real clock's
// milliseconds (the boot clock goes as the real one here). A day back: the reading's day before.
Count_Clocks Clocks_At(const Clock_Time& reading, int days_back = 0) {
    std::tm calendar = Calendar_Time(reading);
    calendar.tm_mday -= days_back;
    calendar.tm_isdst = -1;
    const int64_t ms = static_cast<int64_t>(std::mktime(&calendar)) * 1000;
    return {ms, ms};
}

// A count read at each tick's clock reading, started at --started (the latest such
// moment at or before the first reading), a deadline read against that start.
bool Set_Up_Count(const Snap_Request& options, Clock_Settings& settings, std::string& error) {
    Count_Setting& count = settings.Count;
    if (count.Kind == Count_Kind::None) return true;
    const Clock_Time now = settings.Clock();
    Clock_Time start = now;
    if (options.Started) std::tie(start.Hour, start.Minute, start.Second) = std::tie(options.Started->Hour, options.Started->Minute, options.Started->Second);
    count.Started = Clocks_At(start);
    if (count.Started->Real_Ms > Clocks_At(now).Real_Ms) count.Started = Clocks_At(start, 1);
    if (count.Kind == Count_Kind::Until) {
        std::string why;
        const std::optional<int64_t> deadline = Read_Deadline(options.Until, count.Started->Real_Ms, why);
        if (!deadline) {
            error = "--until " + why + ", not '" + Printable(options.Until) + "'";
            return false;
        }
        count.Deadline_Ms = *deadline;
    }
    settings.Count_Clock = [clock = settings.Clock] { return Clocks_At(clock()); };
    return true;
}

// Start-up and dialog initialisation as the window program does them.
bool Start_Clock(const Snap_Request& options, std::string& error) {
    Clock_Settings settings = options.Settings;
    if (options.Time || options.Date) {
        settings.Clock = [time = options.Time, date = options.Date] {
            Clock_Time reading = Real_Local_Time();
            if (time) std::tie(reading.Hour, reading.Minute, reading.Second) = std::tie(time->Hour, time->Minute, time->Second);
            if (date) std::tie(reading.Year, reading.Month, reading.Day) = std::tie(date->Year, date->Month, date->Day);
            reading.Dst = -1;  // summer time or not as the zone has it on that day and hour
            return reading;
        };
    }
    if (!Set_Up_Count(options, settings, error)) return false;
    Set_Clock_Settings(settings);
    Start_Dot_Text();
    Start_Ticks();
    for (const std::string& note : Clock_Text_Notes(Spelled(*Find_Option(Program::Snap, "format"))))
        std::cerr << "dotclock-snap: " << Printable(note) << "\n";
    return true;
}

// The canvas of a run: ticks whose frame nobody sees are run as for a hidden
// window, which moves the state on just the same without drawing.
class Snap_Canvas : public Raster::Canvas {
public:
    using Canvas::Canvas;
    bool Seen() const override { return seen; }
    Surface::Picture_Size Shaped_Picture() const override { return shaped; }
    bool seen = true;
    Surface::Picture_Size shaped;  // fitted and readable: the picture grown to --size's shape
};

// The picture's logical size: the readable one fitted takes --size's shape, as
// the window's does.
QSize Scene_Size(const Snap_Request& options) {
    if (!options.Fit || !options.Settings.Readable) return Picture_Size;
    return Raster::Shaped_Scene(Picture_Size, QSize(options.Width, options.Height));
}

// How far a long run has come, as one line kept up to date on a terminal's stderr;
// nothing where stderr is not a terminal, nor in a run shorter than Quiet_Start.
class Progress {
public:
    explicit Progress(long total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() {
        if (written_) std::cerr << "\r\033[K" << std::flush;  // the line goes; what follows starts clean
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Done(long ticks) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - start_ < Quiet_Start || (written_ && now - last_ < Every)) return;
        last_ = now;
        written_ = true;
        const double spent = std::chrono::duration<double>(now - start_).count();
        const auto left = static_cast<long>(spent * static_cast<double>(total_ - ticks) / static_cast<double>(ticks));
        char line[160];
        std::snprintf(line, sizeof line, "\rdotclock-snap: tick %ld of %ld, %ld:%02ld:%02ld left\033[K", ticks,
                      total_, left / 3600, left / 60 % 60, left % 60);
        std::cerr << line << std::flush;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto Quiet_Start = std::chrono::seconds(2);
    static constexpr auto Every = std::chrono::milliseconds(250);
    long total_;
    bool shown_;
    bool written_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_;
};

// The key put before tick (from the second on), "" for none.
std::string Key_Before(const Snap_Request& options, long tick) {
    const auto at = static_cast<size_t>(tick - 2);
    return tick >= 2 && at < options.Keys.size() ? options.Keys[at] : std::string();
}

// Runs the ticks; returns the tick that read Escape, or 0. Only the frames that
// can be the last one drawn are drawn: the last tick's, and those around an Escape.
long Run_Ticks(const Snap_Request& options, Snap_Canvas& canvas, std::vector<std::string>& mesh_text) {
    const long ticks = std::max<long>(options.Ticks, static_cast<long>(options.Keys.size()) + 1);
    Progress progress(ticks);
    for (long tick = 1; tick <= ticks; ++tick) {
        const std::string key = Key_Before(options, tick);
        if (!key.empty()) canvas.Put_Key(key);
        canvas.seen = tick == ticks || key == Surface::Key::Escape || Key_Before(options, tick + 1) == Surface::Key::Escape;
        mesh_text.clear();
        if (Clock_Step(Snap_Dialog, Surface_Control_Id) != 0) return tick;
        progress.Done(tick);
    }
    return 0;
}

std::string Float_Text(float value) {
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                   static_cast<double>(value), std::chars_format::general, 9).ptr;
    return std::string(buffer.data(), end);
}

std::string Raster_Text() {
    std::string text;
    for (int row = 1; row <= Dot_Raster.Last_Row; ++row) {
        for (int column = 1; column <= Dot_Raster.Last_Column; ++column)
            text += Dot_Raster(row, column) == 1 ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::string State_Text() {
    const std::pair<const char*, float> reals[] = {
        {"Spin_Time", Spin_Time},       {"Camera.X", Camera.X},
        {"Camera.Y", Camera.Y},         {"Camera.Z", Camera.Z},
        {"Camera.Zoom", Camera.Zoom},   {"Temp_Mouse_x", Temp_Mouse_x},
        {"Temp_Mouse_y", Temp_Mouse_y}, {"Temp_Mouse_z", Temp_Mouse_z},
    };
    std::string text;
    for (const auto& [name, value] : reals) text += std::string(name) + "=" + Float_Text(value) + "\n";
    text += "Paused=" + std::to_string(Paused) + "\n";
    text += "Quick_Mode=" + std::to_string(Quick_Mode) + "\n";
    text += "Key_Echo=" + Quoted(Windows_1252_Utf8(Key_Echo)) + "\n";
    text += "Vertex_Count=" + std::to_string(Vertex_Count) + "\n";
    text += "Face_Count=" + std::to_string(Face_Count) + "\n";
    if (Shown_Count.Kind != Count_Kind::None) {
        text += "count=" + Quoted(Shown_Count_Text()) + "\n";
        text += "count_state=" + std::string(Shown_Count_State()) + "\n";
    }
    return text;
}

// The fitted picture between its bars in the background's colour, as the window shows it.
QImage Fitted_Frame(const QImage& picture, const Raster::Fitting& fitting, QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Raster::To_Rgb(Background_Colour));
    QPainter painter(&frame);
    painter.drawImage(QRectF(fitting.Image), picture, QRectF(picture.rect()));
    return frame;
}

// An empty result: the image could not be encoded (no memory for it).
QByteArray Png_Bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

QByteArray Mesh_Bytes(const std::vector<std::string>& lines) {
    QByteArray bytes;
    for (const std::string& line : lines) {
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append('\n');
    }
    return bytes;
}

bool Write_Outputs(const Snap_Request& options, const Raster::Canvas& canvas,
                   const std::vector<std::string>& mesh_text, std::string& error) {
    if (!options.Png_File.empty()) {
        const QSize size(options.Width, options.Height);
        const QImage frame = options.Fit
                                 ? Fitted_Frame(canvas.Last_Frame(), Raster::Fit_Into(Scene_Size(options), size), size)
                                 : canvas.Last_Frame();
        const QByteArray png = Png_Bytes(frame);
        if (png.isEmpty()) {
            error = "cannot encode the frame as PNG";
            return false;
        }
        if (!Write_Output(options.Png_File, png, error)) return false;
    }
    if (!options.Mesh_File.empty() && !Write_Output(options.Mesh_File, Mesh_Bytes(mesh_text), error))
        return false;
    std::string printed;
    if (options.Raster) printed += Raster_Text();
    if (options.Status) printed += Printable(Windows_1252_Utf8(Last_Status_Line)) + "\n";
    if (options.State) printed += State_Text();
    return Write_Standard_Output(printed, error);
}

int Fail(const std::string& error) {
    std::cerr << "dotclock-snap: " << Printable(error) << "\n";
    return 1;
}

int Snap(const Snap_Request& options) {
    // The tool draws off-screen whatever the session offers, and its arguments are
    // its own: Qt sees only the program name.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet_Qt_Message);
    static int qt_argc = 1;
    static char program[] = "dotclock-snap";
    static char* qt_argv[] = {program, nullptr};
    QGuiApplication application(qt_argc, qt_argv);

    std::string error;
    if (!Start_Clock(options, error)) {
        std::cerr << "dotclock-snap: " << Printable(error) << " (see --help)\n";
        return 2;
    }
    const QSize size(options.Width, options.Height);
    const QSize scene = Scene_Size(options);
    const Raster::Fitting fitting = Raster::Fit_Into(scene, size);
    // Fitted: the picture's own size at the scale that fits it in, as the window draws it.
    Snap_Canvas canvas(options.Fit ? scene.width() : options.Width,
                           options.Fit ? scene.height() : options.Height, 96.0,
                           options.Fit ? fitting.Ratio : 1.0);
    if (scene != Picture_Size) canvas.shaped = {scene.width(), scene.height()};
    if (!canvas.Allocated())
        return Fail("cannot allocate a " + std::to_string(options.Width) + "x" +
                    std::to_string(options.Height) + " surface (out of memory)");
    Surface::Register(Snap_Dialog, Surface_Control_Id, &canvas);
    std::vector<std::string> mesh_text;
    if (!options.Mesh_File.empty()) Mesh_Text_Log = &mesh_text;

    if (const long stopped = Run_Ticks(options, canvas, mesh_text))
        std::cerr << "dotclock-snap: Escape read at tick " << stopped << "; stopped there\n";
    if (!Write_Outputs(options, canvas, mesh_text, error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Fit_Limits("dotclock-snap", argv);
    Hold_Standard_Descriptors();
    // A reader that went away, or a file grown past the size limit, is a failed
    // write, said in one line, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = Parse_Snap_Options(args, error);
    if (!options) {
        std::cerr << "dotclock-snap: " << Printable(error) << " (see --help)\n";
        return 2;
    }
    if (options->Help)
        return Write_Standard_Output(Usage(Program::Snap) + Keys_In_Words, error) ? 0 : Fail(error);
    if (options->Version) return Write_Standard_Output("dotclock-snap " DOTCLOCK_VERSION "\n", error) ? 0 : Fail(error);
    try {
        return Snap(*options);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }
}
