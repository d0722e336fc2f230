// A canvas: drawing on its off-screen image, a band at a time, and presenting each finished frame or keeping it.
#include "raster/canvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/clip.h"
#include "raster/fit.h"
#include "raster/windows_1252.h"
#include "surface/registry.h"

namespace Raster {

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

Canvas::Canvas(int width, int height, double dots_per_inch_y, double device_pixel_ratio, Presenter* presenter)
    : presenter_(presenter), dpi_y_(dots_per_inch_y) {
    Make_Images(width, height, device_pixel_ratio);  // the presenter may not be made yet: nothing to wait for
}

void Canvas::Reshape(int width, int height, double device_pixel_ratio) {
    Before_Writing();
    Make_Images(width, height, device_pixel_ratio);
}

void Canvas::Make_Images(int width, int height, double device_pixel_ratio) {
    End_Painting();
    pixel_ratio_ = std::clamp(device_pixel_ratio, 1.0 / 64, 8.0);
    logical_size_ = QSize(width, height);
    last_frame_ = QImage();  // first, so a failed allocation keeps nothing of the old shape
    image_ = QImage(Image_Size(width, height, pixel_ratio_),
                    see_through_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (!image_.isNull()) {
        image_.setDevicePixelRatio(pixel_ratio_);  // QPainter keeps working in logical pixels
        image_.fill(Blank_Pixel());
        if (!presenter_) {
            last_frame_ = image_.copy();
            if (last_frame_.isNull()) image_ = QImage();  // no memory for both: not Allocated(), no bands
        }
    }
    bands_.Reset(Blank_Pixel());
    text_.Reset();
}

void Canvas::See_Through(bool on) {
    if (on == see_through_) return;
    Before_Writing();
    see_through_ = on;
    Make_Images(logical_size_.width(), logical_size_.height(), pixel_ratio_);
}

void Canvas::Replace_Image(QImage image) {
    if (image.size() != image_.size() || image.format() != image_.format()) return;
    Before_Writing();
    End_Painting();
    for (int y = 0; y < image_.height(); ++y)
        std::memcpy(image.scanLine(y), image_.constScanLine(y), static_cast<size_t>(image_.bytesPerLine()));
    image.setDevicePixelRatio(pixel_ratio_);
    image_ = std::move(image);
}

void Canvas::Swap_Image(QImage image, std::span<const QRect> stale) {
    if (image.size() != image_.size() || image.format() != image_.format()) return;
    Before_Writing();
    End_Painting();
    const auto pixel_bytes = static_cast<size_t>(image_.depth() / 8);
    for (const QRect& rect : stale) {
        const QRect inside = rect & image_.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::memcpy(image.scanLine(y) + inside.left() * pixel_bytes,
                        image_.constScanLine(y) + inside.left() * pixel_bytes, inside.width() * pixel_bytes);
    }
    image.setDevicePixelRatio(pixel_ratio_);
    image_ = std::move(image);
}

void Canvas::Adopt_Image(QImage image) {
    Before_Writing();
    End_Painting();
    image_ = std::move(image);
    if (!image_.isNull()) {
        image_.setDevicePixelRatio(pixel_ratio_);
        image_.fill(Blank_Pixel());
    }
    bands_.Reset(Blank_Pixel());
    text_.Reset();
}

void Canvas::Release_Image() {
    Before_Writing();
    End_Painting();
    image_ = QImage();
}

Canvas::~Canvas() {
    End_Painting();
    Surface::Unregister(this);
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
        // QPainter scales by an image's pixel ratio only from 1 up: the rest is made up here.
        const double applied = painter_.deviceTransform().m11();
        if (applied != pixel_ratio_) painter_.scale(pixel_ratio_ / applied, pixel_ratio_ / applied);
        if (line_height_ > 0) painter_.setFont(font_);
    }
    return painter_;
}

void Canvas::End_Painting() {
    if (painter_.isActive()) painter_.end();
}

QPainter& Canvas::Paint_Over(const QRect& box) {
    bands_.Draw_Through(bands_.Band_Of(box.bottom()));
    bands_.Touch(box);
    return Painter();
}

QColor To_QColor(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void Canvas::Clear(int32_t colour) {
    Before_Writing();
    Settle_Text();
    End_Painting();
    bands_.Restart(see_through_ ? Blank_Pixel() : To_Rgb(colour));
    bands_.Watch(text_.Candidate());  // what the frame before's text stood over
}

void Canvas::Set_Font(std::string_view face, int32_t points) {
    Settle_Text();
    const long double pixels = static_cast<long double>(points) * dpi_y_ / 72.0L;
    const int pixel_size = std::clamp(static_cast<int>(std::nearbyint(pixels)), 1, 4096);
    if (line_height_ > 0 && font_face_ == face && font_.pixelSize() == pixel_size) {
        Painter().setFont(font_);  // the same font as before: no new lookup
        return;
    }
    QFont font(QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixel_size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font_ = font;
    font_face_ = face;
    text_.Reset();
    const QFontMetrics metrics(font);
    ascent_ = metrics.ascent();
    widest_ = std::max(metrics.maxWidth(), metrics.averageCharWidth());
    line_height_ = metrics.height() + std::max(0, metrics.leading());
    Painter().setFont(font);
}

void Canvas::Set_Color(int32_t foreground, int32_t background) {
    foreground_ = To_QColor(foreground);
    background_ = background;
}

void Canvas::Set_Pos(float x, float y) {
    x_ = To_Pixel(std::clamp<double>(x, -1e6, 1e6));
    y_ = To_Pixel(std::clamp<double>(y, -1e6, 1e6));
}

void Canvas::Print(std::string_view text) {
    Before_Writing();
    if (!text.empty()) {
        // Every glyph fits in the font's widest advance and the line's height; a
        // byte is one character.
        const QRect logical(x_ - widest_, y_, (static_cast<int>(text.size()) + 2) * widest_,
                            line_height_ + line_height_ / 2);
        const double ratio = pixel_ratio_;
        const int margin = 2;  // antialiased edges may reach a pixel past the glyph box
        const QRect box(QPoint(static_cast<int>(std::floor(logical.left() * ratio)) - margin,
                               static_cast<int>(std::floor(logical.top() * ratio)) - margin),
                        QPoint(static_cast<int>(std::ceil((logical.right() + 1) * ratio)) + margin,
                               static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)) + margin));
        Text_Line line{std::string(text), QPoint(x_, y_), foreground_.rgb(), background_, box,
                       background_ == Transparent ? text_.Layout(text, font_) : -1};
        if (!text_.Defer(line)) {
            Settle_Text();
            Draw_Text(line);
        }
    }
    x_ = 0;
    y_ += line_height_;
}

void Canvas::Draw_Text(const Text_Line& line) {
    QPainter& painter = Paint_Over(line.box);  // over everything drawn before it
    painter.setPen(QColor::fromRgb(line.colour));
    if (line.background == Transparent) {
        painter.setBackgroundMode(Qt::TransparentMode);
    } else {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(To_QColor(line.background));
    }
    const QPoint baseline(line.at.x(), line.at.y() + ascent_);
    if (line.layout >= 0) {
        for (const QGlyphRun& run : text_.Glyph_Runs(line.layout))
            painter.drawGlyphRun(baseline, run);
    } else {
        painter.drawText(baseline, From_Windows_1252(line.text));
    }
}

void Canvas::Settle_Text() {
    if (!text_.Has_Waiting()) return;
    const QRect box = text_.Waiting_Box();
    if (text_.Waiting_Repeats() && bands_.Leave_Standing(box)) {
        text_.Settle(true);
        return;
    }
    const bool clean_before = !bands_.Drawn_Meets(bands_.Region_Of(box));
    for (const Text_Line& line : text_.Waiting()) Draw_Text(line);
    bands_.Watch(box);  // whether anything else goes over it
    text_.Settle(clean_before);
}

void Canvas::Polygon(std::span<const Point> points, int32_t outline, int32_t fill) {
    Before_Writing();
    Settle_Text();  // text printed before a polygon lies under it
    if (points.size() < 2 || points.size() > 1024) return;
    for (const Point& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;  // no defined shape to draw

    // Logical pixels to the image's own, where the polygon is rasterised.
    thread_local std::vector<Point> device;
    const double ratio = pixel_ratio_;
    if (ratio != 1.0) {
        device.assign(points.begin(), points.end());
        for (Point& p : device) p = {static_cast<float>(p.X * ratio), static_cast<float>(p.Y * ratio)};
        points = device;
    }

    const int width = image_.width(), height = image_.height();
    // Nothing of a polygon wholly beyond one edge shows: every pixel of its fill
    // and outline lies within a pixel of its rounded corners.
    const auto [left_most, right_most] = std::minmax_element(
        points.begin(), points.end(), [](const Point& a, const Point& b) { return a.X < b.X; });
    const auto [top_most, bottom_most] = std::minmax_element(
        points.begin(), points.end(), [](const Point& a, const Point& b) { return a.Y < b.Y; });
    if (right_most->X < -2 || bottom_most->Y < -2 || left_most->X > width + 2 || top_most->Y > height + 2)
        return;

    // Triangles, nearly every polygon of a frame, take the dedicated path with
    // QPainter's own pixels; the general path costs microseconds a call.
    // (A see-through image's opaque pixels are the same words.)
    const bool triangle_path = image_.format() == QImage::Format_RGB32 ||
                               image_.format() == QImage::Format_ARGB32_Premultiplied;
    const auto add_triangle = [&](const auto& p) {  // three points, float or double
        const QPoint corners[3] = {QPoint(To_Pixel(p[0].X), To_Pixel(p[0].Y)),
                                   QPoint(To_Pixel(p[1].X), To_Pixel(p[1].Y)),
                                   QPoint(To_Pixel(p[2].X), To_Pixel(p[2].Y))};
        bands_.Add_Triangle(corners, To_Rgb(outline), To_Rgb(fill));
    };
    const Clip_Rect guard = Guard_Rect(width, height);
    if (points.size() == 3 && triangle_path && left_most->X >= guard.Left && right_most->X <= guard.Right &&
        top_most->Y >= guard.Top && bottom_most->Y <= guard.Bottom) {  // nothing to clip
        add_triangle(points);
        return;
    }

    thread_local std::vector<Clip_Point> clipped;
    Clip_Polygon(points, guard, clipped);
    if (clipped.size() < 2) return;
    if (clipped.size() == 3 && triangle_path) {
        add_triangle(clipped);
        return;
    }

    // The polygon's pixels, with room to spare for the outline.
    double left = clipped[0].X, right = left, top = clipped[0].Y, bottom = top;
    for (const Clip_Point& p : clipped) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    const QRect box(QPoint(To_Pixel(left) - 2, To_Pixel(top) - 2),
                    QPoint(To_Pixel(right) + 2, To_Pixel(bottom) + 2));

    thread_local QPolygon polygon;
    polygon.resize(static_cast<qsizetype>(clipped.size()));
    for (size_t i = 0; i < clipped.size(); ++i)
        polygon[static_cast<qsizetype>(i)] = QPoint(To_Pixel(clipped[i].X), To_Pixel(clipped[i].Y));

    QPainter& painter = Paint_Over(box);  // over everything drawn before it
    painter.save();
    painter.resetTransform();  // the points are in image pixels already
    const double applied = painter.deviceTransform().m11();
    painter.scale(1 / applied, 1 / applied);
    painter.setPen(QPen(To_QColor(outline), 0));
    painter.setBrush(To_QColor(fill));
    painter.drawPolygon(polygon, Qt::WindingFill);
    painter.restore();
}

void Canvas::Copy_Frame(const Dirty_Bands& changed) {
    // A buffer of its own, so the next frame never waits on a detach; only the
    // changed parts need copying, the rest already matches.
    For_Each_Drawn_Span(changed, [this](const QImage& image, const QRect& span) {
        for (int y = span.top(); y <= span.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(last_frame_.scanLine(y)) + span.left(),
                        reinterpret_cast<const QRgb*>(image.constScanLine(y)) + span.left(),
                        static_cast<size_t>(span.width()) * sizeof(QRgb));
    });
}

void Canvas::Redraw() {
    Before_Writing();
    Settle_Text();
    text_.Finish_Frame(bands_.Watched_Untouched());
    End_Painting();
    if (presenter_)
        presenter_->Present(*this, bands_.Changed());
    else
        Copy_Frame(bands_.Changed());
    bands_.Finish();
    ++redraws_;
}

}  // namespace Raster
