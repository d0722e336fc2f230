// The mesh text reader: appends the objects of a mesh text to the store.
#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "mesh/lines.h"
#include "mesh/mesh.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// Windows-1252 upper-casing, letters with accents too: markers match in any case.
constexpr std::array<char, 256> Upper_Case = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        table[static_cast<size_t>(c)] = static_cast<char>(lower ? c - 0x20 : c);
    }
    table[0x9A] = static_cast<char>(0x8A);
    table[0x9C] = static_cast<char>(0x8C);
    table[0x9E] = static_cast<char>(0x8E);
    table[0xFF] = static_cast<char>(0x9F);
    return table;
}();

constexpr bool Is_Upper_Letter(char c) { return c >= 'A' && c <= 'Z'; }

// Byte c, upper-cased, is the marker byte: markers are upper-case ASCII, so lines need no copy.
constexpr bool Same_Upper(char c, char marker_byte) {
    return Is_Upper_Letter(marker_byte) ? (c | 0x20) == (marker_byte | 0x20) : c == marker_byte;
}

static_assert([] {
    for (int m = 0; m < 128; ++m) {
        if (m >= 'a' && m <= 'z') continue;  // never in a marker
        for (int c = 0; c < 256; ++c)
            if ((Upper_Case[static_cast<size_t>(c)] == static_cast<char>(m)) !=
                Same_Upper(static_cast<char>(c), static_cast<char>(m)))
                return false;
    }
    return true;
}());

// Numbers are read from the line itself: of their bytes upper-casing turns only e, d (to E, D).
constexpr bool Number_Byte(char c) {
    return std::string_view(" \t\r\n+-.0123456789EeDd").find(c) != npos;
}

static_assert([] {
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const char upper = Upper_Case[static_cast<size_t>(c)];
        if (byte == 'e' || byte == 'd') {
            if (upper != byte - 0x20) return false;
        } else if (upper != byte && (Number_Byte(byte) || Number_Byte(upper))) {
            return false;
        }
    }
    return true;
}());

// Markers are upper-case ASCII and match in any case, as if the line were upper-cased.
constexpr std::string_view Header_Start = "TRI-MESH,";
constexpr std::string_view Vertices_Field = "VERTICES:";
constexpr std::string_view Faces_Field = "FACES:";
constexpr std::string_view Vertex_Start = "VERTEX 0";
constexpr std::string_view Vertex_Word = "VERTEX";
constexpr std::string_view Vertex_Field = "VERTEX ";
constexpr std::string_view X_Field = "X:";
constexpr std::string_view Y_Field = "Y:";
constexpr std::string_view Z_Field = "Z:";
constexpr std::string_view Face_Start = "FACE 0";
constexpr std::string_view Face_Word = "FACE";
constexpr std::string_view Face_Field = "FACE ";
constexpr std::string_view A_Field = " A:";
constexpr std::string_view B_Field = " B:";
constexpr std::string_view C_Field = " C:";
constexpr std::string_view Colour_Field = "COLORE:";

// Whether marker stands at text position `at`; the caller made sure it fits.
bool Marker_At(std::string_view line, size_t at, std::string_view marker) {
    for (size_t i = 0; i < marker.size(); ++i)
        if (!Same_Upper(line[at + i], marker[i])) return false;
    return true;
}

bool Starts_With(std::string_view line, std::string_view marker) {
    return line.size() >= marker.size() && Marker_At(line, 0, marker);
}

// Position just past the first occurrence of marker, or npos.
size_t Past(std::string_view line, std::string_view marker) {
    for (size_t at = 0; at + marker.size() <= line.size(); ++at)
        if (Marker_At(line, at, marker)) return at + marker.size();
    return npos;
}

bool Contains(std::string_view line, std::string_view marker) { return Past(line, marker) != npos; }

// Where the number after marker starts; a missing one reads from position (1-based) its length.
size_t Number_Start(std::string_view marker, size_t past) {
    return past == npos ? marker.size() - 1 : past;
}

inline bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Round_To_Int32 gives a whole long double back unchanged only with a 64-bit mantissa.
constexpr bool Exact_Whole_Numbers = std::numeric_limits<long double>::digits >= 64;
constexpr int Plain_Digits = 9;  // below 2^31, and exact in every real type used

inline bool Goes_On_Number(char c) {
    return c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// 1 to Plain_Digits digits at p, their value; p moves past the digits.
inline bool Take_Digits(const char*& p, int32_t& value) {
    const char* const first = p;
    uint32_t magnitude = 0;  // may wrap past 9 digits, which are turned down
    for (unsigned digit; (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
        magnitude = magnitude * 10 + digit;
    if (p == first || p - first > Plain_Digits) return false;
    value = static_cast<int32_t>(magnitude);
    return true;
}

// Blanks, a sign, 1 to Plain_Digits digits and nothing going on: read as Read_Number reads it.
inline bool Plain_Integer(std::string_view line, size_t from, int32_t& value) {
    if constexpr (!Exact_Whole_Numbers) return false;
    if (from > line.size()) return false;
    const char* text = line.data() + from;
    while (Is_Blank(*text)) ++text;
    const char sign = *text;
    if (sign == '+' || sign == '-') ++text;
    int32_t magnitude;
    if (!Take_Digits(text, magnitude) || Goes_On_Number(*text)) return false;
    value = sign == '-' ? -magnitude : magnitude;
    return true;
}

long double Number_From(std::string_view line, size_t from) {
    return from < line.size() ? Read_Number(line.substr(from)) : 0;
}

inline int32_t Integer_From(std::string_view line, size_t from) {
    int32_t value;
    if (Plain_Integer(line, from, value)) return value;
    return Round_To_Int32(Number_From(line, from));
}

// Up to 2^24 every integer is a float, so the sum needs no rounding on either path.
constexpr int64_t Exact_Float_Integers = int64_t{1} << 24;

// A coordinate read as a whole number (Plain_Integer's), plus its offset.
inline float Whole_Coordinate(int32_t offset, int32_t value) {
    const int64_t sum = int64_t{offset} + value;
    if (sum >= -Exact_Float_Integers && sum <= Exact_Float_Integers) return static_cast<float>(sum);
    return static_cast<float>(static_cast<long double>(offset) + value);
}

inline float Offset_Coordinate(int32_t offset, std::string_view line, size_t from) {
    int32_t value;
    if (Plain_Integer(line, from, value)) return Whole_Coordinate(offset, value);
    return static_cast<float>(static_cast<long double>(offset) + Number_From(line, from));
}

// The tables of one group (the vertex tables, or the face tables), sized at each
// header to a length, keeping the entries below it and zeroing those added. The
// first shrink in a call resizes them; after it a header only moves the length and
// the tables keep their entries past it, so alternating large and small headers do
// not zero the same entries again and again: a regrowth zeroes the entries kept
// from before that shrink (once) and those written since, found by their marks.
template <typename Written, typename... Others>
class Table_Group {
public:
    explicit Table_Group(std::vector<Written>& written, std::vector<Others>&... others)
        : written_(written), others_(others...), length_(written.size()) {}
    ~Table_Group() {
        if (lazy_) Clear_Marks();
    }
    Table_Group(const Table_Group&) = delete;
    Table_Group& operator=(const Table_Group&) = delete;

    void Resize(size_t length) {
        if (!lazy_) {
            if (length < written_.size()) {
                lazy_ = true;
                unmarked_end_ = length;
            }
            Resize_All(length);
        } else {
            if (length > length_) Zero_From(length_);
            if (length > written_.size()) Resize_All(length);  // added entries are zero
        }
        length_ = length;
    }

    // The written table's entry at index, below the length.
    Written& Entry(size_t index) {
        if (lazy_) Mark(index);
        return written_[index];
    }

    // At the end of the call: the tables end at the length.
    void Finish() {
        if (lazy_) Resize_All(length_);
    }

private:
    static constexpr size_t Words = Store_Capacity / 64;

    // A bit per entry written since the group became lazy, and a bit per word of
    // those with a bit set; kept between calls (all clear) so no call allocates.
    struct Marks {
        std::array<uint64_t, Words> entries{};
        std::array<uint64_t, Words / 64> words{};
    };
    static Marks& Shared_Marks() {
        thread_local Marks marks;
        return marks;
    }

    void Mark(size_t index) {
        const size_t word = index / 64;
        marks_.entries[word] |= uint64_t{1} << (index % 64);
        marks_.words[word / 64] |= uint64_t{1} << (word % 64);
    }

    void Clear_Marks() {
        for (size_t group = 0; group < marks_.words.size(); ++group)
            for (uint64_t words = std::exchange(marks_.words[group], 0); words != 0; words &= words - 1)
                marks_.entries[group * 64 + static_cast<size_t>(std::countr_zero(words))] = 0;
    }

    // Every entry from `from` on is zero afterwards.
    void Zero_From(size_t from) {
        if (from < unmarked_end_) {
            Zero_Range(written_, from, unmarked_end_);
            std::apply([&](auto&... table) { (Zero_Range(table.get(), from, unmarked_end_), ...); }, others_);
            unmarked_end_ = from;
        }
        const size_t first = from / 64;
        for (size_t group = first / 64; group < marks_.words.size(); ++group) {
            uint64_t words = marks_.words[group];
            if (group == first / 64) words &= ~uint64_t{0} << (first % 64);
            for (; words != 0; words &= words - 1) {
                const size_t word = group * 64 + static_cast<size_t>(std::countr_zero(words));
                uint64_t bits = marks_.entries[word];
                if (word == first) bits &= ~uint64_t{0} << (from % 64);  // below `from`: still in use
                marks_.entries[word] &= ~bits;
                if (marks_.entries[word] == 0) marks_.words[group] &= ~(uint64_t{1} << (word % 64));
                for (; bits != 0; bits &= bits - 1)
                    written_[word * 64 + static_cast<size_t>(std::countr_zero(bits))] = Written{};
            }
        }
    }

    template <typename T>
    static void Zero_Range(std::vector<T>& table, size_t from, size_t to) {
        std::fill(table.begin() + static_cast<std::ptrdiff_t>(from),
                  table.begin() + static_cast<std::ptrdiff_t>(to), T{});
    }

    void Resize_All(size_t length) {
        written_.resize(length);
        std::apply([&](auto&... table) { (table.get().resize(length), ...); }, others_);
    }

    std::vector<Written>& written_;
    std::tuple<std::reference_wrapper<std::vector<Others>>...> others_;
    size_t length_;
    bool lazy_ = false;
    size_t unmarked_end_ = 0;  // once lazy: entries below it may hold data from before the shrink, unmarked
    Marks& marks_ = Shared_Marks();
};

// State of one call.
struct Reading {
    int32_t Vertex_Base = 0;
    int32_t Face_Base = 0;
    int32_t Declared_Vertices = 0;
    int32_t Declared_Faces = 0;
    bool In_Object = false;        // a header was taken and its face block has not closed
    bool Vertices_Closed = false;  // the current object's vertex block has closed
    bool Vertex_Block = false;
    bool Face_Block = false;
    bool Repair = false;           // something malformed was met: fix the store up at the end
    int32_t X_Offset = 0;
    int32_t Y_Offset = 0;
    int32_t Z_Offset = 0;
    int32_t Default_Colour = 0;
    Table_Group<Vertex_Record, Vertex_Record, Point_Record> Vertices{View_Vertex, Model_Vertex,
                                                                    Screen_Point};
    Table_Group<Face_Record, int32_t, int32_t> Faces{Face, Face_Depth, Face_Order};
};

bool Fits(int32_t base, int32_t count) {
    return base >= 0 && count >= 0 && static_cast<int64_t>(base) + count + 1 <= Store_Capacity;
}

void End_Object(Reading& r) {
    r.In_Object = false;
    r.Vertex_Block = false;
    r.Face_Block = false;
}

void Size_Tables(Reading& r) {
    r.Vertices.Resize(static_cast<size_t>(r.Vertex_Base + r.Declared_Vertices + 1));
    r.Faces.Resize(static_cast<size_t>(r.Face_Base + r.Declared_Faces + 1));
}

void Read_Header(Reading& r, std::string_view line) {
    if (r.In_Object) r.Repair = true;  // the previous object never closed
    const size_t vertices_at = Past(line, Vertices_Field), faces_at = Past(line, Faces_Field);
    const int32_t vertices = Integer_From(line, Number_Start(Vertices_Field, vertices_at));
    const int32_t faces = Integer_From(line, Number_Start(Faces_Field, faces_at));
    if (!Fits(r.Vertex_Base, vertices) || !Fits(r.Face_Base, faces)) {
        End_Object(r);  // its lines are ignored up to the next header
        r.Repair = true;
        return;
    }
    Vertex_Count = vertices;
    Face_Count = faces;
    r.Declared_Vertices = vertices;
    r.Declared_Faces = faces;
    r.In_Object = true;
    r.Vertices_Closed = false;
    Size_Tables(r);
}

// A block opens only inside an object; an index-0 line elsewhere is dropped.
void Open_Block(Reading& r, bool& block) {
    if (r.In_Object)
        block = true;
    else
        r.Repair = true;
}

bool Is_Vertex_Index(Reading& r, int32_t h) {
    if (h >= 0 && h < r.Declared_Vertices) return true;
    r.Repair = true;
    return false;
}

void Store_Vertex(Reading& r, int32_t h, const Vertex_Record& read) {
    r.Vertices.Entry(static_cast<size_t>(r.Vertex_Base + h)) = read;
    if (h + 1 == r.Declared_Vertices) {
        r.Vertex_Block = false;
        r.Vertices_Closed = true;
        Vertex_Count = r.Vertex_Base + h + 1;
    }
}

void Read_Vertex(Reading& r, std::string_view line) {
    const size_t h_at = Past(line, Vertex_Field);
    const int32_t h = Integer_From(line, Number_Start(Vertex_Field, h_at));
    if (!Is_Vertex_Index(r, h)) return;
    const size_t x_at = Past(line, X_Field), y_at = Past(line, Y_Field), z_at = Past(line, Z_Field);
    Store_Vertex(r, h,
                 {Offset_Coordinate(r.X_Offset, line, Number_Start(X_Field, x_at)),
                  Offset_Coordinate(r.Y_Offset, line, Number_Start(Y_Field, y_at)),
                  Offset_Coordinate(r.Z_Offset, line, Number_Start(Z_Field, z_at))});
}

bool Is_Corner(const Reading& r, int32_t corner) {
    return corner >= 0 && corner < r.Declared_Vertices;
}

// Components by truncating division, so a negative colour keeps its sign in each.
void Set_Colour(Face_Record& f, int32_t colour) {
    if (colour >= 0) {  // the same as the divisions below, for the colours the writers write
        f.Red = colour & 0xFF;
        f.Green = (colour >> 8) & 0xFF;
        f.Blue = (colour >> 16) & 0xFF;
        return;
    }
    f.Red = colour % 256;
    f.Green = (colour / 256) % 256;
    f.Blue = (colour / 256 / 256) % 256;
}

void Close_Faces(Reading& r, int32_t k) {
    if (!r.Vertices_Closed) r.Repair = true;  // the vertex count is still the declared one
    Face_Count = r.Face_Base + k + 1;
    r.Vertex_Base = Vertex_Count;
    r.Face_Base = Face_Count;
    End_Object(r);
}

// Face k of the object with corners a, b, c; false (and nothing stored) when
// k or a corner lies outside the object.
bool Is_Face(Reading& r, int32_t k, int32_t a, int32_t b, int32_t c) {
    if (k >= 0 && k < r.Declared_Faces && Is_Corner(r, a) && Is_Corner(r, b) && Is_Corner(r, c))
        return true;
    r.Repair = true;
    return false;
}

void Store_Face(Reading& r, int32_t k, int32_t a, int32_t b, int32_t c, int32_t colour) {
    Face_Record& f = r.Faces.Entry(static_cast<size_t>(r.Face_Base + k));
    f.A = r.Vertex_Base + a;
    f.B = r.Vertex_Base + b;
    f.C = r.Vertex_Base + c;
    Set_Colour(f, colour);
    if (k + 1 == r.Declared_Faces) Close_Faces(r, k);
}

void Read_Face(Reading& r, std::string_view line) {
    const size_t k_at = Past(line, Face_Field);
    const int32_t k = Integer_From(line, Number_Start(Face_Field, k_at));
    const size_t a_at = Past(line, A_Field), b_at = Past(line, B_Field), c_at = Past(line, C_Field);
    const size_t colour_at = Past(line, Colour_Field);
    const int32_t a = Integer_From(line, Number_Start(A_Field, a_at));
    const int32_t b = Integer_From(line, Number_Start(B_Field, b_at));
    const int32_t c = Integer_From(line, Number_Start(C_Field, c_at));
    if (!Is_Face(r, k, a, b, c)) return;
    Store_Face(r, k, a, b, c, colour_at == npos ? r.Default_Colour : Integer_From(line, colour_at));
}

// ---- The writers' own lines, read in one pass.
// The writers put every vertex and face on a line of one layout, with whole
// numbers. Matching such a line byte by byte also shows that each marker's first
// occurrence is where the layout puts it, so its fields are the ones the marker
// search finds; every other line takes the search.

// The bytes of `literal` at p, exactly; p moves past them. Stops at a line's '\0'.
template <size_t N>
inline bool Take(const char*& p, const char (&literal)[N]) {
    for (size_t i = 0; i + 1 < N; ++i)
        if (p[i] != literal[i]) return false;
    p += N - 1;
    return true;
}

// A number as the writers put it: a blank or a minus, then digits.
inline bool Take_Number(const char*& p, int32_t& value) {
    const bool negative = *p == '-';
    if (!negative && *p != ' ') return false;
    ++p;
    if (!Take_Digits(p, value)) return false;
    if (negative) value = -value;
    return true;
}

struct Written_Face {
    int32_t k, a, b, c, colour;
};

// "Face k:  A:a B:b C:c colore: n" with one or more blanks before "A:".
bool Take_Written_Face(std::string_view text, Written_Face& f) {
    const char* p = text.data();
    if (!Take(p, "Face ") || !Take_Digits(p, f.k) || !Take(p, ": ")) return false;
    while (*p == ' ') ++p;
    return Take(p, "A:") && Take_Digits(p, f.a) && Take(p, " B:") && Take_Digits(p, f.b) &&
           Take(p, " C:") && Take_Digits(p, f.c) && Take(p, " colore:") && Take_Number(p, f.colour) &&
           p == text.data() + text.size();
}

struct Written_Vertex {
    int32_t h, x, y, z;
};

// "Vertex h: X: x Y: y Z: z".
bool Take_Written_Vertex(std::string_view text, Written_Vertex& v) {
    const char* p = text.data();
    return Take(p, "Vertex ") && Take_Digits(p, v.h) && Take(p, ": X:") && Take_Number(p, v.x) &&
           Take(p, " Y:") && Take_Number(p, v.y) && Take(p, " Z:") && Take_Number(p, v.z) &&
           p == text.data() + text.size();
}

// Reads a line of the writers' layout as the general path would; false for any other line.
bool Read_Written_Line(Reading& r, std::string_view text) {
    constexpr size_t index_at_face = 5, index_at_vertex = 7;  // where "Face 0" and "Vertex 0" have their 0
    if (text.starts_with('F')) {
        Written_Face f;
        if (!Take_Written_Face(text, f)) return false;
        if (text[index_at_face] == '0') Open_Block(r, r.Face_Block);
        if (r.Face_Block && Is_Face(r, f.k, f.a, f.b, f.c)) Store_Face(r, f.k, f.a, f.b, f.c, f.colour);
        return true;
    }
    if (text.starts_with('V')) {
        Written_Vertex v;
        if (!Take_Written_Vertex(text, v)) return false;
        if (text[index_at_vertex] == '0') Open_Block(r, r.Vertex_Block);
        if (r.Vertex_Block && Is_Vertex_Index(r, v.h))
            Store_Vertex(r, v.h,
                         {Whole_Coordinate(r.X_Offset, v.x), Whole_Coordinate(r.Y_Offset, v.y),
                          Whole_Coordinate(r.Z_Offset, v.z)});
        return true;
    }
    return false;
}

bool Outside_Vertices(int32_t corner) {
    return corner < 0 || static_cast<size_t>(corner) >= View_Vertex.size();
}

// After malformed text: counts within the tables, every counted face inside the vertex tables.
void Repair_Store() {
    Vertex_Count = std::clamp<int32_t>(Vertex_Count, 0, static_cast<int32_t>(View_Vertex.size()));
    Face_Count = std::clamp<int32_t>(Face_Count, 0, static_cast<int32_t>(Face.size()));
    for (int32_t i = 0; i < Face_Count; ++i) {
        Face_Record& f = Face[static_cast<size_t>(i)];
        if (Outside_Vertices(f.A) || Outside_Vertices(f.B) || Outside_Vertices(f.C))
            f.A = f.B = f.C = 0;
    }
}

void Read_Line(Reading& r, std::string_view line) {
    if (Read_Written_Line(r, line)) return;
    if (Starts_With(line, Header_Start)) Read_Header(r, line);
    if (Starts_With(line, Vertex_Start)) Open_Block(r, r.Vertex_Block);
    if (r.Vertex_Block && Contains(line, Vertex_Word)) Read_Vertex(r, line);
    if (Starts_With(line, Face_Start)) Open_Block(r, r.Face_Block);
    if (r.Face_Block && Contains(line, Face_Word)) Read_Face(r, line);
}

// Every line is followed by a '\0'.
template <typename Text_Line>
void Read_Lines(std::span<const Text_Line> lines, int32_t x_offset, int32_t y_offset, int32_t z_offset,
                int32_t default_colour) {
    Reading r;
    r.Vertex_Base = Vertex_Count;
    r.Face_Base = Face_Count;
    r.X_Offset = x_offset;
    r.Y_Offset = y_offset;
    r.Z_Offset = z_offset;
    r.Default_Colour = default_colour;
    for (const std::string_view text : lines) Read_Line(r, text);
    r.Vertices.Finish();
    r.Faces.Finish();
    if (r.In_Object) r.Repair = true;  // the last object never closed
    if (r.Repair) Repair_Store();
}

}  // namespace

void Read_Mesh_Text(std::span<const std::string> lines, int32_t x_offset, int32_t y_offset,
                    int32_t z_offset, int32_t default_colour) {
    Read_Lines(lines, x_offset, y_offset, z_offset, default_colour);
}

void Read_Mesh_Lines(std::span<const std::string_view> lines, int32_t x_offset, int32_t y_offset,
                     int32_t z_offset, int32_t default_colour) {
    Read_Lines(lines, x_offset, y_offset, z_offset, default_colour);
}
