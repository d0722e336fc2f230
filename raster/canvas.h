// The off-screen raster engine: a drawing surface's state and image.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <span>
#include <string>

#include "raster/bands.h"
#include "raster/dirty.h"
#include "raster/standing_text.h"
#include "surface/surface.h"
#include "surface/target.h"

namespace Raster {

using Surface::Point;
using Surface::Transparent;

class Canvas;

// What a canvas presents its finished frames to, where it keeps no last frame of its own: a window.
class Presenter {
public:
    virtual ~Presenter() = default;
    // The finished frame: only `changed` (image pixels) differs from what was shown
    // before; its spans are taken through canvas.For_Each_Drawn_Span, so each is
    // drawn just before its copy.
    virtual void Present(Canvas& canvas, const Dirty_Bands& changed) = 0;
    // Returns once the window system has read what was last sent from the image;
    // the canvas calls it before its first change to the image after Image_Sent.
    virtual void Wait_Until_Read() {}
};

// One surface: the image drawn into, its last frame, text state and the
// pending-key slot. Off-screen canvases are made by tests and dotclock-snap; the
// window's surface holds one whose frames it shows.
class Canvas : public Surface::Target {
public:
    // width x height logical pixels; the image holds device_pixel_ratio times as
    // many in each direction, so a HiDPI screen gets sharp polygons and text.
    // With a presenter, Redraw presents the frame to it and keeps no last frame.
    Canvas(int width, int height, double dots_per_inch_y = 96.0, double device_pixel_ratio = 1.0,
           Presenter* presenter = nullptr);
    ~Canvas() override;

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when there was no memory for the images: such a canvas is never
    // attached, so nothing draws on it.
    bool Allocated() const override { return !image_.isNull(); }

    // What drawing goes to, with everything drawn so far in it (what waits is
    // drawn now).
    const QImage& Image() {
        Before_Writing();
        Settle_Text();
        bands_.Draw_All();
        return image_;
    }
    // The last frame: what Redraw last finished, copied, for off-screen canvases;
    // null for a window's, which shows Image() itself.
    const QImage& Last_Frame() const { return last_frame_; }
    int Redraw_Count() const { return redraws_; }

    // The pending-key slot: the newest key replaces an unread one.
    void Put_Key(std::string key) { pending_key_ = std::move(key); }
    std::string Take_Key() override;

    // Starts afresh at width x height logical pixels and device_pixel_ratio (from
    // 1/64 to 8) image pixels per logical pixel, all black, with nothing drawn.
    void Reshape(int width, int height, double device_pixel_ratio);

    // What the operations of surface.h (Surface::Clear, ...) do on this canvas,
    // in logical pixels. Drawing:
    void Clear(int32_t colour) override;
    void Polygon(std::span<const Point> points, int32_t outline, int32_t fill) override;
    void Print(std::string_view text) override;
    void Redraw() override;
    // and the text's font, colours and place:
    void Set_Font(std::string_view face, int32_t points) override;
    void Set_Color(int32_t foreground, int32_t background) override;
    void Set_Pos(float x, float y) override;

    // For the presenter, which shows the frames from the image itself:
    double Pixel_Ratio() const { return pixel_ratio_; }
    // Calls copy(image, span) for each span of changed, top to bottom, once the
    // image holds everything drawn through the span's band of rows: each band is
    // drawn just before its spans are copied, while it is in the cache.
    template <typename Copy>
    void For_Each_Drawn_Span(const Dirty_Bands& changed, Copy&& copy) {
        changed.For_Each([&](const QRect& span) {
            Before_Writing();
            bands_.Draw_Through(span.top() / Dirty_Bands::Band_Rows);
            copy(static_cast<const QImage&>(image_), span);
        });
    }
    // Draws from now on into image, of the same size and format, with what the
    // image holds now copied into it; image should be the only copy of its data.
    void Replace_Image(QImage image);
    // Draws from now on into image, of the same size and format, which already
    // holds what the image holds except within stale (image pixels): only those
    // are copied. For a window that draws into buffers in turn, each behind by the
    // frames shown since it was last drawn into.
    void Swap_Image(QImage image, std::span<const QRect> stale);
    // Draws from now on into image, of the size the canvas had, made black: the
    // picture starts anew, as after Reshape. A null image leaves the canvas without one.
    void Adopt_Image(QImage image);
    // Lets go of the image before what it lies in is freed: nothing draws afterwards.
    void Release_Image();
    // On: the image is premultiplied ARGB and every clear makes it transparent,
    // whatever the colour, so only what is drawn over it shows (a see-through
    // window); the picture starts anew. Off, the default: opaque RGB32.
    void See_Through(bool on);
    bool Sees_Through() const { return see_through_; }
    // Whether drawing goes straight into memory (it has not been detached from it).
    bool Draws_Into(const uchar* memory) const { return image_.constBits() == memory; }
    // The window system may read the image from now on: the next change to it
    // waits for the presenter first, and the changes after it need not.
    void Image_Sent() { read_awaited_ = false; }

private:
    // Inline and a flag: it runs for every polygon, and a frame waits only once.
    void Before_Writing() {
        if (read_awaited_) return;
        read_awaited_ = true;
        if (presenter_) presenter_->Wait_Until_Read();
    }
    // Redraw's copy of the finished frame into the last frame.
    void Copy_Frame(const Dirty_Bands& changed);
    // Reshape's work, all but the wait for the presenter.
    void Make_Images(int width, int height, double device_pixel_ratio);
    // What an image starts as and a clear makes it: black, or transparent.
    QRgb Blank_Pixel() const { return see_through_ ? 0 : qRgb(0, 0, 0); }
    QPainter& Painter();
    void End_Painting();
    // Every QPainter drawing goes through here with the box (image pixels) it may
    // change: the bands it reaches are drawn first, so it goes over everything
    // drawn before it, and the box is marked as drawn.
    QPainter& Paint_Over(const QRect& box);
    // Draws a line of text now, over everything drawn before it.
    void Draw_Text(const Text_Line& line);
    // Keeps or draws the lines that wait in text_, before anything else is drawn.
    void Settle_Text();

    QImage image_;  // some bands may lag behind: see bands_
    Presenter* presenter_;  // null: Copy_Frame copies into last_frame_
    bool read_awaited_ = true;  // nothing sent since the presenter last said it was read
    QImage last_frame_;
    Band_Scheduler bands_{image_};  // when clears and triangles reach image_
    QPainter painter_;
    double dpi_y_;
    double pixel_ratio_ = 1;
    QFont font_;
    std::string font_face_;
    int widest_ = 0;  // the font's widest character advance, pixels
    int line_height_ = 0;
    int ascent_ = 0;
    QColor foreground_ = Qt::white;
    int32_t background_ = Transparent;
    bool see_through_ = false;
    QSize logical_size_;  // as last made, for See_Through to make it again
    int x_ = 0, y_ = 0;
    std::string pending_key_;
    int redraws_ = 0;
    Standing_Text text_;  // text left standing, and the glyphs of text printed again
};

// 0x00BBGGRR to QColor, and to an opaque 0xFFRRGGBB pixel.
QColor To_QColor(int32_t colour);
// Inline: it runs twice a triangle, and with -fPIC a function defined in a .cpp
// is called even from its own file.
inline QRgb To_Rgb(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace Raster
