// Surfaces found by (dialog, control id), and the one the last Attach chose.
#include <map>
#include <utility>

#include "surface/canvas.h"

namespace Surface {

namespace {

std::map<std::pair<Dialog_Handle, int32_t>, Canvas*>& Registry() {
    static std::map<std::pair<Dialog_Handle, int32_t>, Canvas*> registry;
    return registry;
}

Canvas* attached = nullptr;

}  // namespace

void Register(Dialog_Handle dialog, int32_t control_id, Canvas* canvas) {
    if (canvas)
        Registry()[{dialog, control_id}] = canvas;
    else
        Registry().erase({dialog, control_id});
}

void Unregister(Canvas* canvas) {
    std::erase_if(Registry(), [canvas](const auto& entry) { return entry.second == canvas; });
    if (attached == canvas) attached = nullptr;
}

Canvas* Attached() { return attached; }

namespace {

Canvas* Find(Dialog_Handle dialog, int32_t control_id) {
    const auto found = Registry().find({dialog, control_id});
    return found == Registry().end() ? nullptr : found->second;
}

}  // namespace

bool Seen(Dialog_Handle dialog, int32_t control_id) {
    const Canvas* canvas = Find(dialog, control_id);
    return !canvas || canvas->Seen();
}

bool Keeps_Frame(Dialog_Handle dialog, int32_t control_id) {
    const Canvas* canvas = Find(dialog, control_id);
    return canvas && canvas->Keeps_Frame();
}

void Attach(Dialog_Handle dialog, int32_t control_id, bool /*buffered*/) {
    // Every canvas draws off-screen until Redraw, so buffered and unbuffered look the same.
    Canvas* const found = Find(dialog, control_id);
    attached = found && found->Allocated() ? found : nullptr;  // an image-less canvas draws nothing
}

}  // namespace Surface
