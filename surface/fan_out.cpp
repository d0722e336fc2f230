// One surface made of several: a frame drawn on each member that can show it.
#include "surface/fan_out.h"

#include <algorithm>

#include "surface/registry.h"

namespace Surface {

// Passes each drawing operation on to a set of member targets chosen once per frame. The first
// operation after a Redraw marks the members that can show the frame, later ones reuse those
// marks, and Redraw clears them and notes who missed out. Members are borrowed pointers, so a
// target must be removed before it is destroyed.
Fan_Out::~Fan_Out() { Unregister(this); }

void Fan_Out::Add(Target* target) {
    // A duplicate would get every operation twice. A new member starts as missed, so Keeps_Frame
    // stays false until a frame has reached it.
    if (target && std::none_of(members_.begin(), members_.end(), [target](const Member& m) { return m.target == target; }))
        members_.push_back({target, true, false});
}

void Fan_Out::Remove(Target* target) {
    std::erase_if(members_, [target](const Member& m) { return m.target == target; });
}

template <typename Operation>
void Fan_Out::Each_Drawing(Operation operation) {
    if (!in_frame_) {
        in_frame_ = true;
        // Asked once per frame, as the answers may change between operations and a member must not
        // join halfway.
        for (Member& member : members_) member.drawing = member.target->Allocated() && member.Shows_Frame();
    }
    for (Member& member : members_)
        if (member.drawing) operation(*member.target);
}

void Fan_Out::Clear(int32_t colour) {
    Each_Drawing([&](Target& target) { target.Clear(colour); });
}

void Fan_Out::Polygon(std::span<const Point> points, int32_t outline, int32_t fill) {
    Each_Drawing([&](Target& target) { target.Polygon(points, outline, fill); });
}

void Fan_Out::Print(std::string_view text) {
    Each_Drawing([&](Target& target) { target.Print(text); });
}

void Fan_Out::Set_Font(std::string_view face, int32_t points) {
    Each_Drawing([&](Target& target) { target.Set_Font(face, points); });
}

void Fan_Out::Set_Color(int32_t foreground, int32_t background) {
    Each_Drawing([&](Target& target) { target.Set_Color(foreground, background); });
}

void Fan_Out::Set_Pos(float x, float y) {
    Each_Drawing([&](Target& target) { target.Set_Pos(x, y); });
}

void Fan_Out::Redraw() {
    Each_Drawing([](Target& target) { target.Redraw(); });
    for (Member& member : members_) {
        // Read before drawing is reset: it still tells who got this frame.
        member.missed = !member.drawing;
        member.drawing = false;
    }
    in_frame_ = false;
}

std::string Fan_Out::Take_Key() {
    std::string found;
    // Take_Key runs before the test, so later slots are emptied even once a key is found.
    for (const Member& member : members_)
        if (std::string key = member.target->Take_Key(); found.empty()) found = std::move(key);
    return found;
}

void Fan_Out::Take_Focus() {
    for (const Member& member : members_) member.target->Take_Focus();
}

bool Fan_Out::Seen() const {
    return std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.target->Seen(); });
}

bool Fan_Out::Takes_Frame() {
    return std::any_of(members_.begin(), members_.end(), [](Member& m) { return m.Shows_Frame(); });
}

int64_t Fan_Out::Next_Frame_Ms() {
    int64_t latest = 0;
    // Seen members at 0, 500 and 700 give 700; an unseen one holds nothing back.
    for (const Member& member : members_)
        if (member.target->Seen()) latest = std::max(latest, member.target->Next_Frame_Ms());
    return latest;
}

bool Fan_Out::Keeps_Frame() const {
    // all_of is true for no members, hence the separate test.
    return !members_.empty() && std::all_of(members_.begin(), members_.end(), [](const Member& m) {
        return !m.missed && m.target->Keeps_Frame();
    });
}

}  // namespace Surface
