// Surfaces found by (dialog, control id), the one the last Attach chose, and the operations on it.
#include <map>
#include <utility>

#include "surface/registry.h"

namespace Surface {

namespace {

// Maps (dialog, control id) to borrowed targets and forwards the free drawing functions to the one
// Attach picked. The queries look their target up by key on each call and leave the attachment
// alone, while the drawing operations go through the attached pointer and do nothing when it is
// null. The map is built on first use, so it is ready even for a call made during static
// initialisation.
std::map<std::pair<Dialog_Handle, int32_t>, Target*>& Registry() {
    static std::map<std::pair<Dialog_Handle, int32_t>, Target*> registry;
    return registry;
}

// Re-registering a key does not change this: a new target is drawn on only from the next Attach.
Target* attached = nullptr;

}  // namespace

void Register(Dialog_Handle dialog, int32_t control_id, Target* target) {
    if (target)
        Registry()[{dialog, control_id}] = target;
    else
        Registry().erase({dialog, control_id});
}

void Unregister(Target* target) {
    // Searched by value, since one target may stand under several keys.
    std::erase_if(Registry(), [target](const auto& entry) { return entry.second == target; });
    if (attached == target) attached = nullptr;
}

Target* Attached() { return attached; }

namespace {

Target* Find(Dialog_Handle dialog, int32_t control_id) {
    const auto found = Registry().find({dialog, control_id});
    // Indexing with [] would insert a null entry for an unknown key.
    return found == Registry().end() ? nullptr : found->second;
}

}  // namespace

bool Seen(Dialog_Handle dialog, int32_t control_id) {
    const Target* target = Find(dialog, control_id);
    // No target counts as seen, and likewise as taking a frame, so a missing surface never holds a
    // frame back.
    return !target || target->Seen();
}

bool Takes_Frame(Dialog_Handle dialog, int32_t control_id) {
    Target* target = Find(dialog, control_id);
    return !target || target->Takes_Frame();
}

int64_t Next_Frame_Ms(Dialog_Handle dialog, int32_t control_id) {
    Target* target = Find(dialog, control_id);
    return target ? target->Next_Frame_Ms() : 0;
}

bool Keeps_Frame(Dialog_Handle dialog, int32_t control_id) {
    const Target* target = Find(dialog, control_id);
    return target && target->Keeps_Frame();
}

Picture_Size Shaped_Picture(Dialog_Handle dialog, int32_t control_id) {
    const Target* target = Find(dialog, control_id);
    return target ? target->Shaped_Picture() : Picture_Size{};
}

void Attach(Dialog_Handle dialog, int32_t control_id, bool /*buffered*/) {
    // Every target draws off-screen until Redraw, so buffered and unbuffered look the same.
    Target* const found = Find(dialog, control_id);
    // A failed lookup also drops the previous attachment, so later operations cannot land on the
    // earlier surface.
    attached = found && found->Allocated() ? found : nullptr;  // an image-less target draws nothing
}

// The operations of surface.h act on the attached target, if any.

void Clear(int32_t colour) {
    if (attached) attached->Clear(colour);
}

void SetFont(std::string_view face, int32_t points) {
    if (attached) attached->Set_Font(face, points);
}

void SetColor(int32_t foreground, int32_t background) {
    if (attached) attached->Set_Color(foreground, background);
}

void SetPos(float x, float y) {
    if (attached) attached->Set_Pos(x, y);
}

void Print(std::string_view text) {
    if (attached) attached->Print(text);
}

void Polygon(std::span<const Point> points, int32_t outline, int32_t fill) {
    if (attached) attached->Polygon(points, outline, fill);
}

void Redraw() {
    if (attached) attached->Redraw();
}

void Focus() {
    if (attached) attached->Take_Focus();
}

std::string ReadKey() {
    // With nothing attached, a key waiting in a target's slot stays there.
    return attached ? attached->Take_Key() : std::string();
}

}  // namespace Surface
