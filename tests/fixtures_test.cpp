// Mesh text written by other programs: several objects per file, lights and
// cameras between meshes, extra face fields, page footers, CRLF endings.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace {

constexpr int32_t Default_Colour = 0x123456;  // the files carry no colours

class FixtureTest : public testing::Test {
protected:
    void SetUp() override { Empty_Mesh_Store(); }
    // Fails the test with the file's path when it cannot be read, before anything indexes it.
    void Read(const std::string& name) {
        const std::string path = std::string(DOTCLOCK_FIXTURES) + "/mesh-text/" + name;
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << "cannot open fixture " << path;
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);  // CR stays
        ASSERT_FALSE(lines.empty()) << "empty fixture " << path;
        Read_Mesh_Text(lines, 0, 0, 0, Default_Colour);
    }
};

TEST_F(FixtureTest, EveryFileReadsToItsDeclaredCounts) {
    const struct {
        int32_t vertices, faces;
        const char* file;
    } cases[] = {
        {13, 9, "testi-crlf.asc"},
        {610, 796, "city-crlf.asc"},
        {180, 324, "uusalku.asc"},
        {48, 72, "fork.asc"},
    };
    for (const auto& c : cases) {
        Empty_Mesh_Store();
        ASSERT_NO_FATAL_FAILURE(Read(c.file));
        EXPECT_EQ(c.vertices, Vertex_Count) << c.file;
        EXPECT_EQ(c.faces, Face_Count) << c.file;
        for (int32_t f = 0; f < Face_Count; ++f) {
            const Face_Record& face = Face[static_cast<size_t>(f)];
            ASSERT_TRUE(face.A >= 0 && face.A < Vertex_Count && face.B >= 0 &&
                        face.B < Vertex_Count && face.C >= 0 && face.C < Vertex_Count)
                << c.file << " face " << f;
            ASSERT_EQ(0x56, face.Red) << c.file;  // no colour field: the default colour
            ASSERT_EQ(0x34, face.Green);
            ASSERT_EQ(0x12, face.Blue);
        }
    }
}

TEST_F(FixtureTest, ObjectsLandWhereTheirIndicesSay) {
    ASSERT_NO_FATAL_FAILURE(Read("testi-crlf.asc"));
    EXPECT_EQ(-229.382202f, View_Vertex[0].X);
    EXPECT_EQ(-272.040527f, View_Vertex[0].Y);
    EXPECT_EQ(-177.357361f, View_Vertex[0].Z);
    EXPECT_EQ(-0.0f, View_Vertex[4].Y);  // "Y: -0"
    // The second mesh starts after the first one's 7 vertices and faces.
    EXPECT_EQ(-254.021744f, View_Vertex[7].X);
    EXPECT_EQ(136.444794f, View_Vertex[7].Z);
    EXPECT_EQ(8, Face[7].A);  // "A:1 B:0 C:2" rebased by 7
    EXPECT_EQ(7, Face[7].B);
    EXPECT_EQ(9, Face[7].C);
}

TEST_F(FixtureTest, PageFootersInsideAVertexListAreSkipped) {
    ASSERT_NO_FATAL_FAILURE(Read("uusalku.asc"));
    EXPECT_EQ(7.349531f, View_Vertex[45].X);  // the line after "Page 1"
    EXPECT_EQ(728.89447f, View_Vertex[45].Y);
    EXPECT_EQ(-54.379845f, View_Vertex[45].Z);
}

TEST_F(FixtureTest, CarriageReturnsEndNumbers) {
    ASSERT_NO_FATAL_FAILURE(Read("city-crlf.asc"));
    EXPECT_EQ(-2500.0f, View_Vertex[0].X);
    EXPECT_EQ(-2598.325684f, View_Vertex[0].Y);
    EXPECT_EQ(16.175011f, View_Vertex[0].Z);
}

}  // namespace
