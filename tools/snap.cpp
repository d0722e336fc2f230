// dotclock-snap: runs the program's own ticks on an off-screen surface and writes
// the last frame as PNG, the scene as mesh text, and the raster, status and state.
#include <QGuiApplication>
#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
#include <array>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/frame_step.h"
#include "mesh/mesh.h"
#include "render/render.h"
#include "surface/canvas.h"
#include "tools/options.h"

namespace {

constexpr Dialog_Handle Snap_Dialog = 1;
const QSize Picture_Size(Picture_Width, Picture_Height);

// Qt's own notes (fonts, runtime dirs) are not the tool's business: stderr carries
// only the tool's one-line messages.
void Quiet_Qt_Message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::cerr << "dotclock-snap: " << message.toStdString() << "\n";
}
constexpr int32_t Snap_Control = 9999;

// Start-up and dialog initialisation as the window program does them.
void Start_Clock(const Snap_Options& options) {
    Raster_Rows = 7;
    Raster_Columns = 108;
    Build_Glyph_Table(Glyph);
    Dot_Raster.Create(Raster_Rows, Raster_Columns);
    Quick_Mode = 1;
    Calm_Motion = options.Calm ? 1 : 0;
    if (options.Time) {
        const Clock_Time time = *options.Time;
        Read_Clock = [time] { return time; };
    }
}

// Runs the ticks; returns the tick that read Escape, or 0.
long Run_Ticks(const Snap_Options& options, Surface::Canvas& canvas,
               std::vector<std::string>& mesh_text) {
    const long ticks = std::max<long>(options.Ticks, static_cast<long>(options.Keys.size()) + 1);
    for (long tick = 1; tick <= ticks; ++tick) {
        if (tick >= 2 && static_cast<size_t>(tick - 2) < options.Keys.size() &&
            !options.Keys[static_cast<size_t>(tick - 2)].empty())
            canvas.Put_Key(options.Keys[static_cast<size_t>(tick - 2)]);
        mesh_text.clear();
        if (Clock_Step(Snap_Dialog, Snap_Control) != 0) return tick;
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
    for (int row = 1; row <= Raster_Rows; ++row) {
        for (int column = 1; column <= Raster_Columns; ++column)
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
    text += "Key_Echo=\"" + Key_Echo + "\"\n";
    text += "Vertex_Count=" + std::to_string(Vertex_Count) + "\n";
    text += "Face_Count=" + std::to_string(Face_Count) + "\n";
    return text;
}

// Writes through a temporary file so a failure leaves no partial file behind.
bool Save(const std::string& file, const QByteArray& bytes, std::string& error) {
    QSaveFile out(QString::fromLocal8Bit(file.c_str()));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = "cannot write '" + file + "': " + out.errorString().toStdString();
        return false;
    }
    return true;
}

// The fitted picture between its black bars, as the window shows it.
QImage Fitted_Frame(const QImage& picture, const Surface::Fitting& fitting, QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.drawImage(QRectF(fitting.Image), picture, QRectF(picture.rect()));
    return frame;
}

QByteArray Png_Bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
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

bool Write_Outputs(const Snap_Options& options, const Surface::Canvas& canvas,
                   const std::vector<std::string>& mesh_text, std::string& error) {
    const QSize size(options.Width, options.Height);
    const QImage frame = options.Fit ? Fitted_Frame(canvas.Presented(), Surface::Fit_Into(Picture_Size, size), size)
                                     : canvas.Presented();
    if (!options.Png_File.empty() && !Save(options.Png_File, Png_Bytes(frame), error))
        return false;
    if (options.Mesh_File == "-") {
        const QByteArray bytes = Mesh_Bytes(mesh_text);
        std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout);
    } else if (!options.Mesh_File.empty() && !Save(options.Mesh_File, Mesh_Bytes(mesh_text), error)) {
        return false;
    }
    std::string printed;
    if (options.Raster) printed += Raster_Text();
    if (options.Status) printed += Last_Status_Line + "\n";
    if (options.State) printed += State_Text();
    std::fwrite(printed.data(), 1, printed.size(), stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = Parse_Snap_Options(args, error);
    if (!options) {
        std::cerr << "dotclock-snap: " << error << " (see --help)\n";
        return 2;
    }
    if (options->Help) {
        std::cout << Snap_Usage;
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet_Qt_Message);
    QGuiApplication application(argc, argv);

    Start_Clock(*options);
    const QSize size(options->Width, options->Height);
    const Surface::Fitting fitting = Surface::Fit_Into(Picture_Size, size);
    // Fitted: the picture's own size at the scale that fits it in, as the window draws it.
    Surface::Canvas canvas(options->Fit ? Picture_Width : options->Width,
                           options->Fit ? Picture_Height : options->Height, 96.0,
                           options->Fit ? fitting.Ratio : 1.0);
    Surface::Register(Snap_Dialog, Snap_Control, &canvas);
    std::vector<std::string> mesh_text;
    if (!options->Mesh_File.empty()) Mesh_Text_Log = &mesh_text;

    if (const long stopped = Run_Ticks(*options, canvas, mesh_text))
        std::cerr << "dotclock-snap: Escape read at tick " << stopped << "; stopped there\n";
    if (!Write_Outputs(*options, canvas, mesh_text, error)) {
        std::cerr << "dotclock-snap: " << error << "\n";
        return 1;
    }
    return 0;
}
