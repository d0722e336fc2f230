// Drawing operations on the attached canvas's off-screen image.
#include "surface/canvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "surface/clip.h"
#include "surface/text.h"
#include "surface/triangle.h"

namespace Surface {

namespace {

// Pixel coordinates rounded ties-to-even; callers pass values already limited to the clip range.
// The SSE2 conversion rounds in the default mode without nearbyint's library call.
int To_Pixel(double value) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    return static_cast<int>(std::nearbyint(value));
#endif
}

}  // namespace

Canvas::Canvas(int width, int height, double dots_per_inch_y, double device_pixel_ratio)
    : dpi_y_(dots_per_inch_y), pixel_ratio_(std::clamp(device_pixel_ratio, 1.0, 8.0)) {
    image_ = QImage(static_cast<int>(std::ceil(std::max(width, 1) * pixel_ratio_)),
                    static_cast<int>(std::ceil(std::max(height, 1) * pixel_ratio_)),
                    QImage::Format_RGB32);
    image_.setDevicePixelRatio(pixel_ratio_);  // QPainter keeps working in logical pixels
    image_.fill(Qt::black);
    presented_ = image_.copy();
    drawn_.Resize(image_.width(), image_.height());
    changed_.Resize(image_.width(), image_.height());
}

Canvas::~Canvas() {
    End_Painting();
    Unregister(this);
}

std::string Canvas::Take_Key() {
    std::string key;
    key.swap(pending_key_);
    return key;
}

QPainter& Canvas::Painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        if (line_height_ > 0) painter_.setFont(font_);
    }
    return painter_;
}

void Canvas::End_Painting() {
    if (painter_.isActive()) painter_.end();
}

QRgb To_Rgb(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor To_QColor(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void Canvas::Touch(const QRect& rect) { drawn_.Add(rect); }

const QStaticText* Canvas::Repeated_Layout(std::string_view text) {
    constexpr size_t kept_turns = 64;  // a frame's lines; more are drawn without a layout
    if (background_ != Transparent || print_turn_ >= kept_turns) return nullptr;
    if (print_turn_ >= printed_.size()) printed_.resize(print_turn_ + 1);
    Printed& turn = printed_[print_turn_++];
    if (turn.text != text) {
        turn.text.assign(text);
        turn.laid_out = false;
        return nullptr;
    }
    if (!turn.laid_out) {
        turn.layout = QStaticText(From_Windows_1252(text));
        turn.layout.setTextFormat(Qt::PlainText);
        turn.laid_out = true;
    }
    return &turn.layout;
}

void Clear(int32_t colour) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->End_Painting();
    const QRgb rgb = To_Rgb(colour);
    QImage& image = canvas->image_;
    if (rgb == canvas->clear_rgb_) {
        // Only what was drawn since the last clear differs from the colour: refill that.
        canvas->drawn_.For_Each([&](const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + band.left(), band.width(), rgb);
        });
        canvas->changed_.Add(canvas->drawn_);
    } else {
        image.fill(rgb);
        canvas->changed_.Add_All();
    }
    canvas->clear_rgb_ = rgb;
    canvas->drawn_.Clear();
}

void SetFont(std::string_view face, int32_t points) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    const long double pixels = static_cast<long double>(points) * canvas->dpi_y_ / 72.0L;
    const int pixel_size = std::clamp(static_cast<int>(std::nearbyint(pixels)), 1, 4096);
    if (canvas->line_height_ > 0 && canvas->font_face_ == face && canvas->font_.pixelSize() == pixel_size) {
        canvas->Painter().setFont(canvas->font_);  // the same font as before: no new lookup
        return;
    }
    QFont font(QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixel_size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    canvas->font_ = font;
    canvas->font_face_ = face;
    canvas->printed_.clear();  // layouts belong to the font they were made with
    canvas->print_turn_ = 0;
    const QFontMetrics metrics(font);
    canvas->ascent_ = metrics.ascent();
    canvas->widest_ = std::max(metrics.maxWidth(), metrics.averageCharWidth());
    canvas->line_height_ = metrics.height() + std::max(0, metrics.leading());
    canvas->Painter().setFont(font);
}

void SetColor(int32_t foreground, int32_t background) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->foreground_ = To_QColor(foreground);
    canvas->background_ = background;
}

void SetPos(float x, float y) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->x_ = To_Pixel(std::clamp<double>(x, -1e6, 1e6));
    canvas->y_ = To_Pixel(std::clamp<double>(y, -1e6, 1e6));
}

void Print(std::string_view text) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    QPainter& painter = canvas->Painter();
    if (!text.empty()) {
        painter.setPen(canvas->foreground_);
        if (canvas->background_ == Transparent) {
            painter.setBackgroundMode(Qt::TransparentMode);
        } else {
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(To_QColor(canvas->background_));
        }
        if (const QStaticText* layout = canvas->Repeated_Layout(text))
            painter.drawStaticText(QPoint(canvas->x_, canvas->y_), *layout);  // by its top-left
        else
            painter.drawText(QPoint(canvas->x_, canvas->y_ + canvas->ascent_), From_Windows_1252(text));
        // Every glyph fits in the font's widest advance and the line's height; a
        // byte is one character.
        const QRect logical(canvas->x_ - canvas->widest_, canvas->y_,
                            (static_cast<int>(text.size()) + 2) * canvas->widest_,
                            canvas->line_height_ + canvas->line_height_ / 2);
        const double ratio = canvas->pixel_ratio_;
        const int margin = 2;  // antialiased edges may reach a pixel past the glyph box
        canvas->Touch(QRect(QPoint(static_cast<int>(std::floor(logical.left() * ratio)) - margin,
                                   static_cast<int>(std::floor(logical.top() * ratio)) - margin),
                            QPoint(static_cast<int>(std::ceil((logical.right() + 1) * ratio)) + margin,
                                   static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)) + margin)));
    }
    canvas->x_ = 0;
    canvas->y_ += canvas->line_height_;
}

void Polygon(std::span<const Point> points, int32_t outline, int32_t fill) {
    Canvas* canvas = Attached();
    if (!canvas || points.size() < 2 || points.size() > 1024) return;
    for (const Point& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;  // no defined shape to draw

    // Logical pixels to the image's own, where the polygon is rasterised.
    thread_local std::vector<Point> device;
    const double ratio = canvas->pixel_ratio_;
    if (ratio != 1.0) {
        device.assign(points.begin(), points.end());
        for (Point& p : device) p = {static_cast<float>(p.X * ratio), static_cast<float>(p.Y * ratio)};
        points = device;
    }

    const int width = canvas->image_.width(), height = canvas->image_.height();
    // Nothing of a polygon wholly beyond one edge shows: every pixel of its fill
    // and outline lies within a pixel of its rounded corners.
    const auto [left_most, right_most] = std::minmax_element(
        points.begin(), points.end(), [](const Point& a, const Point& b) { return a.X < b.X; });
    const auto [top_most, bottom_most] = std::minmax_element(
        points.begin(), points.end(), [](const Point& a, const Point& b) { return a.Y < b.Y; });
    if (right_most->X < -2 || bottom_most->Y < -2 || left_most->X > width + 2 || top_most->Y > height + 2)
        return;

    thread_local std::vector<Clip_Point> clipped;
    const Clip_Rect guard = Guard_Rect(width, height);
    Clip_Polygon(points, guard, clipped);
    if (clipped.size() < 2) return;

    // The polygon's pixels, with room to spare for the outline.
    double left = clipped[0].X, right = left, top = clipped[0].Y, bottom = top;
    for (const Clip_Point& p : clipped) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    canvas->Touch(QRect(QPoint(To_Pixel(left) - 2, To_Pixel(top) - 2),
                        QPoint(To_Pixel(right) + 2, To_Pixel(bottom) + 2)));

    // Triangles, nearly every polygon of a frame, take the dedicated path with
    // QPainter's own pixels; the general path costs microseconds a call.
    if (clipped.size() == 3 && canvas->image_.format() == QImage::Format_RGB32) {
        const QPoint corners[3] = {QPoint(To_Pixel(clipped[0].X), To_Pixel(clipped[0].Y)),
                                   QPoint(To_Pixel(clipped[1].X), To_Pixel(clipped[1].Y)),
                                   QPoint(To_Pixel(clipped[2].X), To_Pixel(clipped[2].Y))};
        Draw_Triangle(canvas->image_, corners, To_Rgb(outline), To_Rgb(fill));
        return;
    }

    thread_local QPolygon polygon;
    polygon.resize(static_cast<qsizetype>(clipped.size()));
    for (size_t i = 0; i < clipped.size(); ++i)
        polygon[static_cast<qsizetype>(i)] = QPoint(To_Pixel(clipped[i].X), To_Pixel(clipped[i].Y));

    QPainter& painter = canvas->Painter();
    painter.save();
    painter.resetTransform();  // the points are in device pixels already
    painter.scale(1 / ratio, 1 / ratio);
    painter.setPen(QPen(To_QColor(outline), 0));
    painter.setBrush(To_QColor(fill));
    painter.drawPolygon(polygon, Qt::WindingFill);
    painter.restore();
}

void Canvas::Present(const Dirty_Bands& changed) {
    // A buffer of its own, so the next frame never waits on a detach; only the
    // changed parts need copying, the rest already matches.
    changed.For_Each([&](const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(presented_.scanLine(y)) + band.left(),
                        reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + band.left(),
                        static_cast<size_t>(band.width()) * sizeof(QRgb));
    });
}

void Redraw() {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->End_Painting();
    canvas->changed_.Add(canvas->drawn_);  // what was drawn since the clear differs too
    canvas->Present(canvas->changed_);
    canvas->changed_.Clear();
    canvas->print_turn_ = 0;
    ++canvas->redraws_;
}

void Focus() {
    if (Canvas* canvas = Attached()) canvas->Take_Focus();
}

std::string ReadKey() {
    Canvas* canvas = Attached();
    return canvas ? canvas->Take_Key() : std::string();
}

}  // namespace Surface
