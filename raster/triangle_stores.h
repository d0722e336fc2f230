// For tests: which stores write the triangle spans, so both kinds can be held to
// the same pixels.
#pragma once

namespace Raster {

// Spans are written with the processor's widest stores where it has them (the
// default) or with plain ones; true when the widest are in use.
bool Use_Widest_Stores(bool widest);

}  // namespace Raster
