// The mesh store, number text, the reader, the writers and the scene builders.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mesh/lines.h"
#include "mesh/mesh.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the paths between mesh text, number text and the global store of vertices and faces. The
// fixtures empty the store before a test; text then reaches it through the reader, either directly
// or by way of the writers and scene builders, and the tests look at the shared tables and counts
// that result. Because the tables, Quick_Mode, Mesh_Text_Log and Sign_Colour are globals, tests
// that run several cases against the store empty it again for each one. Number text is checked
// without the store, against the standard library's parsing, and the rounding to int32 is checked
// at its limits.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh_Store(); }
    // An empty store with the floor on, as each case of a table starts.
    static void Fresh_Store() {
        // Tests with several cases call this inside their loops, since the framework runs SetUp
        // once per test and not once per case. Sign_Colour is not reset here, so a test that
        // changes it has to put it back itself.
        Empty_Mesh_Store();
        Quick_Mode = 0;
        Mesh_Text_Log = nullptr;
    }
    // A test may point the log at a vector of its own, which is gone once the test body returns.
    // Clearing the pointer keeps a later writer from appending to a dead object.
    void TearDown() override { Mesh_Text_Log = nullptr; }

    static void Read(const Lines& lines, int32_t x = 0, int32_t y = 0, int32_t z = 0,
                     int32_t colour = 0) {
        Read_Mesh_Text(lines, x, y, z, colour);
    }

    // The rectangle text of the writers, corners (0,0,0) (1,0,0) (1,1,0) (0,1,0).
    static Lines Rectangle_Text() {
        // Tests address these lines by position: 0 is the name, 1 the header, 2 to 5 the vertices
        // and 6 to 9 the faces. Each of the two triangles appears twice, the second time with its
        // corners in reverse order and colour 0, which makes the back side. Inserting or
        // reordering lines here shifts what the malformed-text and long-line tests change.
        return {"Named Object: \"Rettangolo\"",
                "Tri-mesh, Vertices: 4     Faces: 4",
                "Vertex 0: X: 0 Y: 0 Z: 0",
                "Vertex 1: X: 1 Y: 0 Z: 0",
                "Vertex 2: X: 1 Y: 1 Z: 0",
                "Vertex 3: X: 0 Y: 1 Z: 0",
                "Face 0:   A:0 B:1 C:2 colore: 11823615",
                "Face 1:   A:2 B:1 C:0 colore: 0",
                "Face 2:   A:0 B:2 C:3 colore: 11823615",
                "Face 3:   A:0 B:3 C:2 colore: 0"};
    }

    static std::array<int32_t, 3> Corners(size_t f) { return {Face[f].A, Face[f].B, Face[f].C}; }
    static std::array<int32_t, 3> Rgb(size_t f) {
        return {Face[f].Red, Face[f].Green, Face[f].Blue};
    }
    static std::array<float, 3> Xyz(size_t v) {
        return {View_Vertex[v].X, View_Vertex[v].Y, View_Vertex[v].Z};
    }

    // What the reader promises even for malformed text.
    static void Expect_Store_Consistent() {
        // The counts and the table lengths are separate: a table normally has one spare entry past
        // the count, so 4 vertices give 5 entries. The three vertex tables must agree in length
        // with each other, and so must the three face tables.
        EXPECT_GE(Vertex_Count, 0);
        EXPECT_GE(Face_Count, 0);
        EXPECT_LE(static_cast<size_t>(Vertex_Count), View_Vertex.size());
        EXPECT_LE(static_cast<size_t>(Face_Count), Face.size());
        EXPECT_EQ(View_Vertex.size(), Model_Vertex.size());
        EXPECT_EQ(View_Vertex.size(), Screen_Point.size());
        EXPECT_EQ(Face.size(), Face_Depth.size());
        EXPECT_EQ(Face.size(), Face_Order.size());
        // A corner is held to the table's length and not to Vertex_Count. When an object's last
        // vertex line is missing, the count can be 4 while its faces rightly point at entries 4 to
        // 7 of a 9-entry table.
        const auto inside = [](int32_t corner) {
            return corner >= 0 && static_cast<size_t>(corner) < View_Vertex.size();
        };
        // The second bound is needed because a failed EXPECT does not stop the function: if
        // Face_Count were past the table, the loop would otherwise read beyond its end.
        for (int32_t f = 0; f < Face_Count && static_cast<size_t>(f) < Face.size(); ++f)
            EXPECT_TRUE(inside(Face[f].A) && inside(Face[f].B) && inside(Face[f].C)) << f;
    }
};

// The two overloads choose between the single-precision and the integer writer by argument type. A
// plain int or double argument would be ambiguous, so callers pass an exact float or int64_t.
std::string Text(float value) {
    std::string out;
    Append_Number_Text(out, value);
    return out;
}

std::string Text(int64_t value) {
    std::string out;
    Append_Number_Text(out, value);
    return out;
}

// ---- Number text ------------------------------------------------------------

TEST(NumberText, FloatTexts) {
    // A number that is not negative starts with a blank where the minus sign would stand, and a
    // zero before the point is dropped, so 0.8 is " .8" and -0.25 is "-.25". Seven significant
    // digits are kept. Small values stay in plain notation while seven decimals can show them:
    // 1e-7 does, but 0.01234567 would need eight and becomes 1.234567E-2. Infinity and NaN are
    // written as zero.
    const struct {
        const char* expected;
        float value;
    } cases[] = {
        {" 0", 0.0f},
        {" 0", -0.0f},
        {" 40", 40.0f},
        {"-2160", -2160.0f},
        {" 32", 32.0f},
        {" 1234567", 1234567.0f},
        {" 9999999", 9999999.0f},
        {" 100", 100.0f},
        {" .8", 0.8f},
        {"-.25", -0.25f},
        {" 10.8", 10.8f},
        {" .0000001", 1e-7f},
        {" .0001", 9.9999997e-5f},           // 0.999999975e-4: carry to one digit
        {" 1E+7", 1e7f},
        {" 1.234568E+7", 12345678.0f},
        {" 9.999999E+7", 99999992.0f},
        {" 1.5E-8", 1.5e-8f},
        {" 1.234567E-2", 0.01234567f},
        {" 1234.562", 1234.5625f},            // exact tie: even 7th digit stays
        {" 1234.688", 1234.6875f},            // exact tie: odd 7th digit goes up
        {" 1.000002", 1.0000025f},            // 1.0000025034: the 5 alone decides, to even
        {" 1.234568", 1.2345675f},            // 1.2345675230: 5 with an odd 7th digit
        {" 100000", 99999.99609375f},         // carry through every digit
        {" 8.589974E+9", 8589973504.0f},
        {" 3.402823E+38", std::numeric_limits<float>::max()},
        {" 1.401298E-45", std::numeric_limits<float>::denorm_min()},
        {" 0", std::numeric_limits<float>::infinity()},
        {" 0", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Text(c.value)) << c.value;
}

TEST(NumberText, IntegerTexts) {
    // Integers keep fifteen digits, so 999999999999999 is written in full and one more turns to
    // exponent form. In 1234567890123456789 the sixteenth digit is a 6, so the fifteenth goes up
    // from 5 to 6. The lowest int64 is included because its magnitude has no positive int64.
    const struct {
        const char* expected;
        int64_t value;
    } cases[] = {
        {" 11823615", 11823615},
        {" 0", 0},
        {"-5", -5},
        {" 12", 12},
        {"-2147483648", -2147483648LL},
        {" 999999999999999", 999999999999999LL},
        {" 1E+15", 1000000000000000LL},
        {" 1E+16", 10000000000000051LL},  // the 16th digit 5 decides alone, to even
        {" 1.23456789012346E+18", 1234567890123456789LL},
        {"-9.22337203685478E+18", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Text(c.value)) << c.value;
}

TEST(NumberText, ReadNumber) {
    const long double inf = std::numeric_limits<long double>::infinity();
    // Reading stops at the first character that cannot continue the number and keeps what came
    // before, so "1.2.3" gives 1.2 and an unfinished exponent such as "1E" is ignored. Text with
    // no leading number gives 0. D and E both introduce an exponent, and one too large to apply
    // ends in infinity or zero, even when its own digits would overflow an integer.
    const struct {
        long double expected;
        const char* text;
    } cases[] = {
        {0.8L, ".8"},
        {12.5L, "12.5 Y:-3"},
        {-40.0L, " \t\r\n-40"},
        {1.0L, "+1"},
        {1000.0L, "1E+3"},
        {100.0L, "1d2"},
        {0.01L, "1D-2"},
        {5.0L, "5."},
        {0.0L, "-"},
        {0.0L, "- 5"},
        {0.0L, ".E5"},
        {0.0L, "X:1"},
        {0.0L, ""},
        {1.2L, "1.2.3"},
        {1.0L, "1E"},
        {1.5L, "1.5e+"},
        {100.0L, "1E+2X"},
        {0.008L, ".008"},
        {inf, "1E+99999"},
        {inf, "1E+99999999999999999999999"},
        {-inf, "-1E+9999"},
        {0.0L, "1E-99999"},
        {1234567890123456780.0L, "1234567890123456789"},           // the 19th digit only counts
        {1234567890123456780.0L, "0000001234567890123456789.99"},  // leading zeros don't count
        {0.123456789012345678L, "0.12345678901234567890123"},
        {123456789012345678e30L, "123456789012345678E30"},
        {123456789012345678e-40L, "123456789012345678E-40"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Read_Number(c.text)) << '"' << c.text << '"';
}

// One unit of the 7th significant digit of magnitude.
long double Last_Digit_Unit(long double magnitude) {
    // The logarithm can land on the wrong side of a whole number close to a power of ten, so the
    // two checks below move the exponent by one where needed. For 1234.5625 the exponent is 3 and
    // the unit of the seventh digit is 10^(3-6), or 0.001.
    int e = Round_To_Int32(std::floor(std::log10(magnitude)));
    if (std::pow(10.0L, e) > magnitude) --e;
    if (std::pow(10.0L, e + 1) <= magnitude) ++e;
    return std::pow(10.0L, e - 6);
}

// The text reads back to the float nearest the decimal it shows, and that
// decimal is the value rounded to 7 digits: within half a unit of the last
// digit, or, when the digit after it was a lone 5 sent to an even digit, within
// 0.6 of a unit. (Writing the re-read float again need not give the same text:
// the lone-5 rule and the wide spacing of subnormals can move it by one unit.)
void Expect_Round_Trip(float value, int& failures) {
    const std::string text = Text(value);
    // The standard parser does not skip blanks, so the one that stands for the plus sign has to go
    // first.
    const std::string_view shown = text[0] == ' ' ? std::string_view(text).substr(1) : text;
    float nearest = 0;
    long double decimal = 0;
    // The same text is parsed twice: as a float, to know what the reader must return, and as a
    // long double, to measure how far the shown decimal lies from the original value.
    std::from_chars(shown.data(), shown.data() + shown.size(), nearest);
    std::from_chars(shown.data(), shown.data() + shown.size(), decimal);
    const auto read = static_cast<float>(Read_Number(text));
    bool rounded = true;  // zero is " 0": nothing to round
    long double off = 0;
    if (value != 0) {
        const long double unit = Last_Digit_Unit(std::fabs(value));
        off = std::fabs(value - decimal) / unit;
        // The quotient is the shown number as a whole count of seventh-digit units, at most about
        // ten million, so it fits an int32. For 1.0000025 the text is 1.000002 and the quotient
        // 1000002, which is even; the distance of about 0.503 units is then allowed although it is
        // over a half.
        const bool even = Round_To_Int32(decimal / unit) % 2 == 0;  // the 7th digit shown
        // The tiny addition absorbs the error of the long double division, so that an exact tie is
        // not counted as being over half a unit.
        rounded = off <= 0.5L + 1e-9L || (off < 0.6L && even);
    }
    if (read == nearest && rounded) return;
    // The caller's counter goes on past ten while the messages stop, so a broad breakage does not
    // flood the output and the final count still tells its size.
    if (++failures <= 10)
        ADD_FAILURE() << "float " << value << " text \"" << text << "\" read " << read
                      << " nearest " << nearest << " off by " << static_cast<double>(off);
}

TEST(NumberText, RoundTripOverFloatBitPatterns) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failure comes
    // back on the next run. Drawing bit patterns instead of values spreads the samples over all
    // exponents, subnormals included; infinities and NaNs are skipped, having no round trip to
    // check.
    std::mt19937 bits(20240611);
    int failures = 0;
    for (int n = 0; n < 1'000'000; ++n) {
        const uint32_t pattern = static_cast<uint32_t>(bits());
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        if (std::isfinite(value)) Expect_Round_Trip(value, failures);
    }
    EXPECT_EQ(0, failures);
}

TEST(NumberText, RoundTripNearPowersOfTen) {
    int failures = 0;
    // The range runs from the smallest subnormal, which is the float nearest 1e-45, to the largest
    // power of ten a float can hold. Around these powers the digit count and the choice of
    // notation change, and a carry can run through all digits.
    for (int k = -45; k <= 38; ++k) {
        const std::string power = "1e" + std::to_string(k);
        float value = 0;
        std::from_chars(power.data(), power.data() + power.size(), value);
        float below = value;
        float above = value;
        for (int step = 0; step < 64; ++step) {
            Expect_Round_Trip(below, failures);
            Expect_Round_Trip(above, failures);
            // Stepping down from the smallest powers soon arrives at zero and stays there, because
            // nextafter returns its target once it is reached. Zero is then tested repeatedly,
            // which the round-trip check accepts.
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::max());
        }
    }
    EXPECT_EQ(0, failures);
}

// ---- Reader -----------------------------------------------------------------

TEST_F(MeshTest, RectangleIntoEmptyStore) {
    Read(Rectangle_Text());
    EXPECT_EQ(4, Vertex_Count);
    EXPECT_EQ(4, Face_Count);
    // The tables hold one entry more than the object declares: 4 vertices and 4 faces leave 5
    // entries in each.
    EXPECT_EQ(5u, View_Vertex.size());
    EXPECT_EQ(5u, Face.size());
    const std::array<std::array<int32_t, 3>, 4> corners{
        {{0, 1, 2}, {2, 1, 0}, {0, 2, 3}, {0, 3, 2}}};
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(corners[f], Corners(f)) << "face " << f;
    EXPECT_EQ((std::array<float, 3>{1, 1, 0}), Xyz(2));
}

TEST_F(MeshTest, LaterObjectsAreRebased) {
    Lines two_in_one = Rectangle_Text();
    const Lines second = Rectangle_Text();
    two_in_one.insert(two_in_one.end(), second.begin(), second.end());
    // The same two rectangles arrive once as two reads and once as two objects within one read.
    // Both must put the second at base 4, so its last face, written as 0, 3, 2, is stored as 4, 7,
    // 6.
    const std::vector<Lines> texts_by_call[] = {{Rectangle_Text(), Rectangle_Text()}, {two_in_one}};
    for (const auto& texts : texts_by_call) {
        Fresh_Store();
        for (const Lines& text : texts) Read(text);
        EXPECT_EQ(8, Vertex_Count);
        EXPECT_EQ(8, Face_Count);
        EXPECT_EQ(9u, View_Vertex.size());
        EXPECT_EQ(9u, Face_Order.size());
        EXPECT_EQ((std::array<int32_t, 3>{4, 5, 6}), Corners(4));
        EXPECT_EQ((std::array<int32_t, 3>{4, 7, 6}), Corners(7));
        EXPECT_EQ((std::array<float, 3>{0, 1, 0}), Xyz(7));
    }
}

TEST_F(MeshTest, ResizeKeepsEntriesAndZeroesAddedOnes) {
    // Three rectangles fill 12 entries and the tables have 13. After the reset, one rectangle
    // shrinks them to 5, so entry 4, the second rectangle's first vertex with X 0 + 100, survives
    // as the spare. The next read grows them to 9, and entry 8, which had held the third
    // rectangle's first vertex, must come back as zero and not as 100.
    for (int n = 0; n < 3; ++n) Read(Rectangle_Text(), 100);
    Vertex_Count = Face_Count = 0;  // the frame step's reset
    Read(Rectangle_Text());
    EXPECT_EQ(5u, View_Vertex.size());
    EXPECT_EQ(100.0f, View_Vertex[4].X);  // the spare entry kept from before
    Read(Rectangle_Text());
    EXPECT_EQ(9u, View_Vertex.size());
    EXPECT_EQ((std::array<float, 3>{0, 0, 0}), Xyz(8));  // dropped at the shrink, added as zero
    EXPECT_EQ((std::array<int32_t, 3>{0, 0, 0}), Corners(8));
}

// Headers alternating between large and small objects in one call: the store ends
// as resizing the tables at every header leaves it. An entry dropped at a shrink
// comes back zero at the next growth, whether it held data from before the call or
// was written since (entries 3 to 8, 30000, 32000); entries below every shrink keep
// what they held.
TEST_F(MeshTest, AlternatingHeadersLeaveTheStoreOfAResizeAtEachHeader) {
    // With the spare entry, 32767 gives tables of 32768. The later headers of 2 shrink them to 3,
    // which is below the high entries that the lines above have written.
    const std::string large = "Tri-mesh, Vertices: 32767 Faces: 32767";
    const Lines written_high = {"Vertex 0: X: 1 Y: 2 Z: 3", "Vertex 32000: X: 4 Y: 5 Z: 6",
                                "Face 0: A:0 B:0 C:0 colore: 7", "Face 30000: A:1 B:2 C:3 colore: 9"};
    struct Case {
        const char* what;
        Lines last;      // after the shared start below
        size_t entries;  // in every table afterwards
    };
    const Case cases[] = {
        {"ending large", {large}, 32768},
        {"ending small", {"Tri-mesh, Vertices: 5 Faces: 5"}, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int n = 0; n < 3; ++n) Read(Rectangle_Text(), 100);  // 13 entries of data from before
        // The reader's text does not fill these tables, so they get recognisable values by hand.
        // That shows whether the resizing treats all six tables alike, and not just the two that
        // hold the parsed vertices and faces.
        for (size_t i = 0; i < 13; ++i) {
            Model_Vertex[i].X = Screen_Point[i].Y = 50.0f + static_cast<float>(i);
            Face_Depth[i] = Face_Order[i] = 60 + static_cast<int32_t>(i);
        }
        // These must be copies and not references, since the read below overwrites and resizes the
        // tables they are compared with.
        const auto view_before = View_Vertex;
        const auto faces_before = Face;
        Vertex_Count = Face_Count = 0;  // the frame step's reset
        Lines text = {"Tri-mesh, Vertices: 8 Faces: 8", "Tri-mesh, Vertices: 2 Faces: 2", large};
        text.insert(text.end(), written_high.begin(), written_high.end());
        for (int n = 0; n < 3; ++n) text.insert(text.end(), {"Tri-mesh, Vertices: 2 Faces: 2", large});
        text.insert(text.end(), c.last.begin(), c.last.end());
        Read(text);

        for (const size_t size : {View_Vertex.size(), Model_Vertex.size(), Screen_Point.size(), Face.size(),
                                  Face_Depth.size(), Face_Order.size()})
            EXPECT_EQ(c.entries, size) << c.what;
        EXPECT_EQ((std::array<float, 3>{1, 2, 3}), Xyz(0)) << c.what;  // written, never dropped
        // Entry 0 is left out of the loop because the text writes a vertex and a face there.
        // Entries 1 and 2 lie below the smallest table, which has 2 + 1 entries, and so must still
        // hold the old data.
        for (size_t i = 1; i < c.entries; ++i) {
            SCOPED_TRACE(std::string(c.what) + ", entry " + std::to_string(i));
            const bool kept = i < 3;  // below every length the headers gave
            const Vertex_Record& v = View_Vertex[i];
            const Face_Record& f = Face[i];
            if (kept) {
                EXPECT_EQ(view_before[i].X, v.X);
                EXPECT_EQ(faces_before[i].A, f.A);
                EXPECT_EQ(faces_before[i].Red, f.Red);
                EXPECT_EQ(50.0f + static_cast<float>(i), Model_Vertex[i].X);
                EXPECT_EQ(60 + static_cast<int32_t>(i), Face_Order[i]);
            } else {
                // This asserts instead of expecting, so the first wrong entry ends the test;
                // otherwise one resizing mistake could report some thirty thousand failures.
                ASSERT_TRUE(v.X == 0 && v.Y == 0 && v.Z == 0 && f.A == 0 && f.B == 0 && f.C == 0 &&
                            f.Red == 0 && Model_Vertex[i].X == 0 && Screen_Point[i].Y == 0 &&
                            Face_Depth[i] == 0 && Face_Order[i] == 0);
            }
        }
        Expect_Store_Consistent();
    }
}

TEST_F(MeshTest, MarkersMatchInAnyCase) {
    Read({"tri-MESH, vertices: 3 fAcEs: 1", "vErTeX 0: x: 1 Y: 2 z: 3", "VERTEX 1: X: 4 Y: 5 Z: 6",
          "Vertex 2: x: 7 y: 8 z: 9", "fAcE 0: a:2 B:1 c:0 CoLoRe: 255"});
    EXPECT_EQ(3, Vertex_Count);
    EXPECT_EQ(1, Face_Count);
    EXPECT_EQ((std::array<float, 3>{7, 8, 9}), Xyz(2));
    EXPECT_EQ((std::array<int32_t, 3>{2, 1, 0}), Corners(0));
    EXPECT_EQ((std::array<int32_t, 3>{255, 0, 0}), Rgb(0));
}

TEST_F(MeshTest, BlocksOpenOnlyAtIndexZero) {
    Read(Rectangle_Text());
    Read({"Tri-mesh, Vertices: 12     Faces: 1",
          "Vertex 10: X: 5 Y: 5 Z: 5",  // no block open yet: ignored
          "Face 10: A:0 B:0 C:0",       // likewise
          "Vertex 0: X: 1 Y: 1 Z: 1",
          "Vertex 10: X: 6 Y: 6 Z: 6",  // slot base + 10, the 12-block stays open
          "Vertex 3: X: 2 Y: 2 Z: 2"});
    // The first rectangle leaves the base at 4, so index 10 lands in entry 14 and index 3 in entry
    // 7. Lines within an open block may come in any order and leave gaps.
    EXPECT_EQ((std::array<float, 3>{6, 6, 6}), Xyz(14));
    EXPECT_EQ((std::array<float, 3>{2, 2, 2}), Xyz(7));
    // A header first sets the count to the number it declares, and the base is added when the line
    // with the last index arrives. Here that would be Vertex 11, which would make the count 16.
    EXPECT_EQ(12, Vertex_Count);  // still the declared count: the block never closed
}

TEST_F(MeshTest, FaceColourSplits) {
    const struct {
        std::array<int32_t, 3> expected;
        const char* colour_field;
    } cases[] = {
        {{255, 0, 0}, " colore: 255"},
        {{255, 105, 180}, " colore: 11823615"},
        {{255, 192, 203}, ""},  // no field: the default colour, 13353215
        {{-44, -1, 0}, " colore:-300"},
        {{-1, 0, 0}, " colore:-1"},
        {{0, 0, 1}, " colore: 65536.4"},
    };
    // Red is the lowest byte, so 11823615 = 255 + 105 * 256 + 180 * 65536. Negative colours split
    // with a remainder that keeps the sign: -300 gives a red of -44 and a green of -1. A fraction
    // is rounded before the split, so 65536.4 is 65536, which is blue 1 alone.
    for (const auto& c : cases) {
        Fresh_Store();
        Read({"Tri-mesh, Vertices: 1     Faces: 1", "Vertex 0: X: 0 Y: 0 Z: 0",
              std::string("Face 0: A:0 B:0 C:0") + c.colour_field},
             0, 0, 0, 13353215);
        EXPECT_EQ(c.expected, Rgb(0)) << c.colour_field;
    }
}

TEST_F(MeshTest, CoordinatesTakeOffsets) {
    // Vertex 1 is missing on purpose: index 2 is still stored in entry 2. Its coordinates become
    // .8 + 10, -1000 + 0 and 40 - 40.
    Read({"Tri-mesh, Vertices: 3     Faces: 0", "Vertex 0: X: 0 Y: 0 Z: 0",
          "Vertex 2: X: .8 Y:-1E+3 Z: 40"},
         10, 0, -40);
    EXPECT_EQ((std::array<float, 3>{10.8f, -1000.0f, 0.0f}), Xyz(2));
}

TEST_F(MeshTest, MissingMarkerReadsFromItsLength) {
    // "Y:" is missing, so y is read from the 2nd character on: "ERTEX ..." reads 0.
    // "Z:" and "X:" are found.  " C:" is missing: read from the 3rd character, "CE 0: ..." -> 0.
    Read({"Tri-mesh, Vertices: 2     Faces: 1", "Vertex 0: X: 3 Z: 4", "Vertex 1: X: 1",
          "Face 0: A:1 B:1"});
    EXPECT_EQ((std::array<float, 3>{3, 0, 4}), Xyz(0));
    EXPECT_EQ((std::array<int32_t, 3>{1, 1, 0}), Corners(0));
    EXPECT_EQ(1, Face_Count);
}

// The reader's shortcut for plain integers must give what the full number reading gives:
// each plain text is read next to a text of the same value that only the full reading takes.
TEST_F(MeshTest, PlainIntegersReadLikeAnyNumber) {
    // The values gather round the places where a shortcut could go wrong: signs, leading zeros,
    // leading white space, nine-digit numbers, and sums at 16777216, above which a float cannot
    // hold every integer. The offsets show whether the sum is formed before or after rounding to
    // float: 16777215 + 2 differs from its float neighbours, and the extreme offsets would
    // overflow or lose digits in a careless addition.
    const struct {
        const char* plain;
        const char* full;
        int32_t offset;
    } cases[] = {
        {" 40", " 40.", 0},
        {"-2160", "-2160.0", 0},
        {"+7", " 7e0", 0},
        {"-0", " 0.0", 0},
        {" 0", "-0.", 5},
        {"000000005", " 5.", 0},
        {" 123456789", " 123456789.0", 0},
        {"\t\r\n 12", " 1.2E1", -12},
        {" 16777216", " 16777216.0", 0},
        {" 16777217", " 16777217.0", 0},
        {" 16777215", " 16777215.0", 1},
        {" 16777215", " 16777215.0", 2},
        {" 99999999", " 99999999.", -2147483647 - 1},
        {"-999999999", "-999999999.", 2147483647},
        {" 2", " 2d0", 16777214},
        {" 30", " 3D1", 16777200},
        {" 30", " 3d1", 0},
        {" 300", " 3E2", 0},
        {" 300", " 3e+2", 0},
        {" 12 X: 5", " 12. X: 5", 0},
        {" 7x", " 7.x", 0},
    };
    for (const auto& c : cases) {
        std::array<float, 3> xyz[2];
        std::array<int32_t, 3> rgb[2];
        std::array<int32_t, 3> corners[2];
        int i = 0;
        // Slot 0 of the three arrays takes the plain text and slot 1 the full reading. The number
        // also stands in the corner fields, where 40 is outside an object of two vertices; no
        // fixed result is expected there, only the same one from both ways.
        for (const std::string number : {c.plain, c.full}) {
            Fresh_Store();
            Read({"Tri-mesh, Vertices: 2     Faces: 1",
                  "Vertex 0: X:" + number + " Y:" + number + " Z:" + number,
                  "Vertex 1: X: 1 Y: 1 Z: 1",
                  "Face 0: A:" + number + " B:" + number + " C:" + number + " colore:" + number},
                 c.offset, c.offset, c.offset);
            xyz[i] = Xyz(0);
            rgb[i] = Rgb(0);
            corners[i] = Corners(0);
            ++i;
        }
        EXPECT_EQ(xyz[1], xyz[0]) << c.plain;
        EXPECT_EQ(rgb[1], rgb[0]) << c.plain;
        EXPECT_EQ(corners[1], corners[0]) << c.plain;
    }
}

// Lines in the writers' own layout are read in one pass (from strings, or from
// views into buffers as the writers hand them over); in capitals the same lines
// take the marker search. All must leave the same store, for the layout itself
// and for every near miss of it.
TEST_F(MeshTest, WritersLayoutReadsLikeTheMarkerSearch) {
    const std::string head = "Tri-mesh, Vertices: 3     Faces: 2";
    // The strings with a '\0' inside are built with explicit lengths, 25 and 32, since a literal
    // converted without one would end at that character and the case would test nothing. A line
    // added here needs no expected value, because the capitalised copy supplies it.
    const std::vector<Lines> texts = {
        Rectangle_Text(),
        {head, "Vertex 0: X: 12345 Y:-123456 Z: 1234567", "Vertex 1: X: 12 Y: 00000001 Z: 87654321",
         "Vertex 2: X: 0 Y:-9 Z: 100", "Face 0: A:0 B:1 C:2 colore: 11823615", "Face 1: A:1 B:2 C:0 colore:-99999"},
        {head, "Vertex 0: X:-2160 Y: 0 Z: 40", "Vertex 1: X: 16777217 Y:-16777217 Z: 999999999",
         "Vertex 2: X:-999999999 Y: 000000012 Z:-0", "Face 0: A:2 B:1 C:0 colore: 255",
         "Face 1:   A:0 B:02 C:1 colore:-300"},
        // out of the object, out of order, or before any block opened
        {head, "Vertex 1: X: 1 Y: 2 Z: 3", "Vertex 0: X: 4 Y: 5 Z: 6", "Vertex 3: X: 7 Y: 8 Z: 9",
         "Vertex 2: X: 1 Y: 1 Z: 1", "Face 1: A:0 B:1 C:2 colore: 5", "Face 0: A:0 B:1 C:3 colore: 5",
         "Face 0: A:0 B:1 C:2 colore: 6", "Face 05: A:2 B:1 C:0 colore: 7", "Face 2: A:0 B:0 C:0 colore: 8"},
        {"Vertex 0: X: 1 Y: 2 Z: 3", "Face 0: A:0 B:0 C:0 colore: 1", head, "Vertex 00: X: 1 Y: 2 Z: 3",
         "Vertex 2: X: 1 Y: 2 Z: 3", "Face 00: A:0 B:1 C:2 colore: 4", "Face 1: A:1 B:1 C:1 colore: 4"},
        // near misses: other numbers, blanks, signs and endings
        {head, "Vertex 0: X: 1.5 Y: 2 Z: 3", "Vertex 1: X: 1 Y: 2 Z: 3E+2", "Vertex 2: X: 1 Y: 2 Z: 3 ",
         "Face 0: A:0 B:1 C:2 colore: 1234567890", "Face 1: A:0 B:1 C:2 colore: 5.9"},
        {head, "Vertex 0: X:  1 Y: 2 Z: 3", "Vertex 1: X:+1 Y: 2 Z: 3", "Vertex 2: X: 1 Y: 2 Z: 3 X: 4",
         "Face 0: A: 1 B:1 C:2 colore: 1", "Face 1: A:0 B:1 C:2 colore: 5 colore: 6"},
        {head, "Vertex 0: X: 1 Y: 2", "Vertex 1: X: 1 Y: 2 Z:", "Vertex 2: X:1 Y: 2 Z: 3",
         "Face 0: A:0 B:1 C:2", "Face 1: A:0 B:1 C:2 colore:", "Face 1: A:0 B:1 C:2 colore:7"},
        {head, "Vertex 0:  X: 1 Y: 2 Z: 3", "Vertex 1: X: 0000000001 Y: 2 Z: 3", "Vertex 2: X: 1 Y: 2 Z: 3",
         "Face 0:A:0 B:1 C:2 colore: 1", "Face 1: A:0  B:1 C:2 colore: 9", "Face 1: A:1 B:1 C:2 colore: 3"},
        {head, std::string("Vertex 0: X: 1 Y: 2 Z: 3\0", 25), "Vertex 1: X: 1 Y: 2 Z: 3",
         "Vertex 2: X: 1 Y: 2 Z: 3", std::string("Face 0: A:0 B:1 C:2 colore: 1\0 2", 32),
         "Face 1: A:0 B:1 C:2 colore: 2"},
    };
    // Capitals change the spelling of the markers and not the meaning of the text, since markers
    // match in any case and the numbers read the same with a capital E. The line's length and the
    // place of each field stay as they were.
    const auto capitals = [](Lines lines) {
        for (std::string& line : lines)
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return lines;
    };
    // Each line in a buffer of its own, its '\0' followed by stray digits.
    const auto read_views = [](const Lines& lines, int32_t offset) {
        std::vector<std::string> buffers;
        std::vector<std::string_view> views;
        // All buffers are built before the first view is taken. A growing vector moves its
        // strings, and a short string keeps its characters inside itself, so views taken during
        // this loop could be left dangling.
        for (const std::string& line : lines) buffers.push_back(line + '\0' + "7777777");
        // The view ends before the added '\0' and the sevens. A reader that ran past the end of
        // its line would pick up those digits, and the stored number would differ from the
        // capitalised reading.
        for (size_t i = 0; i < lines.size(); ++i) views.emplace_back(buffers[i].data(), lines[i].size());
        Read_Mesh_Lines(views, offset, -offset, offset, 13353215);
    };
    // The largest offset brings small coordinates up to the limit of exact float integers:
    // 16777200 + 16 is 16777216, and from there on neighbouring sums may share one float. Y takes
    // the negated offset, so both signs are covered.
    for (const int32_t offset : {0, 7, 16777200}) {
        for (size_t t = 0; t < texts.size(); ++t) {
            for (const bool as_views : {false, true}) {
                Fresh_Store();
                if (as_views)
                    read_views(texts[t], offset);
                else
                    Read(texts[t], offset, -offset, offset, 13353215);
                // The result has to be copied out, because the second reading uses the same global
                // store after emptying it.
                const std::vector<Vertex_Record> vertices = View_Vertex;
                const std::vector<Face_Record> faces = Face;
                const int32_t vertex_count = Vertex_Count, face_count = Face_Count;
                Fresh_Store();
                Read(capitals(texts[t]), offset, -offset, offset, 13353215);
                const auto where = "text " + std::to_string(t) + ", offset " + std::to_string(offset) +
                                   (as_views ? ", as views" : "");
                EXPECT_EQ(vertex_count, Vertex_Count) << where;
                EXPECT_EQ(face_count, Face_Count) << where;
                ASSERT_EQ(vertices.size(), View_Vertex.size()) << where;
                ASSERT_EQ(faces.size(), Face.size()) << where;
                for (size_t v = 0; v < vertices.size(); ++v)
                    EXPECT_EQ((std::array<float, 3>{vertices[v].X, vertices[v].Y, vertices[v].Z}), Xyz(v))
                        << where << ", vertex " << v;
                for (size_t f = 0; f < faces.size(); ++f) {
                    EXPECT_EQ((std::array<int32_t, 3>{faces[f].A, faces[f].B, faces[f].C}), Corners(f))
                        << where << ", face " << f;
                    EXPECT_EQ((std::array<int32_t, 3>{faces[f].Red, faces[f].Green, faces[f].Blue}), Rgb(f))
                        << where << ", face " << f;
                }
            }
        }
    }
}

// Lines too long for the colon mask are searched byte by byte, to the same effect.
TEST_F(MeshTest, LongLinesReadLikeShortOnes) {
    const std::string tail(70, ' ');
    Lines padded = Rectangle_Text();
    for (std::string& line : padded) line = line + tail;
    padded[6] = "face 0: " + tail + "a:0 b:1 c:2 COLORE: 11823615";
    Read(Rectangle_Text());
    // This line comes without a header, so it belongs to no object. Both stores get it after their
    // rectangle, and its second X marker stands more than 70 characters in.
    Read({"Vertex 0: X: 1 Y: 2 Z: 3" + tail + "X: 9"});
    const std::vector<Face_Record> faces = Face;
    const std::vector<Vertex_Record> vertices = View_Vertex;
    Fresh_Store();
    Read(padded);
    Read({"Vertex 0: X: 1 Y: 2 Z: 3" + tail + "X: 9"});
    ASSERT_EQ(faces.size(), Face.size());
    ASSERT_EQ(vertices.size(), View_Vertex.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        EXPECT_EQ(faces[f].A, Face[f].A) << f;
        EXPECT_EQ(faces[f].Red, Face[f].Red) << f;
        EXPECT_EQ(faces[f].Blue, Face[f].Blue) << f;
    }
    for (size_t v = 0; v < vertices.size(); ++v) EXPECT_EQ(vertices[v].Y, View_Vertex[v].Y) << v;
}

TEST_F(MeshTest, NameOnlyTextChangesNothing) {
    Read(Rectangle_Text());
    Read({"Named Object: \"Rettangolo\""});
    EXPECT_EQ(4, Vertex_Count);
    EXPECT_EQ(4, Face_Count);
    EXPECT_EQ(5u, View_Vertex.size());
    EXPECT_EQ(5u, Face.size());
}

// Each case is read after one well-formed rectangle (bases 4 and 4).
TEST_F(MeshTest, MalformedTextStaysInsideTheTables) {
    const Lines rectangle = Rectangle_Text();
    // Position 3 is right after Vertex 0 and position 7 right after Face 0, so the bad line meets
    // a block that is already open. The proper lines follow it and must still complete the object.
    const auto rectangle_with = [&](size_t at, const std::string& line) {
        Lines text = rectangle;
        text.insert(text.begin() + static_cast<long>(at), line);
        return text;
    };
    const auto rectangle_without = [&](size_t at) {
        Lines text = rectangle;
        text.erase(text.begin() + static_cast<long>(at));
        return text;
    };
    // The counts show which blocks were completed. Without the last face line the vertices reach 4
    // + 4 while the face count stays at the declared 4; without Vertex 3 it is the other way
    // round. A header with a negative or huge count is ignored with the lines that depend on it,
    // so the table stays at 5 entries. A count of NaN reads as 0, which is accepted: the vertex
    // count becomes 0 and the table has 4 + 0 + 1 entries.
    const struct {
        int32_t vertex_count;
        int32_t face_count;
        size_t vertex_table;
        const char* what;
        Lines text;
    } cases[] = {
        {4, 4, 5, "vertex line before any header", {"Vertex 0: X: 9", "Vertex 1: X: 9"}},
        {4, 4, 5, "face line before any header", {"Face 0: A:0 B:1 C:2"}},
        {8, 8, 9, "vertex index beyond the declared count", rectangle_with(3, "Vertex 7: X: 9")},
        {8, 8, 9, "negative vertex index", rectangle_with(3, "Vertex -1: X: 9")},
        {8, 8, 9, "face index beyond the declared count", rectangle_with(7, "Face 9: A:0 B:1 C:2")},
        {8, 8, 9, "corner beyond its object", rectangle_with(7, "Face 1: A:0 B:1 C:4")},
        {4, 4, 5, "header count 1e9", {"Tri-mesh, Vertices: 1E+9 Faces: 4", "Vertex 0: X: 9"}},
        {4, 4, 5, "count 1E+9999", {"Tri-mesh, Vertices: 4 Faces: 1E+9999", "Vertex 0: X: 9"}},
        {4, 4, 5, "negative header count", {"Tri-mesh, Vertices: -4 Faces: 4", "Vertex 0: X: 9"}},
        {0, 4, 5, "NaN count reads 0", {"Tri-mesh, Vertices: NaN Faces: 4", "Face 0: A:0 B:1 C:2"}},
        {8, 4, 9, "last face line missing", rectangle_without(9)},
        {4, 8, 9, "vertex lines missing", rectangle_without(5)},
        {8, 8, 9, "object after an ignored header",
         [&] {
             Lines text{"Tri-mesh, Vertices: 2E+9     Faces: 4", "Vertex 0: X: 9"};
             text.insert(text.end(), rectangle.begin(), rectangle.end());
             return text;
         }()},
    };
    for (const auto& c : cases) {
        Fresh_Store();
        Read(rectangle);
        Read(c.text);
        EXPECT_EQ(c.vertex_count, Vertex_Count) << c.what;
        EXPECT_EQ(c.face_count, Face_Count) << c.what;
        EXPECT_EQ(c.vertex_table, View_Vertex.size()) << c.what;
        EXPECT_EQ((std::array<float, 3>{0, 1, 0}), Xyz(3)) << c.what;  // the first object untouched
        // With 5 entries, the spare one is exactly where the next object's vertex 0 would go.
        // Several cases carry an X of 9, so a line that should have been ignored would show up
        // here.
        if (c.vertex_table == 5) {
            EXPECT_EQ(0.0f, View_Vertex[4].X) << c.what;  // and the spare entry
        }
        Expect_Store_Consistent();
    }
}

TEST_F(MeshTest, IncompleteObjectThenSmallerOne) {
    Read(Rectangle_Text());
    // All 8 vertices are given but only 6 of the 12 faces, so the face block is still open when
    // the next header comes. Corners 5, 6 and 7 are stored as 9, 10 and 11, which is valid in this
    // object's table of 4 + 8 + 1 entries.
    Lines text{"Tri-mesh, Vertices: 8     Faces: 12"};
    for (int v = 0; v < 8; ++v) text.push_back("Vertex " + std::to_string(v) + ": X: 1 Y: 1 Z: 1");
    for (int f = 0; f < 6; ++f) text.push_back("Face " + std::to_string(f) + ": A:5 B:6 C:7");
    // The next object keeps the unclosed bases, so its tables end below the faces above.
    text.insert(text.end(), {"Tri-mesh, Vertices: 2     Faces: 6", "Vertex 0: X: 2 Y: 2 Z: 2",
                             "Vertex 1: X: 3 Y: 3 Z: 3", "Face 5: A:0 B:1 C:1"});
    Read(text);
    // Both counts start from the first rectangle's 4 and not from the unfinished object's: 4 + 2
    // vertices and 4 + 6 faces. The vertex table then ends at 7 entries, so corners 9 to 11 would
    // point outside it and have to be cleared.
    EXPECT_EQ(6, Vertex_Count);
    EXPECT_EQ(10, Face_Count);
    EXPECT_EQ(7u, View_Vertex.size());
    // The open face block takes the header line itself as face 0 (no markers: all 0).
    EXPECT_EQ((std::array<int32_t, 3>{4, 4, 4}), Corners(4));
    for (size_t f = 5; f < 9; ++f)  // were 9, 10, 11: past the smaller vertex tables
        EXPECT_EQ((std::array<int32_t, 3>{0, 0, 0}), Corners(f));
    // Face 5 goes to entry 4 + 5 with its corners 0, 1, 1 raised by 4. As the last declared index
    // it also closes the block.
    EXPECT_EQ((std::array<int32_t, 3>{4, 5, 5}), Corners(9));
    EXPECT_EQ((std::array<int32_t, 3>{2, 1, 0}), Corners(1));
    Expect_Store_Consistent();
}

TEST_F(MeshTest, StrangeEntryCountsAreNotTrusted) {
    // The counts are plain globals that the reader takes its base from, so a bad value could lead
    // to a write before the tables or past them. A negative count ends as 0, and a full store must
    // not grow beyond its capacity.
    Vertex_Count = -7;
    Read(Rectangle_Text());
    EXPECT_EQ(0, Vertex_Count);
    Expect_Store_Consistent();
    Vertex_Count = Store_Capacity;
    Read(Rectangle_Text());
    EXPECT_TRUE(View_Vertex.size() <= static_cast<size_t>(Store_Capacity));
    Expect_Store_Consistent();
}

// ---- Writers ----------------------------------------------------------------

TEST_F(MeshTest, RectangleLines) {
    // Three corners are enough, as the fourth is V2 + V0 - V1, here (0, 40, 40). The store already
    // holds a rectangle, so the written text keeps its own indices from 0 while the stored
    // vertices begin at entry 4.
    const std::array<Corner_Point, 3> corners{{{0, 0, 40}, {40, 0, 40}, {40, 40, 40}}};
    Read(Rectangle_Text());
    Write_Rectangle(corners, 11823615, 0);
    const Lines expected{"Named Object: \"Rettangolo\"",
                         "Tri-mesh, Vertices: 4     Faces: 4",
                         "Vertex 0: X: 0 Y: 0 Z: 40",
                         "Vertex 1: X: 40 Y: 0 Z: 40",
                         "Vertex 2: X: 40 Y: 40 Z: 40",
                         "Vertex 3: X: 0 Y: 40 Z: 40",
                         "Face 0:   A:0 B:1 C:2 colore: 11823615",
                         "Face 1:   A:2 B:1 C:0 colore: 0",
                         "Face 2:   A:0 B:2 C:3 colore: 11823615",
                         "Face 3:   A:0 B:3 C:2 colore: 0"};
    const auto written = Last_Written_Lines();
    EXPECT_EQ(expected, Lines(written.begin(), written.end()));
    EXPECT_EQ(8, Vertex_Count);
    EXPECT_EQ(8, Face_Count);
    EXPECT_EQ((std::array<float, 3>{0, 40, 40}), Xyz(7));
    EXPECT_EQ((std::array<int32_t, 3>{0, 0, 0}), Rgb(5));
}

TEST_F(MeshTest, BoxLines) {
    // The first three points give the base, whose fourth corner is P2 + P0 - P1 = (0, 1, 0). P3
    // gives the depth: P3 - P2 = (0, 0, 2) is added to the base corners to make vertices 4 to 7.
    // The second colour goes to faces 4 and 5, which join only those four, and the first colour to
    // the other ten.
    const std::array<Corner_Point, 4> corners{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 2}}};
    Write_Box(corners, 100, 255);
    const Lines expected{"Named Object: \"Parallelepipedo\"",
                         "Tri-mesh, Vertices: 8     Faces: 12",
                         "Vertex 0: X: 0 Y: 0 Z: 0",
                         "Vertex 1: X: 1 Y: 0 Z: 0",
                         "Vertex 2: X: 1 Y: 1 Z: 0",
                         "Vertex 3: X: 0 Y: 1 Z: 0",
                         "Vertex 4: X: 1 Y: 1 Z: 2",
                         "Vertex 5: X: 1 Y: 0 Z: 2",
                         "Vertex 6: X: 0 Y: 0 Z: 2",
                         "Vertex 7: X: 0 Y: 1 Z: 2",
                         "Face 0: A:1 B:0 C:3 colore: 100",
                         "Face 1: A:2 B:1 C:3 colore: 100",
                         "Face 2: A:5 B:1 C:2 colore: 100",
                         "Face 3: A:4 B:5 C:2 colore: 100",
                         "Face 4: A:5 B:4 C:7 colore: 255",
                         "Face 5: A:5 B:7 C:6 colore: 255",
                         "Face 6: A:6 B:3 C:0 colore: 100",
                         "Face 7: A:6 B:7 C:3 colore: 100",
                         "Face 8: A:0 B:1 C:6 colore: 100",
                         "Face 9: A:1 B:5 C:6 colore: 100",
                         "Face 10: A:3 B:7 C:2 colore: 100",
                         "Face 11: A:4 B:2 C:7 colore: 100"};
    const auto written = Last_Written_Lines();
    EXPECT_EQ(expected, Lines(written.begin(), written.end()));
    EXPECT_EQ(8, Vertex_Count);
    EXPECT_EQ(12, Face_Count);
    EXPECT_EQ((std::array<int32_t, 3>{255, 0, 0}), Rgb(4));
    EXPECT_EQ((std::array<int32_t, 3>{100, 0, 0}), Rgb(11));
}

TEST_F(MeshTest, WrittenCoordinatesReadBack) {
    const std::array<Corner_Point, 3> corners{
        {{-2160, 0.8f, 40}, {-2120, 0.8f, 40}, {-2120, 40, 40}}};
    Write_Rectangle(corners, 1, 0);
    EXPECT_EQ("Vertex 0: X:-2160 Y: .8 Z: 40", Last_Written_Lines()[2]);
    // The comparison is exact because the text " .8" has to read back to the very float it was
    // written from, even though 0.8 has no exact binary form.
    EXPECT_EQ((std::array<float, 3>{-2160, 0.8f, 40}), Xyz(0));
    EXPECT_EQ((std::array<float, 3>{-2160, 40, 40}), Xyz(3));  // V2 + V0 - V1
}

TEST_F(MeshTest, LogReceivesEveryWriterText) {
    Lines log;
    Mesh_Text_Log = &log;
    const std::array<Corner_Point, 3> rectangle{};
    const std::array<Corner_Point, 4> box{};
    Write_Rectangle(rectangle, 0, 0);
    Write_Box(box, 0, 0);
    // The log gathers across calls: a rectangle takes 2 + 4 + 4 = 10 lines and a box 2 + 8 + 12 =
    // 22, so the box begins at index 10.
    ASSERT_EQ(32u, log.size());
    EXPECT_EQ("Named Object: \"Rettangolo\"", log[0]);
    EXPECT_EQ("Named Object: \"Parallelepipedo\"", log[10]);
    EXPECT_EQ(12, Face_Count - 4);  // a flat box still gives twelve faces
}

// ---- Builders ---------------------------------------------------------------

class BuilderTest : public MeshTest {
protected:
    void SetUp() override {
        // The raster is created anew for each test, with rows 1 to 7 and columns 1 to 108 as the
        // image. SetUp runs the base's reset directly, because overriding it hides the base
        // version.
        Fresh_Store();
        raster.Create(7, 108);
    }
    void Build_Floor() { Build_Floor_Grid(-2160, -140, 108, 7, 40, 40); }
    void Build_Boxes() { Build_Dot_Boxes(raster, -2150, -130, 108, 7, 40); }
    Dot_Matrix raster;
};

TEST_F(BuilderTest, FloorTilesAndChequer) {
    Build_Floor();
    // There are 108 * 7 = 756 tiles of 4 vertices and 4 faces each. The far corner follows from
    // the same numbers: -2160 + 108 * 40 = 2160 and -140 + 7 * 40 = 140.
    EXPECT_EQ(3024, Vertex_Count);
    EXPECT_EQ(3024, Face_Count);
    EXPECT_EQ((std::array<float, 3>{-2160, -140, 40}), Xyz(0));
    EXPECT_EQ((std::array<float, 3>{-2120, -140, 40}), Xyz(1));
    EXPECT_EQ((std::array<float, 3>{-2120, -100, 40}), Xyz(2));
    EXPECT_EQ((std::array<float, 3>{-2160, -100, 40}), Xyz(3));
    EXPECT_EQ((std::array<float, 3>{2160, 140, 40}), Xyz(4 * 755 + 2));
    const struct {
        std::array<int32_t, 3> expected;
        size_t row, column;
    } tiles[] = {
        {{255, 105, 180}, 0, 0},
        {{255, 192, 203}, 0, 1},
        {{255, 192, 203}, 1, 0},
        {{255, 105, 180}, 1, 1},
    };
    for (const auto& t : tiles) {
        // Tiles are stored row by row with four faces each, so row 1, column 1 begins at face 4 *
        // 109 = 436. The face after it is the same triangle seen from behind, which is black on
        // both tile colours.
        const size_t face = 4 * (t.row * 108 + t.column);
        EXPECT_EQ(t.expected, Rgb(face)) << t.row << "," << t.column;
        EXPECT_EQ((std::array<int32_t, 3>{0, 0, 0}), Rgb(face + 1));
    }
}

TEST_F(BuilderTest, QuickModeOneLeavesTheFloorOut) {
    const struct {
        int32_t expected_faces;
        int32_t quick_mode;
    } cases[] = {{0, 1}, {3024, 0}, {3024, 2}};
    for (const auto& c : cases) {
        Fresh_Store();
        // This has to come after Fresh_Store, which sets the mode back to 0. The third case shows
        // that 1 alone leaves the floor out, and that other values above zero do not. The box's 12
        // faces are there in every case.
        Quick_Mode = c.quick_mode;
        raster(1, 1) = 1;
        Build_Floor();
        EXPECT_EQ(c.expected_faces, Face_Count) << c.quick_mode;
        Build_Boxes();
        EXPECT_EQ(c.expected_faces + 12, Face_Count) << c.quick_mode;
    }
}

TEST_F(BuilderTest, FlatBoxAtFirstCell) {
    raster(1, 1) = 1;
    Build_Boxes();
    EXPECT_EQ(8, Vertex_Count);
    EXPECT_EQ(12, Face_Count);
    EXPECT_EQ((std::array<float, 3>{-2150, -130, 0}), Xyz(0));
    // A cell is 40 wide but its box only 0.8 of that, or 32, which leaves a gap between
    // neighbouring boxes: -2150 + 32 = -2118.
    EXPECT_EQ((std::array<float, 3>{-2118, -98, 0}), Xyz(2));
    EXPECT_EQ((std::array<float, 3>{-2118, -98, 0}), Xyz(4));  // P3 = P2: no depth
    EXPECT_EQ((std::array<float, 3>{-2150, -130, 0}), Xyz(6));
    EXPECT_EQ("Vertex 1: X:-2118 Y:-130 Z: 0", Last_Written_Lines()[3]);  // side written as 32
    EXPECT_EQ((std::array<int32_t, 3>{100, 0, 0}), Rgb(0));
    EXPECT_EQ((std::array<int32_t, 3>{255, 0, 0}), Rgb(4));
}

TEST_F(BuilderTest, DeepBoxAtRowSixColumnEleven) {
    raster(6, 11) = 1;
    Build_Boxes();
    EXPECT_EQ(8, Vertex_Count);
    // The place comes from the 1-based cell: -2150 + 10 * 40 = -1750 and -130 + 5 * 40 = 70. The
    // depth of 10 is the column less one, as are the 0 for column 1 and the 107 for column 108 in
    // the other tests here.
    EXPECT_EQ((std::array<float, 3>{-1750, 70, 0}), Xyz(0));
    EXPECT_EQ((std::array<float, 3>{-1718, 102, 10}), Xyz(4));
    EXPECT_EQ((std::array<float, 3>{-1750, 70, 10}), Xyz(6));
    EXPECT_EQ((std::array<int32_t, 3>{255, 120, 120}), Rgb(0));
}

// The rows of any sign colour are shaded from it as red's are: 100/255 of it in
// the top row, growing and paling toward white below; the backs wear it.
TEST_F(BuilderTest, BoxesAreShadedFromTheSignColour) {
    // The bottom-row values equal 220/255 of each channel plus 144, held at 255. For 51, 102 and
    // 153 that is 44 + 144 = 188, 88 + 144 = 232, and 132 + 144 = 276, which becomes 255. Black
    // and white test the two ends, where there is nothing to scale or no room to grow.
    const struct {
        std::array<int32_t, 3> colour, top_row, bottom_row;
    } cases[] = {
        {{255, 0, 0}, {100, 0, 0}, {255, 144, 144}},
        {{0, 255, 0}, {0, 100, 0}, {144, 255, 144}},
        {{0, 0, 0}, {0, 0, 0}, {144, 144, 144}},
        {{255, 255, 255}, {100, 100, 100}, {255, 255, 255}},
        {{255, 191, 0}, {100, 75, 0}, {255, 255, 144}},
        {{51, 102, 153}, {20, 40, 60}, {188, 232, 255}},
    };
    for (const auto& c : cases) {
        Fresh_Store();
        Sign_Colour = Bgr(c.colour[0], c.colour[1], c.colour[2]);
        raster(1, 1) = raster(7, 1) = 1;
        Build_Boxes();
        // The top cell's box comes first, with faces 0 to 11, and the bottom cell's begins at 12.
        // Faces 4 and 16 are the first of each box's far side, which takes the sign colour
        // unshaded.
        EXPECT_EQ(c.top_row, Rgb(0)) << Sign_Colour;
        EXPECT_EQ(c.colour, Rgb(4)) << Sign_Colour;
        EXPECT_EQ(c.bottom_row, Rgb(12)) << Sign_Colour;
        EXPECT_EQ(c.colour, Rgb(16)) << Sign_Colour;
    }
    // The colour outlives the test, and other builder tests expect red shades, so it is put back.
    // The checks above are all EXPECTs, so this line is reached even when one fails.
    Sign_Colour = Red_Sign;
}

TEST_F(BuilderTest, OnlyCellsEqualToOneAreLit) {
    // With the floor left out, a single vertex in the store can only come from a cell wrongly
    // taken as lit.
    Quick_Mode = 1;
    raster(1, 1) = 2;
    raster(2, 5) = -1;
    raster(7, 108) = 1000;
    raster(0, 0) = 1;   // row 0 and column 0 are not part of the image
    raster(0, 3) = 1;
    raster(3, 0) = 1;
    Build_Floor();
    Build_Boxes();
    EXPECT_EQ(0, Vertex_Count);
    EXPECT_EQ(0, Face_Count);
}

TEST_F(BuilderTest, StoreOrderTilesThenBoxesRowByRow) {
    // The cells are set out of order on purpose: the store must follow the raster's rows, so row
    // 1, column 2 comes before row 2, column 1 although it was set later.
    raster(2, 1) = 1;
    raster(1, 2) = 1;
    raster(7, 108) = 1;
    Build_Floor();
    Build_Boxes();
    EXPECT_EQ(3024 + 24, Vertex_Count);
    EXPECT_EQ((std::array<float, 3>{2120, 100, 40}), Xyz(3020));      // last tile
    EXPECT_EQ((std::array<float, 3>{-2110, -130, 0}), Xyz(3024));     // row 1, column 2
    EXPECT_EQ((std::array<float, 3>{-2150, -90, 0}), Xyz(3032));      // row 2, column 1
    EXPECT_EQ((std::array<float, 3>{2130, 110, 0}), Xyz(3040));       // row 7, column 108
    EXPECT_EQ((std::array<float, 3>{2162, 142, 107}), Xyz(3044));
}

TEST_F(BuilderTest, CellsOutsideTheRasterAreDark) {
    // The builder is still asked for 108 by 7 cells, so almost all of its lookups fall outside
    // this small raster. The lit cell is its last one, where an index off by one would show.
    raster.Create(2, 3);
    raster(2, 3) = 1;
    Build_Boxes();
    EXPECT_EQ(8, Vertex_Count);
    Dot_Matrix none;  // never created
    Build_Dot_Boxes(none, 0, 0, 108, 7, 40);
    EXPECT_EQ(8, Vertex_Count);
}

TEST_F(BuilderTest, CountsOfZeroOrLessBuildNothing) {
    raster(1, 1) = 1;
    Build_Floor_Grid(0, 0, 0, 7, 40, 40);
    Build_Floor_Grid(0, 0, 108, -1, 40, 40);
    Build_Dot_Boxes(raster, 0, 0, -5, 7, 40);
    EXPECT_EQ(0, Vertex_Count);
}

TEST_F(BuilderTest, HugeGridStopsWhenTheStoreIsFull) {
    Build_Floor_Grid(0, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                     std::numeric_limits<int32_t>::max(), 0);
    // Both counts are the largest int32, so only the store's capacity can end the work. Tiles go
    // in whole, four vertices at a time, and one table entry stays spare, so the count stops
    // between one and four below the capacity.
    EXPECT_LE(Vertex_Count, Store_Capacity);
    EXPECT_GT(Vertex_Count, Store_Capacity - 5);
    Expect_Store_Consistent();
}

}  // namespace

TEST(RoundToInt32, NearestTiesToEvenAndDefinedAtTheEdges) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        int32_t expected;
        long double value;
    } cases[] = {
        {2, 2.5L},          {4, 3.5L},           {-2, -2.5L},        {0, -0.5L},
        {0, 0.4999999L},    {1, 0.5000001L},     {-3, -2.5000001L},  {0, 1e-300L},
        {0, std::numeric_limits<long double>::quiet_NaN()},          {highest, inf},
        {lowest, -inf},     {highest, 3e9L},     {lowest, -3e9L},    {highest, 2147483647.4L},
        {2147483646, 2147483646.5L},             {lowest, -2147483648.6L},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Round_To_Int32(c.value)) << static_cast<double>(c.value);
        // Every case is near a double of the same rounding: the double path agrees.
        EXPECT_EQ(c.expected, Round_To_Int32(static_cast<double>(c.value))) << static_cast<double>(c.value);
    }
}
