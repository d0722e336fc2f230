// One surface made of several: each frame drawn on every one that can show it,
// keys read from whichever has one. The clock on every screen draws through it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surface/target.h"

namespace Surface {

class Fan_Out : public Target {
public:
    ~Fan_Out() override;

    // From the next frame on, target is drawn on too; it has no frame of ours yet.
    void Add(Target* target);
    // From now on target gets nothing more, not even the rest of a frame begun.
    void Remove(Target* target);
    size_t Size() const { return members_.size(); }

    // Always: a member without images is left out of each frame instead.
    bool Allocated() const override { return true; }
    // A frame's first operation picks the members it goes to: those allocated,
    // seen and taking a frame then; Redraw ends it there. The others miss that frame.
    void Clear(int32_t colour) override;
    void Polygon(std::span<const Point> points, int32_t outline, int32_t fill) override;
    void Print(std::string_view text) override;
    void Redraw() override;
    void Set_Font(std::string_view face, int32_t points) override;
    void Set_Color(int32_t foreground, int32_t background) override;
    void Set_Pos(float x, float y) override;
    // Every member's pending key is taken: the first found is returned, the others dropped.
    std::string Take_Key() override;
    void Take_Focus() override;
    // Seen while any member is.
    bool Seen() const override;
    // Takes a frame while any member seen takes one.
    bool Takes_Frame() override;
    // The latest of the members seen: one wake, once every one can take the frame,
    // draws it on them all.
    int64_t Next_Frame_Ms() override;
    // Kept while every member keeps the last frame drawn, none having missed it.
    bool Keeps_Frame() const override;

private:
    struct Member {
        // Seen and taking a frame; every member asked is asked both, so each notes a frame wanted.
        bool Shows_Frame() {
            const bool takes = target->Takes_Frame();
            return target->Seen() && takes;
        }

        Target* target;
        bool missed;  // a frame was drawn that this one did not get
        bool drawing; // in the frame being drawn
    };
    // The members the frame being drawn goes to, picked at its first operation.
    template <typename Operation>
    void Each_Drawing(Operation operation);

    std::vector<Member> members_;
    bool in_frame_ = false;
};

}  // namespace Surface
