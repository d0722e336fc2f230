// Rotation, projection, normals, shading, painter's order, status text and frames.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <array>
#include <cfloat>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "raster/canvas.h"
#include "render/render.h"
#include "surface/registry.h"
#include "tests/test_surface.h"

namespace {

// Nan compares unequal to everything, itself included, so results that should be Nan are checked
// with std::isnan, and a Nan input shows in the key, colour or text it leads to.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Starts every test from an empty store, the starting camera and the light of the frame step.
class Render : public testing::Test {
public:
    // An empty store and the starting view, as each case of a table starts.
    static void Fresh_Scene() {
        // The camera and light are set after both resets, so the numbers worked out in the tests
        // rest on these values. With this light, a face whose normal points to negative z, towards
        // the viewer, is fully lit.
        Empty_Mesh_Store();
        Reset_View();
        Camera = {950, 520, 8100, 800};
        Light_Dir = {0, 0, -1};
    }

protected:
    void SetUp() override { Fresh_Scene(); }
};

// Appends a vertex to every vertex table, as read and as model position.
int32_t Add_Vertex(float x, float y, float z) {
    // The three vertex tables grow together, so the returned index is valid in each of them. The
    // count is kept apart from the table sizes, which lets tests set it to disagree with them.
    View_Vertex.push_back({x, y, z});
    Model_Vertex.push_back({x, y, z});
    Screen_Point.push_back({});
    return Vertex_Count++;
}

// Adds an unlit face record: the normal stays at its default until Compute_Normals runs or a test
// writes it. The corners are not checked, so tests can pass indices outside the vertex tables.
// Depth and order get one entry per face, because Order_Faces fills them in place.
int32_t Add_Face(int32_t a, int32_t b, int32_t c, int32_t red = 255, int32_t green = 255,
                 int32_t blue = 255) {
    Face_Record face;
    face.A = a;
    face.B = b;
    face.C = c;
    face.Red = red;
    face.Green = green;
    face.Blue = blue;
    Face.push_back(face);
    Face_Depth.push_back(0);
    Face_Order.push_back(0);
    return Face_Count++;
}

// Three new vertices, made in corner order, and the face on them.
int32_t Add_Triangle(Vertex_Record a, Vertex_Record b, Vertex_Record c) {
    // The three calls append at consecutive indices, so keeping the first is enough to name all
    // corners.
    const int32_t first = Add_Vertex(a.X, a.Y, a.Z);
    Add_Vertex(b.X, b.Y, b.Z);
    Add_Vertex(c.X, c.Y, c.Z);
    return Add_Face(first, first + 1, first + 2);
}

// ---- Rotation and projection ------------------------------------------------------

TEST_F(Render, ZeroAnglesLeaveViewEqualToModel) {
    // The points include values near the float maximum and a subnormal. They must come back bit
    // for bit equal in value, so a zero angle may not introduce rounding or overflow on the way.
    const std::vector<Vertex_Record> points = {
        {0, 0, 0}, {1, -2, 3}, {0.1f, 1e-7f, -12345.678f}, {3e38f, -3e38f, 1e-40f}};
    for (const Vertex_Record& p : points) Add_Vertex(p.X, p.Y, p.Z);
    // Add_Vertex has already put the expected values in the view table. Overwriting them with 7
    // makes the check prove that Rotate_Scene wrote them.
    for (Vertex_Record& v : View_Vertex) v = {7, 7, 7};
    Rotate_Scene(0, 0, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].X, View_Vertex[i].X) << i;
        EXPECT_EQ(points[i].Y, View_Vertex[i].Y) << i;
        EXPECT_EQ(points[i].Z, View_Vertex[i].Z) << i;
    }
}

TEST_F(Render, NinetyDegreesAboutXTurnsVerticesAndNormals) {
    // The float cosine of the converted angle, not an exact 0.
    const float e = static_cast<float>(std::cos(90 * 0.0174532925199433L));
    ASSERT_NE(0.0f, e);
    ASSERT_LT(std::fabs(e), 1e-15f);
    Add_Vertex(0, 1, 0);
    Add_Vertex(0, 0, 1);
    // The face exists just to carry a normal. It is set by hand to (0, 1, 0), the same as vertex
    // 0, so both must turn to (0, e, -1). This shows that normals go through the same rotation as
    // vertices.
    Add_Face(0, 1, 0);
    Face[0].Nx = 0, Face[0].Ny = 1, Face[0].Nz = 0;
    Rotate_Scene(90, 0, 0);
    EXPECT_EQ(0.0f, View_Vertex[0].X);
    // At 90 degrees y goes to -z and z goes to +y: (0, 1, 0) becomes (0, e, -1) and (0, 0, 1)
    // becomes (0, 1, e).
    EXPECT_EQ(e, View_Vertex[0].Y);
    EXPECT_EQ(-1.0f, View_Vertex[0].Z);
    EXPECT_EQ(0.0f, View_Vertex[1].X);
    EXPECT_EQ(1.0f, View_Vertex[1].Y);
    EXPECT_EQ(e, View_Vertex[1].Z);
    EXPECT_EQ(0.0f, Face[0].Tx);
    EXPECT_EQ(e, Face[0].Ty);
    EXPECT_EQ(-1.0f, Face[0].Tz);
}

TEST_F(Render, AnglesTurnTheSceneTheOppositeWay) {
    // expected view                 angles           model
    struct Case { Vertex_Record expected; float ax, ay, az; Vertex_Record model; };
    const Case cases[] = {
        {{0, 0, 1},   0, 90, 0,   {1, 0, 0}},   // turned by -90 about y: x goes to +z
        {{0, -1, 0},  0, 0, 90,   {1, 0, 0}},   // turned by -90 about z: x goes to -y
        {{-1, 0, 0},  0, 0, 90,   {0, -1, 0}},
        {{0, 0, -1},  180, 0, 0,  {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        Add_Vertex(c.model.X, c.model.Y, c.model.Z);
        Rotate_Scene(c.ax, c.ay, c.az);
        // A tolerance is needed because the cosine of a converted right angle is a tiny nonzero
        // number. An exact comparison with 0 would fail.
        EXPECT_NEAR(c.expected.X, View_Vertex[0].X, 1e-6) << c.ax << " " << c.ay << " " << c.az;
        EXPECT_NEAR(c.expected.Y, View_Vertex[0].Y, 1e-6) << c.ax << " " << c.ay << " " << c.az;
        EXPECT_NEAR(c.expected.Z, View_Vertex[0].Z, 1e-6) << c.ax << " " << c.ay << " " << c.az;
    }
}

TEST_F(Render, FullTurnsDifferFromIdentityOnlyByRounding) {
    Add_Vertex(100, -200, 300);
    // The sine of the converted 360 degrees is not exactly 0, so three full turns leave small
    // errors in coordinates of a few hundred. Angles are evidently not reduced to zero first.
    Rotate_Scene(360, 360, 360);
    EXPECT_NEAR(100, View_Vertex[0].X, 1e-3);
    EXPECT_NEAR(-200, View_Vertex[0].Y, 1e-3);
    EXPECT_NEAR(300, View_Vertex[0].Z, 1e-3);
}

TEST_F(Render, RotationStartsFromTheModelEveryTime) {
    Add_Vertex(3, 4, 5);
    Rotate_Scene(30, 40, 50);
    // The second call must give the exact model position. If rotation worked on the view left by
    // the first call, the point would stay turned, and repeated frames would pile up rounding
    // errors.
    Rotate_Scene(0, 0, 0);
    EXPECT_EQ(3.0f, View_Vertex[0].X);
    EXPECT_EQ(4.0f, View_Vertex[0].Y);
    EXPECT_EQ(5.0f, View_Vertex[0].Z);
}

TEST_F(Render, ProjectionDividesByCameraDistance) {
    // expected screen              view point
    struct Case { float x, y; Vertex_Record view; };
    // Screen x is Camera.X + x * Zoom / (Camera.Z + z), and y likewise. For (100, 50, 0) that is
    // 950 + 100 * 800 / 8100 = 959.877 and 520 + 50 * 800 / 8100 = 524.938. At z = -16200 the
    // distance is -8100, so the offsets change sign. At z = -7300 it is 800, so the offsets are
    // the view coordinates themselves.
    const Case cases[] = {
        {959.87653f, 524.93829f, {100, 50, 0}},
        {950, 520,               {0, 0, 1e30f}},         // infinitely far: the centre
        {940.12347f, 515.06171f, {100, 50, -16200}},     // behind the camera: mirrored
        {1350, 720,              {400, 200, -7300}},
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        Add_Vertex(0, 0, 0);
        // The view point is written directly, without Rotate_Scene, so the result depends on the
        // projection alone.
        View_Vertex[0] = c.view;
        Project_Vertices();
        EXPECT_EQ(c.x, Screen_Point[0].X) << c.view.X << " " << c.view.Y << " " << c.view.Z;
        EXPECT_EQ(c.y, Screen_Point[0].Y) << c.view.X << " " << c.view.Y << " " << c.view.Z;
    }
}

TEST_F(Render, VertexAtTheCameraPlaneHasNoFiniteProjection) {
    // Depth -8100 cancels the camera distance of 8100. X becomes 80000 / 0, which is infinite, and
    // y becomes 0 / 0. The projection lets such values through, so the later steps have to cope
    // with them.
    Add_Vertex(100, 0, -8100);
    Project_Vertices();
    EXPECT_TRUE(std::isinf(Screen_Point[0].X));
    EXPECT_TRUE(std::isnan(Screen_Point[0].Y));  // 0 / 0
}

TEST_F(Render, EmptyTablesAreLeftAlone) {
    Add_Vertex(1, 2, 3);
    Add_Face(0, 0, 0);
    // The tables hold an entry while the counts say zero. The counts decide, so none of the three
    // steps below may touch that entry.
    Vertex_Count = 0;
    Face_Count = 0;
    // The view and model now differ, as do the normal and the turned normal. A step that ignored
    // the zero count would overwrite one of these marks: Commit_Vertices would put 9 in the model,
    // and Rotate_Scene would replace the 9 and the 5.
    View_Vertex[0] = {9, 9, 9};
    Face[0].Nx = 1;
    Face[0].Tx = 5;
    Commit_Vertices();
    Rotate_Scene(10, 20, 30);
    Project_Vertices();
    EXPECT_EQ(1.0f, Model_Vertex[0].X);
    EXPECT_EQ(9.0f, View_Vertex[0].X);
    EXPECT_EQ(0.0f, Screen_Point[0].X);
    EXPECT_EQ(5.0f, Face[0].Tx);
}

TEST_F(Render, CommitCopiesReadPositionsUpToTheCount) {
    Add_Vertex(1, 2, 3);
    Add_Vertex(4, 5, 6);
    View_Vertex[0] = {7, 8, 9};
    View_Vertex[1] = {10, 11, 12};
    // With the count at 1, vertex 0 takes its new position, while vertex 1 keeps model x = 4
    // although its view x is 10.
    Vertex_Count = 1;
    Commit_Vertices();
    EXPECT_EQ(7.0f, Model_Vertex[0].X);
    EXPECT_EQ(9.0f, Model_Vertex[0].Z);
    EXPECT_EQ(4.0f, Model_Vertex[1].X);
}

// Tables of exactly one entry, so a sanitizer build sees any access past them.
TEST_F(Render, CountsBeyondTheTablesStayInsideThem) {
    Add_Vertex(1, 2, 3);
    Add_Face(0, 0, 0);
    // Spare capacity would let an access past the last entry land in memory the vector still owns.
    // Shrinking asks for an allocation of exactly one element, which makes such an access
    // detectable.
    for (auto* table : {&View_Vertex, &Model_Vertex}) table->shrink_to_fit();
    Screen_Point.shrink_to_fit();
    Face.shrink_to_fit();
    Face_Depth.shrink_to_fit();
    Face_Order.shrink_to_fit();
    // The counts run from one too many to the largest int32_t, where adding to the count would
    // overflow, and to negative values, which must act as zero.
    for (const int32_t count : {2, 1000, INT32_MAX, -1, INT32_MIN}) {
        Vertex_Count = count;
        Face_Count = count;
        // The steps run in the order a scene needs: positions are committed, normals come from the
        // model, then rotation, projection and ordering use those results.
        Commit_Vertices();
        Compute_Normals();
        Rotate_Scene(10, 20, 30);
        Project_Vertices();
        Order_Faces(Face_Depth, Face_Order);
    }
    // A count that is too large must limit the work to the tables and not enlarge them.
    EXPECT_EQ(1u, View_Vertex.size());
    EXPECT_EQ(1u, Face_Order.size());
}

TEST_F(Render, CountsInUseAreLimitedToTheTables) {
    // in use   count
    struct Case { int32_t in_use; int32_t count; };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {2, 1000},
        {2, INT32_MAX},
        {0, -1},
        {0, INT32_MIN},
    };
    Add_Vertex(1, 2, 3);
    Add_Vertex(4, 5, 6);
    Add_Face(0, 1, 0);
    Add_Face(1, 0, 1);
    // Making one vertex table and one face table longer than the others shows that the shortest
    // table sets the limit: a count of 1000 gives 2, not 5 or 7.
    Screen_Point.resize(5);
    Face_Order.resize(7);
    for (const Case& c : cases) {
        Vertex_Count = Face_Count = c.count;
        EXPECT_EQ(c.in_use, Vertices_In_Use()) << c.count;
        EXPECT_EQ(c.in_use, Faces_In_Use()) << c.count;
    }
}

// ---- Normals and shading -------------------------------------------------------------

TEST_F(Render, NormalIsTheCrossProductOfTheEdges) {
    // expected normal, length        P              Q              R
    struct Case { Vertex_Record n; float length; Vertex_Record p, q, r; };
    // The normal is (Q - P) x (R - P), stored at full length with the length beside it. In the
    // fourth row the edges are (1, 0, 0) and (0, 3, 4), so the product is (0, -4, 3) with length
    // 5. Swapping Q and R flips the sign, as the first two rows show. Coinciding corners give a
    // zero vector, not a failure.
    const Case cases[] = {
        {{0, 0, 1}, 1,     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, 1,    {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 4}, 4,     {5, 5, 5}, {7, 5, 5}, {5, 7, 5}},
        {{0, -4, 3}, 5,    {1, 1, 1}, {2, 1, 1}, {1, 4, 5}},
        {{0, 0, 0}, 0,     {1, 2, 3}, {1, 2, 3}, {4, 5, 6}},   // two corners coincide
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        Add_Triangle(c.p, c.q, c.r);
        View_Vertex = {{99, 99, 99}, {99, 99, 99}, {99, 99, 99}};  // normals come from the model
        Compute_Normals();
        EXPECT_EQ(c.n.X, Face[0].Nx) << c.length;
        EXPECT_EQ(c.n.Y, Face[0].Ny) << c.length;
        EXPECT_EQ(c.n.Z, Face[0].Nz) << c.length;
        EXPECT_EQ(c.length, Face[0].Norm_Len);
    }
}

TEST_F(Render, CornerOutsideTheTablesGivesZeroNormalAndHiddenFace) {
    Add_Vertex(0, 0, 0);
    Add_Vertex(1, 0, 0);
    Add_Vertex(0, 1, 0);
    // The corners cover the first index past the three vertices, a far one, and negative ones. A
    // check against the upper bound alone would let -1 through.
    for (const int32_t corner : {3, 1 << 20, -1, INT32_MIN}) {
        // The face tables and the count are emptied together, so Add_Face puts each new face at
        // index 0, while the three vertices stay in place.
        Face.clear();
        Face_Depth.clear();
        Face_Order.clear();
        Face_Count = 0;
        Add_Face(0, 1, corner);
        // The 7s stand for a normal left from an earlier scene. Compute_Normals has to clear them
        // when it cannot read a corner, or the face would still be lit.
        Face[0].Nx = Face[0].Ny = Face[0].Nz = Face[0].Norm_Len = 7;
        Compute_Normals();
        EXPECT_EQ(0.0f, Face[0].Nz) << corner;
        EXPECT_EQ(0.0f, Face[0].Norm_Len) << corner;
        Order_Faces(Face_Depth, Face_Order);
        EXPECT_EQ(Hidden_Key, Face_Depth[0]) << corner;
        Draw_Face(0, 255);  // nothing attached and nothing to read: must simply return
    }
}

TEST_F(Render, ShadeIsTheCosineToTheLight) {
    // expected   turned normal   length  light
    struct Case { float shade; float tx, ty, tz, length; Light_Record light; };
    // The shade is the dot product of the turned normal and the light, divided by Norm_Len. For
    // (1, 2, 3) with light (1, 1, 1) and length 4 it is 6 / 4 = 1.5. The light is not normalised
    // and the result is not clamped, so values above 1 and below 0 come back as they are.
    const Case cases[] = {
        {1,      0, 0, -2,  2, {0, 0, -1}},
        {-1,     0, 0, 2,   2, {0, 0, -1}},
        {0.5f,   0, 0, -1,  2, {0, 0, -1}},
        {0,      3, 4, 0,   5, {0, 0, -1}},
        {1.5f,   1, 2, 3,   4, {1, 1, 1}},
        {-0.75f, 3, 0, 0,   4, {-1, 0, 0}},
    };
    Add_Face(0, 0, 0);
    for (const Case& c : cases) {
        Face[0].Tx = c.tx, Face[0].Ty = c.ty, Face[0].Tz = c.tz, Face[0].Norm_Len = c.length;
        Light_Dir = c.light;
        EXPECT_EQ(c.shade, Face_Shade(0)) << c.tx << " " << c.ty << " " << c.tz;
    }
}

TEST_F(Render, ShadeWithoutADirectionIsNeverPositive) {
    Add_Face(0, 0, 0);
    // With a turned normal of zero the shade is Nan. Once Tz is -1, a plain division would give 1
    // / 0, a positive infinity, and the face would be drawn. Nan fails the test for a positive
    // shade, which is why it also answers for the indices -1 and 1 outside the table.
    Face[0].Norm_Len = 0;
    EXPECT_TRUE(std::isnan(Face_Shade(0)));
    Face[0].Tz = -1;  // a stale turned normal does not make a zero-length face lit
    EXPECT_TRUE(std::isnan(Face_Shade(0)));
    EXPECT_TRUE(std::isnan(Face_Shade(-1)));
    EXPECT_TRUE(std::isnan(Face_Shade(1)));
}

// ---- Visibility, keys and the painter's order -----------------------------------------

// Faces sharing the screen corners a = (1, 0) and c = (0, 1); each has its own
// corner b = (0, 0) whose view depth is the face's key. Keys equal to Hidden_Key
// make a clockwise (hidden) face instead.
void Keyed_Faces(const std::vector<int32_t>& keys) {
    // Both shared corners have view depth 0, so the sum of the three depths is the depth of b
    // alone. They take the first two vertex indices. Faces are numbered by their place in keys,
    // which lets the sorted order be read as positions in that list.
    const int32_t a = Add_Vertex(0, 0, 0), c = Add_Vertex(0, 0, 0);
    Screen_Point[a] = {1, 0};
    Screen_Point[c] = {0, 1};
    for (const int32_t key : keys) {
        // The key passes through a float, so it returns exactly when the float can hold it.
        // INT32_MAX becomes 2^31 here and relies on the key being limited to the int32_t range.
        // The screen point of b stays at its default (0, 0).
        const int32_t b = Add_Vertex(0, 0, static_cast<float>(key));
        if (key == Hidden_Key)
            Add_Face(c, b, a);
        else
            Add_Face(a, b, c);
    }
}

TEST_F(Render, AreaSignDecidesVisibility) {
    // visible  a          b          c
    struct Case { bool visible; Point_Record a, b, c; };
    // A face is visible when the cross product of a - b and c - b on the screen is above zero.
    // (101, 7), (100, 7), (100, 9) give (1, 0) x (0, 2) = 2, so it shows. Collinear or coinciding
    // corners give 0 and are hidden. A Nan coordinate makes the comparison false, which hides the
    // face too.
    const Case cases[] = {
        {true,  {1, 0},   {0, 0}, {0, 1}},
        {false, {0, 1},   {0, 0}, {1, 0}},
        {false, {1, 1},   {0, 0}, {2, 2}},   // collinear
        {false, {5, 5},   {5, 5}, {5, 5}},
        {true,  {101, 7}, {100, 7}, {100, 9}},
        {false, {Nan, 0}, {0, 0}, {0, 1}},
        {false, {1, 0},   {0, 0}, {0, Nan}},
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        // Three view depths of 1 give a visible face the key 3, which tells it apart from
        // Hidden_Key.
        Add_Triangle({0, 0, 1}, {0, 0, 1}, {0, 0, 1});
        Screen_Point = {c.a, c.b, c.c};
        Order_Faces(Face_Depth, Face_Order);
        EXPECT_EQ(c.visible ? 3 : Hidden_Key, Face_Depth[0])
            << c.a.X << "," << c.a.Y << " " << c.b.X << "," << c.b.Y << " " << c.c.X << "," << c.c.Y;
    }
}

TEST_F(Render, DepthKeyIsTheRoundedSumOfViewDepths) {
    // expected key   view z of A, B, C
    struct Case { int32_t key; float za, zb, zc; };
    // The sum is rounded once, with halves going to the even number: three times 0.5 is 1.5 and
    // gives 2, while rounding each term would give 0. 2.5 also gives 2, and 3.5 gives 4. Nan
    // becomes 0, and sums too large for int32_t, infinities included, stop at the ends of its
    // range.
    const Case cases[] = {
        {2,         0.5f, 0.5f, 0.5f},
        {2,         2.5f, 0, 0},
        {-2,        -2.5f, 0, 0},
        {4,         0, 3.5f, 0},
        {24300,     8100, 8100, 8100},
        {0,         Nan, 0, 0},
        {INT32_MAX, Inf, 1, 2},
        {INT32_MIN, 0, -Inf, 0},
        {INT32_MAX, 3e38f, 3e38f, 3e38f},  // the sum overflows float
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        Add_Triangle({0, 0, c.za}, {0, 0, c.zb}, {0, 0, c.zc});
        Screen_Point = {{1, 0}, {0, 0}, {0, 1}};
        Order_Faces(Face_Depth, Face_Order);
        EXPECT_EQ(c.key, Face_Depth[0]) << c.za << " " << c.zb << " " << c.zc;
    }
}

TEST_F(Render, HiddenFaceKeepsItsStoredDepth) {
    Keyed_Faces({Hidden_Key});
    // The mark must survive because ordering writes a face's own depth just for visible faces. The
    // hidden state goes into the key table instead.
    Face[0].Depth = 123.5f;
    Order_Faces(Face_Depth, Face_Order);
    EXPECT_EQ(123.5f, Face[0].Depth);
}

TEST_F(Render, SortCarriesFacesInTheExchangeOrder) {
    // expected order       expected keys        keys
    struct Case { std::vector<int32_t> order, sorted, keys; };
    // Keys end largest first, so far faces are painted before near ones. The sort is not stable,
    // and the arrangement of equal keys is part of what is expected. For {5, 9, 9, 1} the middle
    // key is 9: the scans stop at places 0 and 2 and exchange them, giving {9, 9, 5, 1} and order
    // {2, 1, 0, 3}. Four equal keys are exchanged too, ending as {2, 3, 0, 1}.
    const Case cases[] = {
        {{2, 1, 0, 3},       {9, 9, 5, 1},        {5, 9, 9, 1}},
        {{2, 3, 0, 1},       {7, 7, 7, 7},        {7, 7, 7, 7}},
        {{2, 1, 0},          {7, 7, 7},           {7, 7, 7}},
        {{1, 0},             {2, 1},              {1, 2}},
        {{0, 1},             {2, 1},              {2, 1}},
        {{0},                {-4},                {-4}},
        {{},                 {},                  {}},
        {{1, 2, 0},          {3, Hidden_Key, Hidden_Key}, {Hidden_Key, 3, Hidden_Key}},
        {{4, 3, 2, 1, 0},    {5, 4, 3, 2, 1},     {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Fresh_Scene();
        Keyed_Faces(c.keys);
        Order_Faces(Face_Depth, Face_Order);
        EXPECT_EQ(c.order, std::vector<int32_t>(Face_Order.begin(), Face_Order.end()))
            << testing::PrintToString(c.keys);
        EXPECT_EQ(c.sorted, std::vector<int32_t>(Face_Depth.begin(), Face_Depth.end()))
            << testing::PrintToString(c.keys);
    }
}

// The exchange sort written as the plain recursion, to hold the real one to it.
void Reference_Sort(std::vector<int32_t>& key, std::vector<int32_t>& order, int32_t lo, int32_t hi) {
    // The middle key is copied by value because its place may take part in an exchange. The range
    // must hold at least one entry. lo + (hi - lo) / 2 picks the lower middle of an even range,
    // and another choice would change the order of equal keys.
    const int32_t x = key[lo + (hi - lo) / 2];
    int32_t i = lo, j = hi;
    while (i <= j) {
        while (key[i] > x && i < hi) ++i;
        while (key[j] < x && j > lo) --j;
        if (i <= j) {
            // Keys equal to x stop both scans and are exchanged, which is what moves equal faces
            // about. When the scans meet on one place there is nothing to exchange, but both still
            // step on, so the loop ends.
            if (i < j) std::swap(key[i], key[j]), std::swap(order[i], order[j]);
            ++i, --j;
        }
    }
    // The loop ends with j below i, so the two ranges do not overlap and a place between them is
    // already final. Ranges of one entry need no call.
    if (lo < j) Reference_Sort(key, order, lo, j);
    if (i < hi) Reference_Sort(key, order, i, hi);
}

// Sorts faces keyed by keys and expects the recursion's arrangement.
void Expect_Recursion_Order(const std::vector<int32_t>& input, const std::string& what) {
    Render::Fresh_Scene();
    std::vector<int32_t> keys = input;
    // The faces are built while keys is still in input order. Reference_Sort rearranges keys in
    // place, so building them later would hand Order_Faces an already sorted scene.
    Keyed_Faces(keys);
    std::vector<int32_t> order(keys.size());
    for (std::size_t f = 0; f < order.size(); ++f) order[f] = static_cast<int32_t>(f);
    // Reference_Sort reads a middle key at once, so an empty list must not reach it. One key is
    // sorted as it stands.
    if (keys.size() >= 2) Reference_Sort(keys, order, 0, static_cast<int32_t>(keys.size()) - 1);
    Order_Faces(Face_Depth, Face_Order);
    // Both tables are compared exactly. Equal keys alone would accept a different arrangement of
    // tied faces, which would change which of them is painted on top.
    EXPECT_EQ(keys, Face_Depth) << what;
    EXPECT_EQ(order, Face_Order) << what;
}

TEST_F(Render, SortMatchesTheRecursionOnManyEqualKeys) {
    // A fixed seed gives the same key sequence on each run, so a failure can be repeated.
    std::mt19937 random(12096);
    for (const int32_t spread : {1, 3, 40, 100000}) {
        std::vector<int32_t> keys(3000);
        for (int32_t& key : keys) key = static_cast<int32_t>(random() % spread);
        // Places are drawn with repetition, so at most 300 of the 3000 keys become hidden. With a
        // spread of 1 the rest are all 0, leaving two distinct values.
        for (int32_t k = 0; k < 300; ++k) keys[random() % keys.size()] = Hidden_Key;
        Expect_Recursion_Order(keys, "3000 keys, spread " + std::to_string(spread));
    }
    // Every length around the block scans, few and many distinct keys, runs
    // already in order or reversed: the exchanges must be exactly the recursion's.
    for (int32_t size = 2; size <= 200; ++size) {
        for (const int32_t spread : {2, 5, 1000}) {
            std::vector<int32_t> keys(static_cast<std::size_t>(size));
            for (int32_t& key : keys) key = static_cast<int32_t>(random() % spread);
            Expect_Recursion_Order(keys, "random " + testing::PrintToString(keys));
            // The same keys are used again in ascending and then descending order, so the three
            // checks differ in arrangement and not in content.
            std::sort(keys.begin(), keys.end());
            Expect_Recursion_Order(keys, "ascending " + testing::PrintToString(keys));
            std::reverse(keys.begin(), keys.end());
            Expect_Recursion_Order(keys, "descending " + testing::PrintToString(keys));
            // Stopping at the first failing input keeps the report to the one key set that matters
            // instead of thousands that follow from it.
            if (HasFailure()) return;
        }
    }
    // Longer ranges, where the block scans meet in every way.
    for (int trial = 0; trial < 3000; ++trial) {
        // Lengths run from 32 to 631. The spread cycles with the trial number, from two distinct
        // keys, where ties dominate, to a thousand.
        std::vector<int32_t> keys(32 + random() % 600);
        const int32_t spread = std::array<int32_t, 4>{2, 3, 7, 1000}[trial % 4];
        for (int32_t& key : keys) key = static_cast<int32_t>(random() % spread);
        Expect_Recursion_Order(keys, "trial " + std::to_string(trial));
        if (HasFailure()) return;
    }
}

// Short ranges are ordered from a table by the pattern of their keys: every
// pattern of up to six keys (each key one of six values), with and without the
// hidden key as the lowest.
TEST_F(Render, SortMatchesTheRecursionOnEveryShortPattern) {
    for (int32_t size = 1; size <= 6; ++size) {
        int32_t patterns = 1;
        // There are size to the power size patterns, 46656 for six keys. That is enough to show
        // each relative order of the keys, ties included.
        for (int32_t p = 0; p < size; ++p) patterns *= size;
        for (int32_t pattern = 0; pattern < patterns; ++pattern) {
            std::vector<int32_t> keys;
            // The pattern number is read as digits in base size, lowest first, each times 7. For
            // size 3, pattern 5 has the digits 2, 1, 0 and gives the keys {14, 7, 0}.
            for (int32_t p = 0, rest = pattern; p < size; ++p, rest /= size) keys.push_back(rest % size * 7);
            Expect_Recursion_Order(keys, testing::PrintToString(keys));
            std::replace(keys.begin(), keys.end(), 0, Hidden_Key);
            Expect_Recursion_Order(keys, testing::PrintToString(keys));
            if (HasFailure()) return;
        }
    }
}

// Kinds of key sets a frame holds, each at lengths around the short ranges, the
// bit masks of the last places of a pass, the blocks and the runs of equal keys.
TEST_F(Render, SortMatchesTheRecursionOnEveryShape) {
    std::mt19937 random(8128);
    const auto below = [&](int32_t bound) {
        // Returns a value from 0 to bound - 1, so bound must be positive. Converting it to
        // unsigned keeps the remainder unsigned.
        return static_cast<int32_t>(random() % static_cast<uint32_t>(bound));
    };
    // Distinct keys, far apart, in a random order.
    const auto distinct = [&](int32_t size) {
        std::vector<int32_t> keys(static_cast<std::size_t>(size));
        // Keys start at -20000 and rise by 13, so no two are equal. The longest list, 5000 keys,
        // reaches 44987, which a float still holds exactly.
        for (int32_t p = 0; p < size; ++p) keys[static_cast<std::size_t>(p)] = 13 * p - 20000;
        // The generator is captured by reference, so each call goes on from its current state and
        // gives a new arrangement.
        std::shuffle(keys.begin(), keys.end(), random);
        return keys;
    };
    struct Shape {
        const char* name;
        std::function<std::vector<int32_t>(int32_t)> keys;
    };
    const Shape shapes[] = {
        {"distinct", distinct},
        {"distinct ascending", [&](int32_t size) {
             std::vector<int32_t> keys = distinct(size);
             std::sort(keys.begin(), keys.end());
             return keys;
         }},
        {"distinct descending", [&](int32_t size) {
             std::vector<int32_t> keys = distinct(size);
             std::sort(keys.begin(), keys.end(), std::greater<>());
             return keys;
         }},
        {"distinct but two equal", [&](int32_t size) {
             std::vector<int32_t> keys = distinct(size);
             // Copying one key over another makes a single tie. If both draws hit the same place,
             // the keys stay distinct.
             keys[static_cast<std::size_t>(below(size))] = keys[static_cast<std::size_t>(below(size))];
             return keys;
         }},
        {"distinct but a few equal", [&](int32_t size) {
             std::vector<int32_t> keys = distinct(size);
             // The number of copies grows with the length: 1 for 7 keys, 9 for 65. Later copies
             // may overwrite earlier ones or hit the same place, so this is an upper limit.
             for (int32_t k = 0; k < 1 + size / 8; ++k)
                 keys[static_cast<std::size_t>(below(size))] = keys[static_cast<std::size_t>(below(size))];
             return keys;
         }},
        {"half hidden, some equal", [&](int32_t size) {
             std::vector<int32_t> keys(static_cast<std::size_t>(size));
             // About half the keys are hidden. The rest lie around zero in a range about as wide
             // as the list is long, -4 to 4 for 8 keys, so some ties are likely.
             for (int32_t& key : keys) key = below(2) ? Hidden_Key : below(size + 1) - size / 2;
             return keys;
         }},
        {"mostly hidden", [&](int32_t size) {
             std::vector<int32_t> keys = distinct(size);
             // below(10) is nonzero nine times in ten, so about a tenth of the distinct keys stay
             // visible among the hidden ones.
             for (int32_t& key : keys) key = below(10) ? Hidden_Key : key;
             return keys;
         }},
        {"all hidden", [&](int32_t size) {
             return std::vector<int32_t>(static_cast<std::size_t>(size), Hidden_Key);
         }},
        {"runs of two keys", [&](int32_t size) {
             std::vector<int32_t> keys;
             // The key alternates between 5 and 0, with 1 to 24 copies at a time. The last run can
             // go past the wanted length, so the list is cut to size afterwards.
             for (int32_t key = 5; keys.size() < static_cast<std::size_t>(size); key = 5 - key)
                 keys.insert(keys.end(), static_cast<std::size_t>(1 + below(24)), key);
             keys.resize(static_cast<std::size_t>(size));
             return keys;
         }},
        {"the ends of the key range", [&](int32_t size) {
             std::vector<int32_t> keys(static_cast<std::size_t>(size));
             for (int32_t& key : keys) key = std::array{INT32_MIN, Hidden_Key, 0, INT32_MAX}[below(4)];
             return keys;
         }},
    };
    for (const Shape& shape : shapes) {
        for (const int32_t size :
             {6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 66, 67, 97, 128, 129, 500, 5000}) {
            for (int trial = 0; trial < 4; ++trial) {
                // The list is drawn once and used for both the check and its message, since
                // calling the shape again would give different keys.
                const std::vector<int32_t> keys = shape.keys(size);
                Expect_Recursion_Order(keys, std::string(shape.name) + " " + testing::PrintToString(keys));
            }
            if (HasFailure()) return;
        }
    }
}

TEST_F(Render, LargestScenesSortFarToNear) {
    const int32_t count = 40000;  // beyond the largest scene the program builds
    // The first three patterns hold distinct keys, so their order is fully determined. The fourth
    // is one long tie, a case where a careless exchange sort could become very slow or recurse
    // deeply.
    std::vector<std::vector<int32_t>> patterns(4, std::vector<int32_t>(count));
    for (int32_t f = 0; f < count; ++f) {
        patterns[0][f] = f;                                   // near to far
        patterns[1][f] = count - f;                           // already far to near
        patterns[2][f] = f % 2 ? f : -f;                      // interleaved
        patterns[3][f] = Hidden_Key;                          // all hidden
    }
    for (const auto& keys : patterns) {
        Fresh_Scene();
        Keyed_Faces(keys);
        Order_Faces(Face_Depth, Face_Order);
        EXPECT_TRUE(std::is_sorted(Face_Depth.begin(), Face_Depth.end(), std::greater<>()));
        // Sorted keys alone would not show that the faces moved with them. Looking up the original
        // key of the face at each place proves that the two tables stayed in step.
        for (int32_t p = 0; p < count; ++p) ASSERT_EQ(keys[Face_Order[p]], Face_Depth[p]) << p;
    }
}

TEST_F(Render, AllHiddenFrameKeepsEveryKeyHidden) {
    Keyed_Faces({Hidden_Key, Hidden_Key, Hidden_Key, Hidden_Key, Hidden_Key});
    Order_Faces(Face_Depth, Face_Order);
    EXPECT_EQ(std::vector<int32_t>(5, Hidden_Key), Face_Depth);
}

// ---- Status line ------------------------------------------------------------------------

TEST(Status, PictureFieldsRoundAndAlign) {
    // expected          picture      value
    struct Case { const char* text; const char* picture; float value; };
    // A number is rounded from the exact value of the float, half to even, and padded on the left
    // to the width of its picture. One that is too long widens the field and is not cut. -0.25 in
    // "#.#" would be "-0.2", four characters for three places, so the zero before the point is
    // dropped. Infinity and Nan are written as words under the same padding.
    const Case cases[] = {
        {"800",           "###",       800},
        {"1234",          "###",       1234.5f},
        {"800",           "###",       799.5f},
        {" -5",           "###",       -5},
        {"-123",          "###",       -123},
        {"  2",           "###",       2.5f},
        {"  4",           "###",       3.5f},
        {"-12.346",       "###.###",   -12.3456f},
        {"  0.000",       "###.###",   0},
        {" -0.250",       "###.###",   -0.25f},
        {"  0.062",       "###.###",   0.0625f},
        {"1000.000",      "###.###",   999.9996f},
        {"  4.500",       "###.###",   4.5f},
        {"  0.000",       "###.###",   -0.0f},     // negative zero is not negative
        {" -0.000",       "###.###",   -0.0001f},  // the sign comes from the value
        {" -0",           "###",       -0.5f},     // half to even: 0, still negative
        {"-1000.000",     "###.###",   -999.9999f},
        {"950.0",         "#.#",       950},
        {"8100.0",        "#.#",       8100},
        {"0.0",           "#.#",       0},
        {"-10.0",         "#.#",       -10},
        {"-.2",           "#.#",       -0.25f},
        {"-.1",           "#.#",       -0.05f},    // the float lies just beyond the half
        {"-.0",           "#.#",       -0.04f},
        {"0.0",           "#.#",       1e-45f},
        {"2.67",          "#.##",      2.675f},    // the float lies just below the half
        {"0.12",          "#.##",      0.125f},
        {"0.38",          "#.##",      0.375f},
        {"-0.38",         "##.##",     -0.375f},
        {"    NaN",       "###.###",   Nan},
        {"Inf",           "#.#",       Inf},
        {"-Inf",          "###",       -Inf},
        {"1000000015047466219876688855040", "###", 1e30f},
        {"340282346638528859811704183484516925440.0", "#.#", FLT_MAX},
        {"-340282346638528859811704183484516925440", "#", -FLT_MAX},
    };
    for (const Case& c : cases) {
        const float value[] = {c.value};
        EXPECT_EQ(c.text, Format_Picture(c.picture, value)) << c.picture << " " << c.value;
    }
}

TEST(Status, PictureTextAroundFieldsIsCopied) {
    // expected              picture            values
    struct Case { const char* text; const char* picture; std::vector<float> values; };
    // A field is a run of "#", with a decimal part if a point and another "#" follow. "##.#.#"
    // therefore splits into "##.#", a plain point and "#", which gives " 1.5", "." and "2". Values
    // left over are ignored, as with "C.Z=".
    const Case cases[] = {
        {"a= 1 b=2",           "a=## b=#",        {1, 2}},
        {"5. 6",               "#. #",            {5, 6}},    // a point needs a "#" after it
        {" 1.5.2",             "##.#.#",          {1.5f, 2}},
        {"x=  5 y=###",        "x=### y=###",     {5}},       // no value left: the field stays
        {"C.Z=",               "C.Z=",            {1}},
        {"",                   "",                {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Format_Picture(c.picture, c.values)) << c.picture;
}

TEST(Status, ManyDecimalsAreExactThenZeros) {
    const std::string picture = "#." + std::string(160, '#');
    const float tiny[] = {1e-45f};  // 2^-149: the last nonzero decimal is the 149th
    const std::string text = Format_Picture(picture, tiny);
    ASSERT_EQ(picture.size(), text.size());
    EXPECT_EQ("0.00000000000000000000000000000000000000000000140129846", text.substr(0, 55));
    // Index 0 holds the digit and index 1 the point, so decimal number n stands at index n + 1.
    // The 149th is at 150, and the remaining 160 - 149 = 11 decimals must be zeros.
    EXPECT_NE('0', text[2 + 148]);
    EXPECT_EQ(std::string(11, '0'), text.substr(2 + 149));
}

TEST_F(Render, StatusLineShowsCameraAnglesAndKeyEcho) {
    Camera = {950, 520, 8100, 800};
    EXPECT_EQ(74u, Status_Picture.size());
    EXPECT_EQ(" C.Zoom=800 tmx=-12.346 tmy=  4.500 tmz=  0.000 C.X= 950.0 C.Y= 520.0 C.Z= 8100.0",
              Status_Line(-12.3456f, 4.5f, 0));
    // The echo is appended after the last field. The second camera also shows fields growing: a
    // zoom of 1e6 takes seven digits and moves what follows, and 0.25 prints as 0.2 because the
    // half goes to the even digit.
    Key_Echo = " 97a";
    Camera = {-5, 0.25f, -20000, 1e6f};
    EXPECT_EQ(" C.Zoom=1000000 tmx=-346.000 tmy=  1.000 tmz= 42.000 C.X= -5.0 C.Y= 0.2 C.Z= -20000.0 97a",
              Status_Line(-346, 1, 42));
}

TEST(Help, SixteenLinesInWindows1252) {
    EXPECT_EQ("", Help_Text[0]);
    EXPECT_EQ("", Help_Text[1]);
    // F9 is the Windows-1252 byte for u with a grave accent. The literal ends right after the
    // escape, so no following character can be taken as another hex digit.
    EXPECT_EQ(" freccia su e gi\xF9", Help_Text[2]);
    EXPECT_EQ(" +  : Camera.Zoom + ", Help_Text[7]);
    EXPECT_EQ(" Q,q: Quick", Help_Text[15]);
}

// ---- Frames on an off-screen surface -------------------------------------------------------


// Geometry is placed right of the help text and below the status line, around
// the screen point (340, 100): the camera maps view (x, y, 0) to (340 + x, 100 + y).
class Frame : public Render {
protected:
    Raster::Canvas canvas{400, 160};

    void SetUp() override {
        // Draw_Frame gets just the dialog and control ids, so the canvas must be registered under
        // them before a frame is drawn. This SetUp replaces the one in Render, and Fresh_Frame
        // does the resetting in its place.
        Surface::Register(Test_Dialog, Surface_Control_Id, &canvas);
        Fresh_Frame();
    }
    // An empty store and the camera that puts view (0, 0) at screen (340, 100).
    static void Fresh_Frame() {
        Fresh_Scene();
        // Set after Fresh_Scene, which would otherwise put its own camera back. Zoom and distance
        // are equal, so depth 0 has scale 1, depth -100 has 1000 / 900 and depth 100 has 1000 /
        // 1100.
        Camera = {340, 100, 1000, 1000};
    }

    // A rectangle facing the viewer at depth z (two counterclockwise triangles).
    void Add_Rectangle(float x0, float y0, float x1, float y1, float z, int32_t red,
                       int32_t green, int32_t blue) {
        const int32_t top_left = Add_Vertex(x0, y0, z), top_right = Add_Vertex(x1, y0, z);
        const int32_t bottom_left = Add_Vertex(x0, y1, z), bottom_right = Add_Vertex(x1, y1, z);
        // Both triangles run the same way round and share the diagonal from top right to bottom
        // left. The winding makes them visible and gives a normal towards negative z, so their
        // shade is 1. This holds while x0 < x1 and y0 < y1, as swapping one pair would turn the
        // winding round.
        Add_Face(top_right, top_left, bottom_left, red, green, blue);
        Add_Face(bottom_left, bottom_right, top_right, red, green, blue);
    }

    void Prepare() {
        // Normals are computed from the model positions, so these must be committed first. Tests
        // that want another normal or length must write it after this call, which would otherwise
        // replace it.
        Commit_Vertices();
        Compute_Normals();
    }

    void Draw(float ax = 0, float ay = 0, float az = 0) {
        // The frame uses the normals as they stand, so Prepare has to run after the last geometry
        // is added.
        Draw_Frame(Test_Dialog, Surface_Control_Id, ax, ay, az);
    }

    std::array<int, 3> Colour(int x, int y) const {
        const QRgb pixel = canvas.Last_Frame().pixel(x, y);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }

    // Text rows: green status pixels and white help pixels (anti-aliased
    // shades of them count), topmost and bottommost row of each.
    struct Text_Rows { int green_top = -1, green_bottom = -1, white_top = -1; };
    Text_Rows Find_Text() const {
        Text_Rows rows;
        const QImage& image = canvas.Last_Frame();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Any pure green counts, however dark, so smoothed glyph edges are included. Rows
                // are visited from the top, so the first hit stays as the top row and the last one
                // written is the bottom. A green face would be counted as well.
                if (qGreen(p) > 0 && qRed(p) == 0 && qBlue(p) == 0) {
                    if (rows.green_top < 0) rows.green_top = y;
                    rows.green_bottom = y;
                }
                // Equal channels above 100 leave out the faintest edge pixels of the white text. A
                // light grey or white face would match too, so scenes searched for help text use
                // other colours.
                if (qRed(p) > 100 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) &&
                    rows.white_top < 0)
                    rows.white_top = y;
            }
        return rows;
    }
};

TEST_F(Frame, EmptySceneIsBlackWithStatusAndHelpText) {
    Key_Echo = " 97a";
    Draw(-346, 1, 42);
    // A frame must ask for exactly one redraw.
    EXPECT_EQ(1, canvas.Redraw_Count());
    EXPECT_EQ(Status_Line(-346, 1, 42), Last_Status_Line);
    const Text_Rows rows = Find_Text();
    ASSERT_GE(rows.green_top, 0);
    ASSERT_GE(rows.white_top, 0);
    EXPECT_GT(rows.white_top, rows.green_bottom);  // help starts below the status line
    EXPECT_EQ((std::array{0, 0, 0}), Colour(340, 100));
    EXPECT_EQ((std::array{0, 0, 0}), Colour(399, 159));
}

TEST_F(Frame, NearFaceCoversFarFaceWhateverTheReadOrder) {
    for (const bool near_first : {true, false}) {
        Fresh_Frame();
        if (near_first) Add_Rectangle(0, -20, 25, 20, -100, 0, 0, 255);
        Add_Rectangle(-20, -20, 20, 20, 100, 255, 0, 0);
        if (!near_first) Add_Rectangle(0, -20, 25, 20, -100, 0, 0, 255);
        Prepare();
        Draw();
        // The near face spans x from 340 to about 368 and the far one from about 322 to 358, so
        // 352 lies in both and 330 in the far one alone. Sorting by depth has to give the same
        // picture for both read orders.
        EXPECT_EQ((std::array{0, 0, 255}), Colour(352, 100)) << near_first;  // both: near on top
        EXPECT_EQ((std::array{255, 0, 0}), Colour(330, 100)) << near_first;  // far only
        EXPECT_EQ((std::array{0, 0, 0}), Colour(300, 100)) << near_first;    // left of both
        EXPECT_EQ((std::array{0, 0, 0}), Colour(340, 150)) << near_first;    // below both
    }
}

TEST_F(Frame, TextIsPrintedOverTheFaces) {
    Camera = {200, 80, 1000, 1000};
    // With the camera centre at (200, 80), 300 units to each side cover the whole 400 by 160
    // canvas, so the text has no black background to fall on. Blue matches neither of the text
    // colour tests.
    Add_Rectangle(-300, -300, 300, 300, 0, 0, 0, 255);
    Prepare();
    Draw();
    EXPECT_EQ((std::array{0, 0, 255}), Colour(399, 159));
    const Text_Rows rows = Find_Text();
    ASSERT_GE(rows.green_top, 0);
    EXPECT_GT(rows.white_top, rows.green_bottom);
}

TEST_F(Frame, ShadeScalesTheColourRoundingHalvesToEven) {
    Add_Rectangle(-20, -20, 20, 20, 0, 255, 105, 180);
    Prepare();
    // The length is changed after Prepare has computed it. The normal keeps its size of 1600, so
    // dividing by 3200 gives a shade of 0.5.
    for (Face_Record& face : Face) face.Norm_Len *= 2;  // shade 0.5
    Draw();
    EXPECT_EQ((std::array{128, 52, 90}), Colour(330, 100));  // 127.5, 52.5, 90
}

TEST_F(Frame, FacesWithoutPositiveShadeAreNotDrawn) {
    // drawn   model normal   length
    struct Case { bool drawn; float nx, ny, nz, length; };
    // Drawing needs a shade above zero. The first row gives 1 and full white, the second -1, the
    // third exactly 0, and the two with length 0 give Nan, which is not above zero either.
    const Case cases[] = {
        {true,  0, 0, -1, 1},
        {false, 0, 0, 1, 1},   // lit from behind
        {false, 1, 0, 0, 1},   // shade exactly 0
        {false, 0, 0, 0, 0},   // no normal
        {false, 0, 0, -1, 0},  // no length
    };
    for (const Case& c : cases) {
        Fresh_Frame();
        Add_Rectangle(-20, -20, 20, 20, 0, 255, 255, 255);
        Prepare();
        for (Face_Record& face : Face)
            face.Nx = c.nx, face.Ny = c.ny, face.Nz = c.nz, face.Norm_Len = c.length;
        Draw();
        EXPECT_EQ((c.drawn ? std::array{255, 255, 255} : std::array{0, 0, 0}), Colour(330, 100))
            << c.nx << " " << c.ny << " " << c.nz << " " << c.length;
    }
}

TEST_F(Frame, HiddenButLitFaceIsDrawnLastOverVisibleFaces) {
    Add_Rectangle(-20, -20, 20, 20, -100, 255, 0, 0);  // near and visible
    // Far, wound clockwise on screen, so hidden; its normal still faces the light.
    const int32_t a = Add_Vertex(-20, -20, 100), b = Add_Vertex(20, -20, 100),
                  c = Add_Vertex(-20, 20, 100);
    const int32_t hidden = Add_Face(b, c, a, 0, 255, 0);
    Prepare();
    // The clockwise winding gives a computed normal towards positive z and a shade of -1, so the
    // face would be skipped. Replacing the normal separates the two conditions: hidden by winding,
    // yet lit.
    Face[hidden].Nx = 0, Face[hidden].Ny = 0, Face[hidden].Nz = -1, Face[hidden].Norm_Len = 1;
    Draw();
    EXPECT_EQ(Hidden_Key, Face_Depth[Face_Count - 1]);
    // Being hidden changes a face's place in the order and does not stop it being drawn.
    // Hidden_Key sorts below the visible keys, so this far face is painted last and covers the
    // near one.
    EXPECT_EQ(hidden, Face_Order[Face_Count - 1]);
    // The far triangle has its corners near (322, 82), (358, 82) and (322, 118). (330, 90) lies
    // inside it, while (355, 115) lies beyond its slanted edge but still within the near
    // rectangle.
    EXPECT_EQ((std::array{0, 255, 0}), Colour(330, 90));   // inside both
    EXPECT_EQ((std::array{255, 0, 0}), Colour(355, 115));  // near face only
}

TEST_F(Frame, DegenerateCamerasAndAnglesStillDrawAFrame) {
    // camera Z   zoom     angles x, y, z
    struct Case { float z, zoom, ax, ay, az; };
    const Case cases[] = {
        {0,        1000,    0, 0, 0},       // vertices at the camera plane
        {-20000,   1000,    0, 0, 0},       // everything behind the camera
        {-100,     1000,    0, 0, 0},       // some in front, some behind, some on the plane
        {Nan,      1000,    0, 0, 0},
        {1000,     1e30f,   0, 0, 0},
        {1000,     Inf,     0, 0, 0},
        {1000,     -Inf,    10, 20, 30},
        {1000,     FLT_MAX, 0, 0, 0},
        {1000,     1000,    Nan, Nan, Nan},
        {1000,     1000,    Inf, 0, -Inf},
        {1000,     1000,    1e30f, -1e30f, 3e38f},
        {FLT_MIN,  FLT_MAX, 45, 45, 45},
    };
    int redraws = 0;
    for (const Case& c : cases) {
        Fresh_Frame();
        // Five overlapping rectangles stand at depths -200 to 200 in steps of 100. A camera
        // distance of 0 puts the middle one on the camera plane, and a distance of -100 does so
        // for the one at depth 100.
        for (int i = -2; i <= 2; ++i)
            Add_Rectangle(i * 30.0f, -20, i * 30.0f + 40, 20, i * 100.0f, 200, 100, 50);
        Prepare();
        // The camera is changed after Fresh_Frame, which would undo it, and each case starts again
        // from the normal one.
        Camera.Z = c.z;
        Camera.Zoom = c.zoom;
        Draw(c.ax, c.ay, c.az);
        // Whatever becomes of the faces, each case must finish its frame with one more redraw,
        // visible status text and a line that prints even Nan and infinite angles.
        EXPECT_EQ(++redraws, canvas.Redraw_Count()) << c.z << " " << c.zoom << " " << c.ax;
        EXPECT_GE(Find_Text().green_top, 0) << c.z << " " << c.zoom << " " << c.ax;
        EXPECT_EQ(Status_Line(c.ax, c.ay, c.az), Last_Status_Line);
    }
}

}  // namespace
