// The band scheduler: when a frame's clears and triangles reach the canvas's image.
//
// A 1920x1080 frame is larger than the cache: cleared, drawn and copied as
// three passes over the whole image, each pass would fetch it from memory again.
// So clears and triangles wait, and the image is finished a band of
// Dirty_Bands::Band_Rows rows at a time from the top: each band is cleared, drawn
// and copied to where it is shown while its pixels are in the cache. A band is
// drawn when it is needed: to be shown, or under something drawn by other means
// (QPainter's text and polygons), which must go over what came before it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <vector>

#include "raster/dirty.h"
#include "raster/triangle.h"

namespace Raster {

struct Row_Span {
    int begin, end;  // image rows [begin, end)
};

class Band_Scheduler {
public:
    // Draws into image (RGB32, not shared), which the owner keeps; Reset after
    // it changes size.
    explicit Band_Scheduler(QImage& image) : image_(image) {}

    Band_Scheduler(const Band_Scheduler&) = delete;
    Band_Scheduler& operator=(const Band_Scheduler&) = delete;

    // Starts afresh for the image as it is now, all in clear_rgb: nothing waits,
    // nothing is owed or changed.
    void Reset(QRgb clear_rgb);
    // The whole image in clear_rgb from here on. What waits is under it and is
    // dropped. In the colour of the last restart only what was drawn since then
    // is refilled, a band at a time with what follows; another colour fills the
    // image now.
    void Restart(QRgb clear_rgb);
    // Takes a triangle (image pixels): drawn at once over the bands already
    // up to date, waiting for the others. One all in the clear colour marks
    // nothing: it changes no pixel outside what is drawn already.
    void Add_Triangle(const QPoint (&corners)[3], QRgb outline, QRgb fill);
    // Notes that something drawn by other means changed the image inside rect.
    void Touch(const QRect& rect) {
        drawn_.Add(rect);
        Note_Drawing(rect);
    }

    // Keeping a region as the frame before left it. A box's region is the whole
    // bands of rows it reaches, within its columns and the image.
    QRect Region_Of(const QRect& box) const;
    // Starts noting whether anything drawn from now on meets box's region.
    void Watch(const QRect& box);
    // Whether nothing drawn since Watch met the region.
    bool Watched_Untouched() const { return !watched_touched_; }
    // Leaves box's region as it is: not refilled, and not shown while nothing else
    // meets it. Only where all of it still stands as the frame before left it:
    // watched and untouched since the frame's one restart, which kept the clear
    // colour, and not drawn yet; its bands are drawn now. False, changing nothing,
    // otherwise.
    bool Leave_Standing(const QRect& box);
    // Whether something drawn since the restart (not in the clear colour) may meet rect.
    bool Drawn_Meets(const QRect& rect) const { return drawn_.Meets(rect); }

    // The band holding image row y, for y within the image or just outside it.
    int Band_Of(int y) const { return Band_Of(y, Band_Count()); }
    // Brings every band through `band` up to date: each band's owed clear, then
    // its waiting triangles in drawing order.
    void Draw_Through(int band) { Bring_Up_To_Date(band + 1); }
    void Draw_All() { Bring_Up_To_Date(Band_Count()); }

    // What differs from the frame shown before (image pixels), to be shown now;
    // it holds until Finish.
    const Dirty_Bands& Changed() {
        changed_.Add(drawn_);  // what was drawn since the restart differs too
        if (kept_ && !watched_touched_) changed_.Remove(watched_);  // all as shown before
        return changed_;
    }
    // The frame is shown: draws every band still owed (those a present did not
    // need) and counts changes afresh.
    void Finish() {
        Draw_All();
        changed_.Clear();
        restarts_ = 0;
        kept_ = false;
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

    int Band_Count() const { return static_cast<int>(band_waiting_.size()); }
    static int Band_Of(int y, int bands) {
        return std::clamp(y / Dirty_Bands::Band_Rows, 0, std::max(bands - 1, 0));
    }
    void Note_Drawing(const QRect& rect) {
        fresh_ = false;
        if (rect.intersects(watched_)) watched_touched_ = true;
    }

    // Draws bands [bands_done_, band_end).
    void Bring_Up_To_Date(int band_end);
    // Draws plan's rows in `drawn`; true, and the triangle Finished, when it has
    // no pixels below band_bottom.
    bool Draw_Plan_Band(const Pixel_Rows& rows, Waiting_Triangle& triangle, Triangle_Plan& plan,
                        Row_Span drawn, int band_bottom);
    // Keeps plan for the triangle's bands below.
    void Keep_Plan(Waiting_Triangle& triangle, const Triangle_Plan& plan);

    QImage& image_;  // bands from bands_done_ on lag behind: see waiting_
    // Outside drawn_ the image is all clear_rgb_, so a restart in that colour need
    // only refill drawn_; changed_ and drawn_ together are what differs from the
    // frame shown before.
    QRgb clear_rgb_ = qRgb(0, 0, 0);
    Dirty_Bands drawn_;
    Dirty_Bands changed_;
    // A frame's triangles wait to be drawn until their band of rows is needed,
    // and are then drawn a band at a time from the top. A triangle is planned
    // when its first band is drawn; the plan lives on while bands below still
    // hold its pixels.
    std::vector<Waiting_Triangle> waiting_;
    std::vector<std::vector<int>> band_waiting_;  // per band: indices into waiting_
    std::vector<Triangle_Plan> plans_;
    std::vector<int> free_plans_;                 // slots of plans_ to reuse
    int bands_done_ = 0;                          // bands [0, bands_done_) are drawn
    Dirty_Bands to_clear_;                        // owed refills in clear_rgb_
    // Restarts since the frame was last shown, and whether the last kept its colour.
    int restarts_ = 0;
    bool restarted_in_colour_ = false;
    bool fresh_ = false;  // nothing drawn since the restart
    QRect watched_;       // whole bands of rows; empty when nothing is watched
    bool watched_from_restart_ = false;
    bool watched_touched_ = false;
    bool kept_ = false;  // watched_ is left as the frame before left it
};

}  // namespace Raster
