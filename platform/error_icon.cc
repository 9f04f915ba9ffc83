#include "platform/error_icon.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Colour {
  double r, g, b;
};

constexpr Colour kRedTop = {0xE8, 0x4C, 0x3D};
constexpr Colour kRedBottom = {0xC0, 0x2B, 0x1F};
constexpr Colour kRim = {0x96, 0x1E, 0x14};
constexpr Colour kWhite = {0xFF, 0xFF, 0xFF};

Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// How much of a pixel lies inside an edge `distance_inside` pixels away from its centre.
double Coverage(double distance_inside) {
  return std::clamp(distance_inside + 0.5, 0.0, 1.0);
}

// Distance from (px, py) to the segment from (ax, ay) to (bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

std::vector<uint32_t> DrawErrorIcon(int size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(std::max(size, 0)) * std::max(size, 0));
  const double centre = size / 2.0;
  const double radius = size / 2.0 - 0.5;
  const double arm = size * 0.19;           // the cross reaches this far from the centre
  const double half_stroke = size * 0.065;  // and is twice this thick
  const double rim = std::max(1.0, size / 24.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      const double from_centre = std::hypot(px - centre, py - centre);
      const double alpha = Coverage(radius - from_centre);
      if (alpha <= 0)
        continue;
      Colour c = Mix(kRedTop, kRedBottom, py / size);
      c = Mix(c, kRim, Coverage(from_centre - (radius - rim)));
      const double stroke =
          std::min(SegmentDistance(px, py, centre - arm, centre - arm, centre + arm, centre + arm),
                   SegmentDistance(px, py, centre - arm, centre + arm, centre + arm, centre - arm));
      c = Mix(c, kWhite, Coverage(half_stroke - stroke));
      const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v)) & 0xFF; };
      pixels[static_cast<size_t>(y) * size + x] =
          byte(alpha * 255) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
  }
  return pixels;
}

}  // namespace platform
