/*
 * Checks DrawErrorIcon at sizes 16, 32 and 48 by sampling pixels. The middle and arm ends of the
 * cross must be opaque and near white, points between the arms opaque red, and the corners fully
 * transparent. Alpha must mirror left to right, and more than `size` pixels must be partly
 * transparent. A size of zero must give no pixels.
 */
#include "platform/error_icon.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Each helper takes one byte of an 0xAARRGGBB pixel; Alpha needs no mask because the shift leaves
// only the top byte.
uint32_t Alpha(uint32_t p) {
  return p >> 24;
}
uint32_t Red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
uint32_t Green(uint32_t p) {
  return (p >> 8) & 0xFF;
}
uint32_t Blue(uint32_t p) {
  return p & 0xFF;
}
bool IsWhite(uint32_t p) {
  return Alpha(p) == 0xFF && Red(p) > 0xF0 && Green(p) > 0xF0 && Blue(p) > 0xF0;
}
// The bounds leave room for the gradient and the rim: red never drops below the rim's 0x96, and
// green and blue stay under 0x60 in all three reds.
bool IsRed(uint32_t p) {
  return Alpha(p) == 0xFF && Red(p) > 0x90 && Green(p) < 0x60 && Blue(p) < 0x60;
}

TEST(ErrorIconTest, RedDiscWithAWhiteCrossOnNothing) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const std::vector<uint32_t> icon = DrawErrorIcon(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size * size));
    const auto at = [&](int x, int y) { return icon[static_cast<size_t>(y) * size + x]; };
    const int c = size / 2;
    // The drawn arm reaches size * 0.19 from the centre, so size / 6 falls inside it; at 48 the
    // pixel (16,16) has its centre 7.5 from the middle on each axis, on the stroke that reaches
    // 9.12.
    const int arm = size / 6;
    // The cross: its middle and the four arms.
    EXPECT_TRUE(IsWhite(at(c, c)));
    EXPECT_TRUE(IsWhite(at(c - arm, c - arm)));
    EXPECT_TRUE(IsWhite(at(c + arm - 1, c - arm)));
    EXPECT_TRUE(IsWhite(at(c - arm, c + arm - 1)));
    EXPECT_TRUE(IsWhite(at(c + arm - 1, c + arm - 1)));
    // The disc between the arms.
    EXPECT_TRUE(IsRed(at(c, size / 6)));
    EXPECT_TRUE(IsRed(at(c, size - 1 - size / 6)));
    EXPECT_TRUE(IsRed(at(size / 6, c)));
    EXPECT_TRUE(IsRed(at(size - 1 - size / 6, c)));
    // Nothing outside it.
    for (int corner : {0, size - 1}) {
      // The corners lie outside the inscribed disc, where Coverage is zero and the pixel is left
      // at 0.
      EXPECT_EQ(Alpha(at(corner, 0)), 0u);
      EXPECT_EQ(Alpha(at(corner, size - 1)), 0u);
    }
    // Smoothed, and the same either side of the upright middle.
    int edge = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (Alpha(at(x, y)) > 0 && Alpha(at(x, y)) < 0xFF)
          ++edge;
        // Each pixel is compared with its mirror across the upright centre line; ASSERT stops at
        // the first mismatch.
        ASSERT_EQ(Alpha(at(x, y)), Alpha(at(size - 1 - x, y))) << x << "," << y;
      }
    }
    // A smoothed edge is about one pixel wide around a rim roughly pi times `size` long, so its
    // partial pixels far exceed `size`; a hard edge would have none.
    EXPECT_GT(edge, size) << "a hard edge";
  }
}

TEST(ErrorIconTest, NoSizeNoPixels) {
  EXPECT_TRUE(DrawErrorIcon(0).empty());
}

}  // namespace
}  // namespace platform
