// Presenting frames to a window: word copies into the backing store, changed bands only.
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

#include "raster/canvas.h"
#include "raster/dirty.h"
#include "window/direct_copy.h"
#include "window/widget.h"
#include "tests/test_surface.h"
#include "tests/window_frames.h"

namespace {


// A source of distinct opaque pixels, so a misplaced word shows.
QImage Numbered_Image(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

// However rectangles are marked, every marked pixel lies in a span, a band's spans
// stay few, ordered and apart, and a record added to another keeps its pixels.
TEST(DirtyBands, SpansHoldEveryMarkedPixel) {
    constexpr int width = 700, height = 100;
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Raster::Dirty_Bands bands, sum;
        bands.Resize(width, height);
        sum.Resize(width, height);
        std::vector<QRect> marked;
        const int count = 1 + round % 12;
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(random() % 760) - 30, y = static_cast<int>(random() % 130) - 15;
            const int w = 1 + static_cast<int>(random() % (i % 3 == 0 ? 300 : 20));
            const QRect rect(x, y, w, 1 + static_cast<int>(random() % 40));
            bands.Add(rect);
            marked.push_back(rect & QRect(0, 0, width, height));
        }
        sum.Add(bands);
        for (const Raster::Dirty_Bands* record : {&bands, &sum}) {
            std::vector<QRect> spans;
            record->For_Each([&](const QRect& span) { spans.push_back(span); });
            for (size_t k = 0; k < spans.size(); ++k) {
                ASSERT_EQ(spans[k].top() % Raster::Dirty_Bands::Band_Rows, 0);
                if (k > 0 && spans[k].top() == spans[k - 1].top()) {
                    ASSERT_GT(spans[k].left(), spans[k - 1].right() + Raster::Dirty_Bands::Joined_Gap)
                        << "round " << round;
                }
            }
            for (int band = 0; band * Raster::Dirty_Bands::Band_Rows < height; ++band) {
                int in_band = 0;
                record->For_Band(band, [&](int, int) { ++in_band; });
                ASSERT_LE(in_band, Raster::Dirty_Bands::Most_Spans);
            }
            for (const QRect& rect : marked)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        const bool held = std::any_of(spans.begin(), spans.end(),
                                                      [&](const QRect& s) { return s.contains(x, y); });
                        ASSERT_TRUE(held) << "round " << round << ": " << x << "," << y;
                    }
        }
    }
}

// Removing a rectangle unmarks its columns in every band its rows reach and keeps
// every other marked pixel; where a band would need a fifth span, nothing changes.
TEST(DirtyBands, RemovingColumnsKeepsEveryOtherMarkedPixel) {
    constexpr int width = 500, height = 100, rows = Raster::Dirty_Bands::Band_Rows;
    std::mt19937 random(11);
    const auto below = [&](int n) { return Random_Below(random, n); };
    const auto spans_of = [](const Raster::Dirty_Bands& record) {
        std::vector<QRect> spans;
        record.For_Each([&](const QRect& span) { spans.push_back(span); });
        return spans;
    };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        Raster::Dirty_Bands bands;
        bands.Resize(width, height);
        const int count = 1 + round % 7;
        for (int i = 0; i < count; ++i)
            bands.Add(QRect(below(540) - 20, below(120) - 10, 1 + below(i % 2 ? 200 : 30), 1 + below(50)));
        const std::vector<QRect> before = spans_of(bands);
        const QRect removed(below(540) - 20, below(120) - 10, 1 + below(120), 1 + below(60));
        const QRect inside = removed & QRect(0, 0, width, height);
        const QRect reached = inside.isEmpty()
                                  ? QRect()
                                  : QRect(QPoint(inside.left(), inside.top() / rows * rows),
                                          QPoint(inside.right(), (inside.bottom() / rows + 1) * rows - 1));
        if (!bands.Remove(removed)) {
            ASSERT_EQ(before, spans_of(bands)) << "round " << round;
            ++refused;
            continue;
        }
        const std::vector<QRect> after = spans_of(bands);
        for (const QRect& span : after) ASSERT_FALSE(span.intersects(reached)) << "round " << round;
        EXPECT_EQ(bands.Meets(removed), false) << "round " << round;
        for (const QRect& span : before)
            for (int x = span.left(); x <= span.right(); ++x) {
                if (reached.contains(x, span.top())) continue;
                const bool held = std::any_of(after.begin(), after.end(),
                                              [&](const QRect& s) { return s.contains(x, span.top()); });
                ASSERT_TRUE(held) << "round " << round << ": " << x << "," << span.top();
            }
    }
    EXPECT_GT(refused, 0);  // the case of a full band was met
}

// Word copies must leave exactly the pixels drawImage leaves, wherever they are
// taken, and say where they cannot be taken.
TEST(DirectCopy, CopiesAsDrawImageDoes) {
    struct Case {
        const char* name;
        QImage::Format format;
        QTransform transform;
        QRegion system_clip;
        QRect source_rect;
        QPoint at;
        bool words;  // the word copy is taken
    };
    const QRegion bands = QRegion(0, 0, 30, 4) + QRegion(5, 4, 12, 4) + QRegion(20, 8, 10, 4);
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, {}, {}, QRect(2, 3, 10, 6), QPoint(4, 5), true},
        {"premultiplied target", QImage::Format_ARGB32_Premultiplied, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), true},
        {"clipped to bands", QImage::Format_RGB32, {}, bands, QRect(0, 0, 30, 12), QPoint(0, 0), true},
        {"shifted", QImage::Format_RGB32, QTransform::fromTranslate(3, 2), bands, QRect(1, 1, 20, 9), QPoint(0, 0),
         true},
        {"partly outside both", QImage::Format_RGB32, {}, {}, QRect(-5, -4, 40, 30), QPoint(20, 16), true},
        {"wholly outside", QImage::Format_RGB32, {}, {}, QRect(0, 0, 5, 5), QPoint(100, 0), true},
        {"half-pixel shift", QImage::Format_RGB32, QTransform::fromTranslate(0.5, 0), {}, QRect(0, 0, 8, 8),
         QPoint(2, 2), false},
        {"scaled", QImage::Format_RGB32, QTransform::fromScale(2, 2), {}, QRect(0, 0, 8, 8), QPoint(1, 1), false},
        {"24-bit target", QImage::Format_RGB888, {}, {}, QRect(0, 0, 8, 8), QPoint(1, 1), false},
    };
    const QImage source = Numbered_Image(32, 24);
    for (const Case& c : cases) {
        const auto draw = [&](bool words) {
            QImage target(36, 28, c.format);
            target.fill(Qt::blue);
            if (!c.system_clip.isEmpty()) target.paintEngine()->setSystemClip(c.system_clip);
            QPainter painter(&target);
            painter.setTransform(c.transform);
            if (words)
                EXPECT_EQ(c.words, Onscreen::Copy_Words(painter, source, c.source_rect, c.at)) << c.name;
            else
                painter.drawImage(QRectF(QRect(c.at, c.source_rect.size())), source, QRectF(c.source_rect));
            painter.end();
            return target;
        };
        const QImage copied = draw(true);
        if (!c.words) continue;  // nothing drawn: the caller draws instead
        EXPECT_EQ(draw(false), copied) << c.name;
    }
}

// A window that shows moving frames, placed below another widget so its pixels
// lie at an offset in the window: after every frame the window system's copy holds
// exactly the frame, though only the changed bands were sent and text left
// standing was not sent again.
TEST(WindowPresent, EveryFrameReachesTheWindowWhole) {
    Offset_Window window(120, 100, Window_Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.top));
    for (int k = 0; k < 30; ++k) {
        window.Draw_Frame(k);
        ASSERT_EQ(window.surface->Image(), window.On_Screen()) << "frame " << k;
    }
}

}  // namespace
