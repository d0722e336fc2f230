// Mesh text lines handed from the writers to the reader without copying them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Read_Mesh_Text for lines held as views, each followed in memory by a '\0'
// (as every std::string's text is), which the reader's scans stop at.
void Read_Mesh_Lines(std::span<const std::string_view> lines, int32_t x_offset, int32_t y_offset,
                     int32_t z_offset, int32_t default_colour);
