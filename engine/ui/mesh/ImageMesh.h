#pragma once
// The meshes of pictures shown in a rectangle, as pure functions over the
// rectangle (local units), the picture's uv rectangle (uMin, vMin, uMax,
// vMax) and a colour. Vertices go corner by corner from the lower left:
//
//   simple   one quad: lower-left, upper-left, upper-right, lower-right,
//            triangles (0, 1, 2) and (2, 3, 0).
//   sliced   nine-slice: a 4 x 4 grid of shared vertices (row by row from
//            the bottom, left to right), the border widths cut from each
//            side (scaled down together when they pass the rectangle) with
//            the inner uv rectangle at the cuts; two triangles per cell,
//            the centre cell left out without fillCenter.
//   filled   horizontal (origin 0 left, 1 right) and vertical (0 bottom,
//            1 top) fills shrink the quad and its uvs to the amount;
//            radial fills show the part of the rectangle swept by a ray
//            turning from a start direction through amount of the fill's
//            angle, clockwise or not, as a fan from the ray's centre:
//              radial 90   centre a corner (origin 0 lower left, 1 upper
//                          left, 2 upper right, 3 lower right), 90 degrees;
//              radial 180  centre an edge's middle (0 bottom, 1 left,
//                          2 top, 3 right), 180 degrees;
//              radial 360  centre the middle, starting toward the edge
//                          (0 bottom, 1 right, 2 top, 3 left), 360 degrees.
//            A counter-clockwise fill starts at the end of the angle a
//            clockwise turn would reach last and turns counter-clockwise
//            (radial 90 from the lower left: from along the bottom edge
//            toward the left edge); a clockwise fill starts at the other
//            end and turns clockwise. uvs follow the positions linearly.
//            An amount of 0 gives no mesh, and so does NaN.
#include "engine/render/Rect.h"
#include "engine/ui/mesh/MeshBuilder.h"

#include <glm/glm.hpp>

namespace engine::ui {

enum class ImageFillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

namespace ImageMesh {

void simple(MeshBuilder& mesh, const Rect& rect, const glm::vec4& uv, Color32 color);
// border: left, bottom, right, top in local units; innerUv: the uv rectangle inside the border.
void sliced(MeshBuilder& mesh, const Rect& rect, const glm::vec4& border, const glm::vec4& outerUv,
            const glm::vec4& innerUv, Color32 color, bool fillCenter);
void filled(MeshBuilder& mesh, const Rect& rect, const glm::vec4& uv, Color32 color, ImageFillMethod method,
            float amount, int origin, bool clockwise);
// Borders scaled down together on an axis where they pass the rectangle's size.
glm::vec4 adjustedBorders(const glm::vec4& border, const Rect& rect);

} // namespace ImageMesh

} // namespace engine::ui
