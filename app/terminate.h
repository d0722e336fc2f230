// SIGTERM as a message, as a screensaver daemon ends its display mode.
#pragma once

namespace Host {

// From now on a SIGTERM calls action from the modal loop, as a message would.
void On_Terminate(void (*action)());

}  // namespace Host
