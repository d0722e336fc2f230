// A drawing surface's state and image (Qt side of surface.h).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <string>
#include <vector>

#include "surface/dirty.h"
#include "surface/surface.h"
#include "surface/triangle.h"

namespace Surface {

struct Row_Span {
    int begin, end;  // image rows [begin, end)
};

// One surface: the image drawn into, the presented image, text state and the
// pending-key slot. Off-screen canvases are created by tests and dotclock-snap;
// the window widget owns one for its window.
class Canvas {
public:
    // width x height logical pixels; the image holds device_pixel_ratio times as
    // many in each direction, so a HiDPI screen gets sharp polygons and text.
    Canvas(int width, int height, double dots_per_inch_y = 96.0, double device_pixel_ratio = 1.0);
    virtual ~Canvas();

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when there was no memory for the images: such a canvas is never
    // attached, so nothing draws on it.
    bool Allocated() const { return !image_.isNull(); }

    // What drawing goes to, with everything drawn so far in it.
    const QImage& Image() const {
        Bring_Up_To_Date(Band_Count());
        return image_;
    }
    // What Redraw last showed, for off-screen canvases; a window shows Image() itself.
    const QImage& Presented() const { return presented_; }
    int Redraw_Count() const { return redraws_; }

    // The pending-key slot: the newest key replaces an unread one.
    void Put_Key(std::string key) { pending_key_ = std::move(key); }
    std::string Take_Key();

    // Redraw's copy of the finished image to where it is shown: Presented() for an
    // off-screen canvas; a window repaints from the image at once instead. Only
    // `changed` (image pixels) differs from what was shown before; each of its
    // bands is taken from Image_Through_Band, so it is drawn just before its copy.
    virtual void Present(const Dirty_Bands& changed);
    // Called by Focus; a window takes the keyboard focus here.
    virtual void Take_Focus() {}
    // Whether a frame drawn now could be seen (a window may be hidden or covered).
    virtual bool Seen() const { return true; }
    // Whether what is shown is still the last frame, whole, so a frame drawn from
    // the same view may be left out. Off-screen canvases count every frame.
    virtual bool Keeps_Frame() const { return false; }

    // Starts afresh at width x height logical pixels and device_pixel_ratio (from
    // 1/64 to 8) image pixels per logical pixel, all black, with nothing drawn.
    void Reshape(int width, int height, double device_pixel_ratio);

protected:
    double Pixel_Ratio() const { return pixel_ratio_; }
    // The image with every band of rows through `band` (of Dirty_Bands::Band_Rows
    // rows) drawn: a present draws each band just before copying it.
    const QImage& Image_Through_Band(int band) const {
        Bring_Up_To_Date(band + 1);
        return image_;
    }

private:
    // A triangle waiting for its bands of rows (see waiting_).
    struct Waiting_Triangle {
        QPoint corners[3];
        QRect footprint;  // holds every pixel of either rule
        QRgb outline, fill;
        int plan;  // its live plan in plans_, or Unplanned, or Finished
    };
    static constexpr int Unplanned = -1, Finished = -2;

    friend void Attach(Dialog_Handle, int32_t, bool);
    friend void Clear(int32_t);
    friend void SetFont(std::string_view, int32_t);
    friend void SetColor(int32_t, int32_t);
    friend void SetPos(float, float);
    friend void Print(std::string_view);
    friend void Polygon(std::span<const Point>, int32_t, int32_t);
    friend void Redraw();

    QPainter& Painter();
    void End_Painting();
    int Band_Count() const { return static_cast<int>(band_waiting_.size()); }
    Pixel_Rows Rows() const;
    // Takes a triangle (image pixels): drawn at once over the bands already
    // brought up to date, waiting for the others. One all in the clear colour
    // marks nothing: it changes no pixel outside what is drawn already.
    void Add_Triangle(const QPoint (&corners)[3], QRgb outline, QRgb fill);
    // Draws bands [bands_done_, band_end): each band's owed clear, then its
    // waiting triangles in drawing order.
    void Bring_Up_To_Date(int band_end) const;
    // Draws plan's rows in `drawn`; true, and the triangle Finished, when it has
    // no pixels below band_bottom.
    bool Draw_Plan_Band(const Pixel_Rows& rows, Waiting_Triangle& triangle, Triangle_Plan& plan,
                        Row_Span drawn, int band_bottom) const;
    // Keeps plan for the triangle's bands below.
    void Keep_Plan(Waiting_Triangle& triangle, const Triangle_Plan& plan) const;
    // Notes that the image changed inside rect (image pixels).
    void Touch(const QRect& rect);
    // The layout of text when it is printed with a transparent background at the
    // same turn as in the frame before; null the first time.
    const QStaticText* Repeated_Layout(std::string_view text);

    mutable QImage image_;  // bands from bands_done_ on lag behind: see waiting_
    QImage presented_;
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
    int x_ = 0, y_ = 0;
    std::string pending_key_;
    int redraws_ = 0;
    // The k-th text printed in the frame before: a text printed again at the
    // same turn is laid out once and drawn from its layout from then on (the
    // same pixels, at a fraction of the cost).
    struct Printed {
        std::string text;
        QStaticText layout;
        bool laid_out = false;
    };
    std::vector<Printed> printed_;
    size_t print_turn_ = 0;
    // Outside drawn_ the image is all clear_rgb_, so a clear in that colour need
    // only refill drawn_; changed_ and drawn_ together are what differs from the
    // presented copy.
    QRgb clear_rgb_ = qRgb(0, 0, 0);
    Dirty_Bands drawn_;
    Dirty_Bands changed_;
    // A frame's triangles wait to be drawn until their band of rows is needed
    // (to be shown, or under text), and are then drawn a band at a time from the
    // top: each band is cleared, drawn and copied while its pixels are in the cache.
    // A triangle is planned when its first band is drawn; the plan lives on while
    // bands below still hold its pixels.
    mutable std::vector<Waiting_Triangle> waiting_;
    mutable std::vector<std::vector<int>> band_waiting_;  // per band: indices into waiting_
    mutable std::vector<Triangle_Plan> plans_;
    mutable std::vector<int> free_plans_;                 // slots of plans_ to reuse
    mutable int bands_done_ = 0;                          // bands [0, bands_done_) are drawn
    mutable Dirty_Bands to_clear_;                        // owed refills in clear_rgb_
};

// The image size of a picture of width x height logical pixels at ratio.
QSize Image_Size(int width, int height, double ratio);

// A picture of scene size (logical pixels) fitted whole into target (image
// pixels): its image pixels per logical pixel, and its image centred in target.
struct Fitting {
    double Ratio = 1;
    QRect Image;
};
Fitting Fit_Into(QSize scene, QSize target);

// Makes canvas the surface found by (dialog, control_id); null unregisters.
void Register(Dialog_Handle dialog, int32_t control_id, Canvas* canvas);

// Forgets every registration of canvas (and the attachment, if it is attached).
void Unregister(Canvas* canvas);

// The surface chosen by the last Attach, or null.
Canvas* Attached();

// 0x00BBGGRR to QColor, and to an opaque 0xFFRRGGBB pixel.
QColor To_QColor(int32_t colour);
QRgb To_Rgb(int32_t colour);

}  // namespace Surface
