// The view state the frame step sets and the renderer reads.
#include "render/render.h"

Camera_Record Camera;
Light_Record Light_Dir;
std::string Key_Echo;
std::string Last_Status_Line;
int32_t Status_Shown = 1;

void Reset_View() {
    Camera = {};
    Light_Dir = {};
    Key_Echo.clear();
    Last_Status_Line.clear();
}
