// The drawing surface's interface without Qt: the registry hands each operation to
// the target attached last, a fan-out hands a frame to each member that can show
// it, and key names give their key texts.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "surface/fan_out.h"
#include "surface/keys.h"
#include "surface/registry.h"
#include "tests/test_surface.h"

using namespace std::string_literals;

namespace {

// Writes down the operations it is handed.
class Recording_Target : public Surface::Target {
public:
    explicit Recording_Target(std::string pending_key = "", bool allocated = true)
        : key(std::move(pending_key)), allocated_(allocated) {}
    ~Recording_Target() override { Surface::Unregister(this); }

    bool Allocated() const override { return allocated_; }
    void Clear(int32_t) override { calls.push_back("Clear"); }
    void Polygon(std::span<const Surface::Point>, int32_t, int32_t) override { calls.push_back("Polygon"); }
    void Print(std::string_view text) override { calls.push_back(std::string("Print ").append(text)); }
    void Redraw() override { calls.push_back("Redraw"); }
    void Set_Font(std::string_view, int32_t) override { calls.push_back("Set_Font"); }
    void Set_Color(int32_t, int32_t) override { calls.push_back("Set_Color"); }
    void Set_Pos(float, float) override { calls.push_back("Set_Pos"); }
    std::string Take_Key() override { return std::exchange(key, ""); }
    void Take_Focus() override { calls.push_back("Take_Focus"); }
    bool Seen() const override { return seen; }
    bool Takes_Frame() override {
        ++asked_to_take;
        return takes_frame;
    }
    bool Keeps_Frame() const override { return keeps_frame; }

    std::vector<std::string> calls;
    std::string key;
    bool seen = true, takes_frame = true, keeps_frame = false;
    int asked_to_take = 0;

private:
    bool allocated_;
};

// One of each operation, on whatever is attached.
void Every_Operation() {
    const Surface::Point line[2] = {{0, 0}, {1, 1}};
    Surface::Clear(Red);
    Surface::SetFont("courier new", 10);
    Surface::SetColor(Green, Surface::Transparent);
    Surface::SetPos(1, 2);
    Surface::Print("hi");
    Surface::Polygon(line, Red, Red);
    Surface::Focus();
    Surface::Redraw();
}

const std::vector<std::string> Every_Call = {"Clear", "Set_Font", "Set_Color", "Set_Pos",
                                             "Print hi", "Polygon", "Take_Focus", "Redraw"};

TEST(SurfaceRegistry, OperationsGoToTheTargetAttachedLastAndNowhereElse) {
    Recording_Target first("a"), second("b");
    Surface::Register(Test_Dialog, 1, &first);
    Surface::Register(Test_Dialog, 2, &second);

    Surface::Attach(Test_Dialog, 2, true);
    Every_Operation();
    EXPECT_EQ("b", Surface::ReadKey());
    EXPECT_EQ(Every_Call, second.calls);
    EXPECT_TRUE(first.calls.empty());

    Surface::Attach(Test_Dialog, 3, true);  // nothing registered there
    Every_Operation();
    EXPECT_EQ("", Surface::ReadKey());
    EXPECT_EQ(nullptr, Surface::Attached());
    EXPECT_EQ(Every_Call, second.calls);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ("a", first.key);
}

TEST(SurfaceRegistry, TargetWithoutImageIsNeverAttached) {
    Recording_Target without_image("a", false);
    Draw_On(without_image);
    Every_Operation();
    EXPECT_EQ(nullptr, Surface::Attached());
    EXPECT_TRUE(without_image.calls.empty());
    EXPECT_EQ("", Surface::ReadKey());
}

TEST(SurfaceRegistry, UnregisterForgetsEveryNameAndTheAttachment) {
    Recording_Target target;
    Surface::Register(Test_Dialog, 1, &target);
    Draw_On(target);
    Surface::Unregister(&target);
    EXPECT_EQ(nullptr, Surface::Attached());
    for (const int32_t id : {1, Surface_Control_Id}) {
        Surface::Attach(Test_Dialog, id, true);
        Every_Operation();
    }
    EXPECT_TRUE(target.calls.empty());
}

TEST(SurfaceRegistry, SeenTakenAndKeptFrameComeFromTheTargetFoundByName) {
    Recording_Target target;
    Surface::Register(Test_Dialog, Surface_Control_Id, &target);
    // seen, takes frame, keeps frame | Seen, Takes_Frame, Keeps_Frame as asked of (dialog, id)
    const struct {
        bool seen, takes_frame, keeps_frame;
        Dialog_Handle dialog;
        bool expected_seen, expected_taken, expected_kept;
    } cases[] = {
        {true, false, false, Test_Dialog, true, false, false},
        {false, true, true, Test_Dialog, false, true, true},
        {false, false, true, Window_Dialog, true, true, false},  // no target there: drawn, never kept
    };
    for (const auto& c : cases) {
        target.seen = c.seen;
        target.takes_frame = c.takes_frame;
        target.keeps_frame = c.keeps_frame;
        EXPECT_EQ(c.expected_seen, Surface::Seen(c.dialog, Surface_Control_Id)) << c.dialog;
        EXPECT_EQ(c.expected_taken, Surface::Takes_Frame(c.dialog, Surface_Control_Id)) << c.dialog;
        EXPECT_EQ(c.expected_kept, Surface::Keeps_Frame(c.dialog, Surface_Control_Id)) << c.dialog;
    }
}

// ---- A surface made of several ---------------------------------------------------

// A frame goes whole to the members seen at its first operation, and to no other:
// not to one hidden then (seen again halfway through), one without images, or one
// removed halfway. Every member is asked to take the focus.
TEST(SurfaceFanOut, FrameGoesWholeToTheMembersSeenAtItsStart) {
    Recording_Target seen, hidden, without_image("", false), removed;
    hidden.seen = false;
    Surface::Fan_Out fan_out;
    for (Recording_Target* member : {&seen, &hidden, &without_image, &removed}) fan_out.Add(member);
    fan_out.Add(&seen);  // once only
    Draw_On(fan_out);
    Surface::Clear(Red);
    hidden.seen = true;
    seen.seen = false;
    fan_out.Remove(&removed);
    Every_Operation();

    std::vector<std::string> expected = {"Clear"};
    expected.insert(expected.end(), Every_Call.begin(), Every_Call.end());
    EXPECT_EQ(expected, seen.calls);
    EXPECT_EQ(std::vector<std::string>{"Take_Focus"}, hidden.calls);
    EXPECT_EQ(std::vector<std::string>{"Take_Focus"}, without_image.calls);
    EXPECT_EQ(std::vector<std::string>{"Clear"}, removed.calls);
    EXPECT_EQ(3u, fan_out.Size());  // seen, hidden, without_image
}

// A frame goes to the members both seen and taking one; the fan-out shows a frame
// (seen and taking one, as the frame step asks) only where some member does. Each
// member is asked to take the frame, seen or not, so one waiting for its
// compositor notes the frame it wanted.
TEST(SurfaceFanOut, FrameGoesToTheMembersSeenAndTakingOne) {
    // first seen, takes | second seen, takes | fan-out shows it | first drawn, second drawn
    const struct {
        bool first_seen, first_takes, second_seen, second_takes;
        bool shows, first_drawn, second_drawn;
    } cases[] = {
        {true, true, false, true, true, true, false},
        {true, false, false, true, false, false, false},  // the one seen takes none, the one taking is unseen
        {true, false, true, true, true, false, true},
        {false, false, false, false, false, false, false},
        {true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        Recording_Target first, second;
        first.seen = c.first_seen;
        first.takes_frame = c.first_takes;
        second.seen = c.second_seen;
        second.takes_frame = c.second_takes;
        Surface::Fan_Out fan_out;
        fan_out.Add(&first);
        fan_out.Add(&second);
        Draw_On(fan_out);
        const bool takes = fan_out.Takes_Frame();
        EXPECT_EQ(c.shows, fan_out.Seen() && takes) << c.first_seen << c.first_takes << c.second_seen << c.second_takes;
        first.asked_to_take = second.asked_to_take = 0;
        Surface::Clear(Red);
        Surface::Redraw();
        const auto drawn = [](const Recording_Target& t) { return !t.calls.empty(); };
        EXPECT_EQ(c.first_drawn, drawn(first)) << c.first_seen << c.first_takes << c.second_seen << c.second_takes;
        EXPECT_EQ(c.second_drawn, drawn(second)) << c.first_seen << c.first_takes << c.second_seen << c.second_takes;
        EXPECT_EQ(1, first.asked_to_take);
        EXPECT_EQ(1, second.asked_to_take);
    }
}

// The fan-out keeps its frame only while every member holds the last frame drawn:
// one that missed a frame, or came after it, is drawn on again first.
TEST(SurfaceFanOut, KeptOnlyWhileEveryMemberHoldsTheLastFrame) {
    Recording_Target first, second;
    Surface::Fan_Out fan_out;
    Draw_On(fan_out);
    EXPECT_FALSE(fan_out.Seen());  // no member: nothing to draw on
    EXPECT_FALSE(fan_out.Keeps_Frame());
    fan_out.Add(&first);
    fan_out.Add(&second);
    first.keeps_frame = second.keeps_frame = true;  // as windows do, whatever frame they hold
    // first seen, second seen | after a frame: Seen, Keeps_Frame
    const struct {
        bool first_seen, second_seen;
        bool seen, kept;
    } frames[] = {
        {true, false, true, false},   // second missed it
        {false, false, false, false},  // none drawn: still missed
        {true, true, true, true},
        {false, true, true, false},   // first missed it
        {true, true, true, true},
    };
    for (const auto& f : frames) {
        first.seen = f.first_seen;
        second.seen = f.second_seen;
        if (fan_out.Seen()) {
            Surface::Attach(Test_Dialog, Surface_Control_Id, true);
            Every_Operation();
        }
        EXPECT_EQ(f.seen, fan_out.Seen()) << f.first_seen << f.second_seen;
        EXPECT_EQ(f.kept, fan_out.Keeps_Frame()) << f.first_seen << f.second_seen;
    }
    Recording_Target later;
    later.keeps_frame = true;
    fan_out.Add(&later);
    EXPECT_FALSE(fan_out.Keeps_Frame());
    second.keeps_frame = false;  // a window uncovered, say
    Every_Operation();
    EXPECT_FALSE(fan_out.Keeps_Frame());
    second.keeps_frame = true;
    EXPECT_TRUE(fan_out.Keeps_Frame());
}

// A key typed into any member is read once; the slots of all are emptied.
TEST(SurfaceFanOut, KeyOfAnyMemberIsReadOnce) {
    Recording_Target first, second("b"), third("c");
    Surface::Fan_Out fan_out;
    for (Recording_Target* member : {&first, &second, &third}) fan_out.Add(member);
    Draw_On(fan_out);
    EXPECT_EQ("b", Surface::ReadKey());
    EXPECT_EQ("", third.key);
    EXPECT_EQ("", Surface::ReadKey());
    third.key.assign(Surface::Key::Escape);
    EXPECT_EQ(Surface::Key::Escape, Surface::ReadKey());
}

TEST(SurfaceKeys, NamesGiveTheirKeyTexts) {
    const struct {
        std::optional<std::string> expected;
        const char* name;
    } cases[] = {
        {" ", "space"},     {",", "comma"},     {"\x1B", "esc"},   {"\r", "enter"},    {"\b", "backspace"},
        {"", "tab"},        {"\0G"s, "home"},   {"\0H"s, "up"},    {"\0I"s, "pgup"},   {"\0K"s, "left"},
        {"\0M"s, "right"},  {"\0O"s, "end"},    {"\0P"s, "down"},  {"\0Q"s, "pgdn"},   {"\0R"s, "ins"},
        {"\0S"s, "del"},    {"\0;"s, "f1"},     {"\0D"s, "f10"},   {"\0W"s, "f11"},    {"\0X"s, "f12"},
        {std::nullopt, "Home"}, {std::nullopt, "f13"}, {std::nullopt, ""}, {std::nullopt, "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Surface::Key_Text_Of_Name(c.name)) << c.name;
}

}  // namespace
