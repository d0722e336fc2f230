// Fuzzes number reading with any text, and number writing with any float bits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "mesh/mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::isnan(Read_Number(text))) std::abort();  // reading never makes a NaN

    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        std::string written;
        Append_Number_Text(written, value);
        if (!std::isfinite(value)) return 0;
        // The text reads back to the float nearest the decimal it shows.
        const std::string_view shown = written[0] == ' ' ? std::string_view(written).substr(1) : written;
        float nearest = 0;
        std::from_chars(shown.data(), shown.data() + shown.size(), nearest);
        if (static_cast<float>(Read_Number(written)) != nearest) std::abort();
    }
    return 0;
}
