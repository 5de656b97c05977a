// The soil texture triangle: twelve class polygons in the plane of sand %
// and clay %, the point-in-polygon test with its boundary rule, and the class
// text that names every class holding the point.
#include "model/soil/SoilTexture.h"

#include <string_view>

#include "foundation/Numeric.h"
#include "model/soil/SoilInt.h"

namespace kelvo::soil {

namespace {

constexpr std::size_t kClassTextWidth = 42;

struct ClassShape {
  std::string_view Text;
  int Count;
  float Sand[7];
  float Clay[7];
};

// Class texts and vertices (sand %, clay %) in the order they are tested.
constexpr ClassShape kClasses[12] = {
    {"/silt loam", 6, {0, 0, 23, 50, 20, 8}, {12, 27, 27, 0, 0, 12}},
    {"/sand", 3, {85, 90, 100}, {0, 10, 0}},
    {"/silty clay loam", 4, {0, 0, 20, 20}, {27, 40, 40, 27}},
    {"/loam", 5, {43, 23, 45, 52, 52}, {7, 27, 27, 20, 7}},
    {"/clay loam", 4, {20, 20, 45, 45}, {27, 40, 40, 27}},
    {"/sandy loam", 7, {50, 43, 52, 52, 80, 85, 70}, {0, 7, 7, 20, 20, 15, 0}},
    {"/silty clay", 3, {0, 0, 20}, {40, 60, 40}},
    {"/sandy clay loam", 5, {52, 45, 45, 65, 80}, {20, 27, 35, 35, 20}},
    {"/loamy sand", 4, {70, 85, 90, 85}, {0, 15, 10, 0}},
    {"/clay", 5, {20, 0, 0, 45, 45}, {40, 60, 100, 55, 40}},
    {"/silt", 4, {0, 0, 8, 20}, {0, 12, 12, 0}},
    {"/sandy clay", 3, {45, 45, 65}, {35, 55, 35}},
};

// The text in the fixed 42-character field: cut or padded with blanks.
std::string ClassField(std::string text) {
  text.resize(kClassTextWidth, ' ');
  return text;
}

float Single(double value) { return static_cast<float>(value); }

}  // namespace

TexturePolygons TextureClassPolygons() {
  TexturePolygons polygons;
  for (int k = 1; k <= 12; ++k) {
    const ClassShape& shape = kClasses[k - 1];
    polygons[k].Count = shape.Count;
    for (int v = 1; v <= shape.Count; ++v) {
      polygons[k].V[v][1] = shape.Sand[v - 1];
      polygons[k].V[v][2] = shape.Clay[v - 1];
    }
  }
  return polygons;
}

bool PointInPolygon(const TexturePolygon& polygon, int n, float x, float y) {
  if (n < 3) return false;
  int previous = n;
  bool inside = false;
  bool onEdge = false;
  for (int i = 1; i <= n; ++i) {
    const float xi = polygon.V[i][1], yi = polygon.V[i][2];
    const float xp = polygon.V[previous][1], yp = polygon.V[previous][2];
    // Edge ordered by its first coordinate; on a tie the current vertex first.
    const bool currentFirst = xi <= xp;
    const float x1 = currentFirst ? xi : xp, y1 = currentFirst ? yi : yp;
    const float x2 = currentFirst ? xp : xi, y2 = currentFirst ? yp : yi;
    const float a = Single(double(x2 - x1) * double(y - y1));
    const float b = Single(double(y2 - y1) * double(x - x1));
    if ((xi < x && x <= xp) || (xp < x && x <= xi)) {
      if (a == b) {
        onEdge = true;
      } else if (Single(double(y2 - y1) * double(x - x1) + 0.001) > a) {
        inside = !inside;  // the point lies below the edge
      }
    } else if (a == b && (x == xi || x == xp) &&
               ((yi <= y && y <= yp) || (yp <= y && y <= yi))) {
      onEdge = true;  // on a vertical edge or a vertex
    }
    previous = i;
  }
  return onEdge || inside;
}

std::string What_Tex(float sand, float clay, const TexturePolygons& polygons) {
  std::string result = ClassField("");
  if (sand >= 0 && clay >= 0) {
    for (int k = 1; k <= 12; ++k) {
      if (PointInPolygon(polygons[k], polygons[k].Count, sand, clay)) {
        result = ClassField(RTrim(result) + std::string(kClasses[k - 1].Text));
      }
    }
  }
  if (RTrim(result).empty()) {
    result = ClassField("/unknown texture");
    SoilWarning("Texture not found for " + Format(sand, "###.###") + " % sand and " +
                Format(clay, "###.###") + " % clay [What_Tex]");
  }
  return result;
}

std::string SoilTextureClass(float sand, float clay) {
  return What_Tex(sand, clay, TextureClassPolygons());
}

}  // namespace kelvo::soil
