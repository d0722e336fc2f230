// Drawing operations on the attached canvas's off-screen image.
#include "surface/canvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <numeric>
#include <utility>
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
    : dpi_y_(dots_per_inch_y) {
    Reshape(width, height, device_pixel_ratio);
}

QSize Image_Size(int width, int height, double ratio) {
    // A ratio that fits the picture to a target exactly may be a hair too large.
    const auto side = [ratio](int logical) {
        return std::max(static_cast<int>(std::ceil(std::max(logical, 1) * ratio - 1e-6)), 1);
    };
    return QSize(side(width), side(height));
}

Fitting Fit_Into(QSize scene, QSize target) {
    const double ratio = std::min(static_cast<double>(target.width()) / std::max(scene.width(), 1),
                                  static_cast<double>(target.height()) / std::max(scene.height(), 1));
    Fitting fitting{std::clamp(ratio, 1.0 / 64, 8.0), {}};
    const QSize image = Image_Size(scene.width(), scene.height(), fitting.Ratio);
    fitting.Image = QRect(QPoint((target.width() - image.width()) / 2, (target.height() - image.height()) / 2),
                          image);
    return fitting;
}

void Canvas::Reshape(int width, int height, double device_pixel_ratio) {
    End_Painting();
    pixel_ratio_ = std::clamp(device_pixel_ratio, 1.0 / 64, 8.0);
    presented_ = QImage();  // first, so a failed allocation keeps nothing of the old shape
    image_ = QImage(Image_Size(width, height, pixel_ratio_), QImage::Format_RGB32);
    if (!image_.isNull()) {
        image_.setDevicePixelRatio(pixel_ratio_);  // QPainter keeps working in logical pixels
        image_.fill(Qt::black);
        presented_ = image_.copy();
    }
    if (presented_.isNull()) image_ = QImage();  // no memory for both: not Allocated(), no bands
    clear_rgb_ = qRgb(0, 0, 0);
    drawn_.Resize(image_.width(), image_.height());
    changed_.Resize(image_.width(), image_.height());
    to_clear_.Resize(image_.width(), image_.height());
    waiting_.clear();
    plans_.clear();
    free_plans_.clear();
    bands_done_ = 0;
    band_waiting_.assign(static_cast<size_t>((image_.height() + Dirty_Bands::Band_Rows - 1) /
                                             Dirty_Bands::Band_Rows), {});
    printed_.clear();  // layouts belong to the scale they were made at
    print_turn_ = 0;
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

Pixel_Rows Canvas::Rows() const { return Pixel_Rows::Of(image_); }

namespace {

// The band holding image row y, for y within the image or just outside it.
int Band_Of(int y, int bands) { return std::clamp(y / Dirty_Bands::Band_Rows, 0, bands - 1); }

}  // namespace

void Canvas::Add_Triangle(const QPoint (&corners)[3], QRgb outline, QRgb fill) {
    // Every pixel of either rule lies within a pixel of the corners.
    const auto [min_x, max_x] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x()});
    const auto [min_y, max_y] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y()});
    const QRect footprint(QPoint(min_x - 1, min_y - 1), QPoint(max_x + 1, max_y + 1));
    if (outline != clear_rgb_ || fill != clear_rgb_) Touch(footprint.adjusted(-1, -1, 1, 1));
    const int bands = Band_Count(), done_rows = bands_done_ * Dirty_Bands::Band_Rows;
    if (footprint.bottom() < 0 || footprint.top() >= image_.height()) return;
    const int first = Band_Of(footprint.top(), bands), last = Band_Of(footprint.bottom(), bands);
    Waiting_Triangle triangle{{corners[0], corners[1], corners[2]}, footprint, outline, fill, Unplanned};
    if (first < bands_done_) {  // over bands drawn already, in order: its part there now
        const Pixel_Rows rows = Rows();
        Triangle_Plan plan;
        if (!Plan_Triangle(rows, corners, outline, fill, plan)) return;
        if (Draw_Plan_Band(rows, triangle, plan, {plan.top, done_rows}, done_rows)) return;
        Keep_Plan(triangle, plan);
    }
    if (last < bands_done_) return;
    const int index = static_cast<int>(waiting_.size());
    waiting_.push_back(triangle);
    for (int band = std::max(first, bands_done_); band <= last; ++band)
        band_waiting_[static_cast<size_t>(band)].push_back(index);
    constexpr size_t most_waiting = 1 << 16;  // many frames' worth: draw rather than hoard
    if (waiting_.size() >= most_waiting) Bring_Up_To_Date(bands);
}

bool Canvas::Draw_Plan_Band(const Pixel_Rows& rows, Waiting_Triangle& triangle, Triangle_Plan& plan,
                            Row_Span drawn, int band_bottom) const {
    Draw_Plan_Rows(rows, plan, drawn.begin, drawn.end);
    if (plan.bottom > band_bottom) return false;
    triangle.plan = Finished;
    return true;
}

void Canvas::Keep_Plan(Waiting_Triangle& triangle, const Triangle_Plan& plan) const {
    if (free_plans_.empty()) {
        triangle.plan = static_cast<int>(plans_.size());
        plans_.push_back(plan);
        return;
    }
    triangle.plan = free_plans_.back();
    free_plans_.pop_back();
    plans_[static_cast<size_t>(triangle.plan)] = plan;
}

namespace {

// glibc's wmemset has the widest store loop at hand; wchar_t is a 32-bit word here.
void Fill_Words(uint32_t* words, int count, uint32_t value) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(words), static_cast<wchar_t>(value), static_cast<size_t>(count));
}

// Where the band being drawn may hold other than the clear colour, a column
// range per row. Outside it a triangle all in the clear colour would only write
// the clear colour over the clear colour, so only its rows that meet it are drawn.
class Band_Ink {
public:
    explicit Band_Ink(int top) : top_(top) {
        left_.fill(INT_MAX);
        right_.fill(INT_MIN);
    }

    void Add(const QRect& f) {
        left_most_ = std::min(left_most_, f.left());
        right_most_ = std::max(right_most_, f.right());
        const auto [first, last] = Rows_Of(f);
        for (int r = first; r <= last; ++r) {
            left_[static_cast<size_t>(r)] = std::min(left_[static_cast<size_t>(r)], f.left());
            right_[static_cast<size_t>(r)] = std::max(right_[static_cast<size_t>(r)], f.right());
        }
    }

    // The band's rows from the first to the last where f meets ink; empty if none.
    Row_Span Rows_Met(const QRect& f) const {
        if (f.right() < left_most_ || right_most_ < f.left()) return {top_, top_};  // beside all of it
        const auto [first, last] = Rows_Of(f);
        const auto meets = [&](int r) {
            return f.left() <= right_[static_cast<size_t>(r)] && left_[static_cast<size_t>(r)] <= f.right();
        };
        int begin = first, end = last + 1;
        while (begin < end && !meets(begin)) ++begin;
        while (end > begin && !meets(end - 1)) --end;
        return {top_ + begin, top_ + end};
    }

private:
    static constexpr int Rows = Dirty_Bands::Band_Rows;

    // The band's rows f covers, first and last, counted from the band's top.
    std::pair<int, int> Rows_Of(const QRect& f) const {
        return {std::max(f.top() - top_, 0), std::min(f.bottom() - top_, Rows - 1)};
    }

    int top_;
    std::array<int, Rows> left_, right_;
    int left_most_ = INT_MAX, right_most_ = INT_MIN;
};

}  // namespace

void Canvas::Bring_Up_To_Date(int band_end) const {
    band_end = std::min(band_end, Band_Count());
    if (band_end <= bands_done_) return;
    const Pixel_Rows rows = Rows();
    const QRgb clear = clear_rgb_;
    Triangle_Plan scratch;
    for (int band = bands_done_; band < band_end; ++band) {
        const int top = band * Dirty_Bands::Band_Rows;
        const int bottom = std::min(top + Dirty_Bands::Band_Rows, rows.height);
        to_clear_.For_Band(band, [&](int left, int right) {
            for (int y = top; y < bottom; ++y) Fill_Words(rows.Row(y) + left, right + 1 - left, clear);
        });
        to_clear_.Clear_Band(band);
        // A band is drawn here once after each clear: now it is all clear colour.
        Band_Ink ink(top);
        std::vector<int>& waiting = band_waiting_[static_cast<size_t>(band)];
        for (const int index : waiting) {
            Waiting_Triangle& triangle = waiting_[static_cast<size_t>(index)];
            if (triangle.plan == Finished) continue;
            const QRect& footprint = triangle.footprint;
            Row_Span drawn{top, bottom};
            if (triangle.outline != clear || triangle.fill != clear) {
                ink.Add(footprint);
            } else {  // only its rows that meet ink are drawn
                drawn = ink.Rows_Met(footprint);
                if (drawn.begin >= drawn.end) {
                    if (footprint.bottom() < bottom) {  // and it has no rows below
                        if (triangle.plan >= 0) free_plans_.push_back(triangle.plan);
                        triangle.plan = Finished;
                    }
                    continue;
                }
            }
            if (triangle.plan == Unplanned) {  // its first band: planned here, kept if it reaches below
                if (!Plan_Triangle(rows, triangle.corners, triangle.outline, triangle.fill, scratch)) {
                    triangle.plan = Finished;
                    continue;
                }
                if (Draw_Plan_Band(rows, triangle, scratch, drawn, bottom)) continue;
                Keep_Plan(triangle, scratch);
                continue;
            }
            const int slot = triangle.plan;
            if (Draw_Plan_Band(rows, triangle, plans_[static_cast<size_t>(slot)], drawn, bottom))
                free_plans_.push_back(slot);
        }
        waiting.clear();
    }
    bands_done_ = band_end;
    if (bands_done_ == Band_Count()) {  // the whole image is drawn: nothing is owed
        waiting_.clear();
        to_clear_.Clear();
    }
}

void Clear(int32_t colour) {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->End_Painting();
    const QRgb rgb = To_Rgb(colour);
    // What waits to be drawn is under this clear: it is dropped, and the bands
    // start again from the top.
    canvas->waiting_.clear();
    for (std::vector<int>& waiting : canvas->band_waiting_) waiting.clear();
    canvas->free_plans_.resize(canvas->plans_.size());
    std::iota(canvas->free_plans_.begin(), canvas->free_plans_.end(), 0);
    canvas->bands_done_ = 0;
    if (rgb == canvas->clear_rgb_) {
        // Only what was drawn since the last clear differs from the colour: that
        // is refilled, band by band with the next triangles.
        canvas->to_clear_.Add(canvas->drawn_);
        canvas->changed_.Add(canvas->drawn_);
    } else {
        canvas->to_clear_.Clear();
        canvas->image_.fill(rgb);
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
        // Every glyph fits in the font's widest advance and the line's height; a
        // byte is one character.
        const QRect logical(canvas->x_ - canvas->widest_, canvas->y_,
                            (static_cast<int>(text.size()) + 2) * canvas->widest_,
                            canvas->line_height_ + canvas->line_height_ / 2);
        const double ratio = canvas->pixel_ratio_;
        const int margin = 2;  // antialiased edges may reach a pixel past the glyph box
        const QRect box(QPoint(static_cast<int>(std::floor(logical.left() * ratio)) - margin,
                               static_cast<int>(std::floor(logical.top() * ratio)) - margin),
                        QPoint(static_cast<int>(std::ceil((logical.right() + 1) * ratio)) + margin,
                               static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)) + margin));
        // The text goes over everything drawn before it.
        canvas->Bring_Up_To_Date(Band_Of(box.bottom(), canvas->Band_Count()) + 1);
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
        canvas->Touch(box);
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

    // Triangles, nearly every polygon of a frame, take the dedicated path with
    // QPainter's own pixels; the general path costs microseconds a call.
    const bool triangle_path = canvas->image_.format() == QImage::Format_RGB32;
    const auto add_triangle = [&](const auto& p) {  // three points, float or double
        const QPoint corners[3] = {QPoint(To_Pixel(p[0].X), To_Pixel(p[0].Y)),
                                   QPoint(To_Pixel(p[1].X), To_Pixel(p[1].Y)),
                                   QPoint(To_Pixel(p[2].X), To_Pixel(p[2].Y))};
        canvas->Add_Triangle(corners, To_Rgb(outline), To_Rgb(fill));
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
    canvas->Touch(box);

    // Over everything drawn before it.
    canvas->Bring_Up_To_Date(Band_Of(box.bottom(), canvas->Band_Count()) + 1);

    thread_local QPolygon polygon;
    polygon.resize(static_cast<qsizetype>(clipped.size()));
    for (size_t i = 0; i < clipped.size(); ++i)
        polygon[static_cast<qsizetype>(i)] = QPoint(To_Pixel(clipped[i].X), To_Pixel(clipped[i].Y));

    QPainter& painter = canvas->Painter();
    painter.save();
    painter.resetTransform();  // the points are in image pixels already
    const double applied = painter.deviceTransform().m11();
    painter.scale(1 / applied, 1 / applied);
    painter.setPen(QPen(To_QColor(outline), 0));
    painter.setBrush(To_QColor(fill));
    painter.drawPolygon(polygon, Qt::WindingFill);
    painter.restore();
}

void Canvas::Present(const Dirty_Bands& changed) {
    // A buffer of its own, so the next frame never waits on a detach; only the
    // changed parts need copying, the rest already matches. Each band is copied
    // right after it is drawn.
    changed.For_Each([&](const QRect& band) {
        const QImage& image = Image_Through_Band(band.top() / Dirty_Bands::Band_Rows);
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(presented_.scanLine(y)) + band.left(),
                        reinterpret_cast<const QRgb*>(image.constScanLine(y)) + band.left(),
                        static_cast<size_t>(band.width()) * sizeof(QRgb));
    });
}

void Redraw() {
    Canvas* canvas = Attached();
    if (!canvas) return;
    canvas->End_Painting();
    canvas->changed_.Add(canvas->drawn_);  // what was drawn since the clear differs too
    canvas->Present(canvas->changed_);
    canvas->Bring_Up_To_Date(canvas->Band_Count());  // any band the present did not need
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
