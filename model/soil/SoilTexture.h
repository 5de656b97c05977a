// The soil texture triangle: names the texture class of a sand and clay
// content (%) from the twelve classes, for the active-carbon share of the pool
// initialisation.
#pragma once

#include <string>

#include "model/soil/LayerArray.h"

namespace kelvo::soil {

// A texture-class polygon: vertices 1..7, column 1 sand %, column 2 clay %.
// Rows past the polygon's vertex count hold 0.
struct TexturePolygon {
  LayerArray<LayerArray<float, 1, 2>, 1, 7> V;
  int Count = 0;  // number of vertices
};

// The twelve polygons in the order What_Tex tests them.
using TexturePolygons = LayerArray<TexturePolygon, 1, 12>;
TexturePolygons TextureClassPolygons();

// The 42-character class text of (sand %, clay %): every class whose polygon
// holds the point (boundaries included), as "/loam", "/sandy loam" ... joined
// in table order and padded with blanks; "/unknown texture" with a warning
// when none holds it or a content is negative.
std::string SoilTextureClass(float sand, float clay);
std::string What_Tex(float sand, float clay, const TexturePolygons& polygons);

// Crossing-number test with a boundary test: true when (x, y) lies inside the
// polygon of n vertices or on its boundary.
bool PointInPolygon(const TexturePolygon& polygon, int n, float x, float y);

}  // namespace kelvo::soil
