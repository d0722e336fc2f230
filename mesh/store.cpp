// The mesh store: the one set of tables the reader fills and the pipeline works on.
#include "mesh/mesh.h"

std::vector<Vertex_Record> View_Vertex;
std::vector<Vertex_Record> Model_Vertex;
std::vector<Point_Record> Screen_Point;
std::vector<Face_Record> Face;
std::vector<int32_t> Face_Depth;
std::vector<int32_t> Face_Order;
int32_t Vertex_Count = 0;
int32_t Face_Count = 0;
int32_t Quick_Mode = 0;

void Empty_Mesh_Store() {
    View_Vertex.clear();
    Model_Vertex.clear();
    Screen_Point.clear();
    Face.clear();
    Face_Depth.clear();
    Face_Order.clear();
    Vertex_Count = 0;
    Face_Count = 0;
}
