// The registry of surfaces by (dialog, control id), which the operations of surface.h act through.
#pragma once

#include <cstdint>

#include "surface/surface.h"
#include "surface/target.h"

namespace Surface {

// Makes target the surface found by (dialog, control_id); null unregisters.
void Register(Dialog_Handle dialog, int32_t control_id, Target* target);

// Forgets every registration of target (and the attachment, if it is attached).
void Unregister(Target* target);

// The surface chosen by the last Attach, or null.
Target* Attached();

}  // namespace Surface
