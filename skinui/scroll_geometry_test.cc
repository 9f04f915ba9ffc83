/*
 * A table-driven test of ScrollGeometry. Each case builds a geometry from view, content and track
 * lengths, and its Op picks what is checked: the thumb's length and top, the position a drag
 * reaches, or the position a track press pages to. Drag cases may rebuild the geometry with
 * another content length between grab and move, so the grab offset from one geometry and the
 * position from the other are tested together. Show cases also walk every thumb top the track
 * allows and require each to round-trip through a position.
 */
#include "skinui/scroll_geometry.h"

#include <gtest/gtest.h>

namespace skinui {
namespace {

// 10,000 rows of 32 pixels in a view of 400, the bar as tall as the view.
constexpr int kRows = 10000 * 32;

// Picks which fields of a Case are read and which checks run; fields an Op ignores stay at their
// defaults.
enum class Op {
  kShow,  // the thumb at `position`: shown, its length and top
  kDrag,  // the thumb grabbed at `y`, the pointer moved to `to` (the content then `content_then`)
  kPage,  // the track pressed at `y`
};

TEST(SkinuiScrollGeometry, ThumbDragAndPagingFollowTheLengths) {
  struct Case {
    const char* what;
    Op op;
    int view, content, track, position;
    int y = 0;
    int to = 0;
    int content_then = -1;  // -1: the content keeps its length
    // kShow: whether a bar shows, the thumb's length and top; kDrag, kPage: the new position.
    bool shown = true;
    int thumb = 0;
    int top = 0;
    int position_after = 0;
  };
  // Each row fills the fields in declaration order: what, op, view, content, track, position, y,
  // to, content_then, shown, thumb, top, position_after.
  const Case cases[] = {
      // --- the thumb from the lengths
      {"everything fits: no bar", Op::kShow, 400, 300, 400, 0, 0, 0, -1, false, 400, 0},
      {"an exact fit: no bar", Op::kShow, 400, 400, 400, 0, 0, 0, -1, false, 400, 0},
      {"no bar holds any position at 0", Op::kShow, 400, 300, 400, 50, 0, 0, -1, false, 400, 0},
      {"twice the view: half the track, at the top", Op::kShow, 400, 800, 400, 0, 0, 0, -1, true,
       200, 0},
      {"half way", Op::kShow, 400, 800, 400, 200, 0, 0, -1, true, 200, 100},
      {"at the end the thumb ends with the track", Op::kShow, 400, 800, 400, 400, 0, 0, -1, true,
       200, 200},
      {"above the top clamps", Op::kShow, 400, 800, 400, -50, 0, 0, -1, true, 200, 0},
      {"past the end clamps", Op::kShow, 400, 800, 400, 900, 0, 0, -1, true, 200, 200},
      {"a short bar beside the view", Op::kShow, 400, 800, 300, 400, 0, 0, -1, true, 150, 150},
      {"10,000 rows: the thumb keeps its minimum", Op::kShow, 400, kRows, 400, 0, 0, 0, -1, true,
       kMinThumbLength, 0},
      {"10,000 rows, in the middle", Op::kShow, 400, kRows, 400, (kRows - 400) / 2, 0, 0, -1, true,
       kMinThumbLength, (400 - kMinThumbLength) / 2},
      {"10,000 rows, at the end", Op::kShow, 400, kRows, 400, kRows - 400, 0, 0, -1, true,
       kMinThumbLength, 400 - kMinThumbLength},
      {"a track shorter than the minimum: the thumb fills it", Op::kShow, 400, kRows, 20, 5000, 0,
       0, -1, true, 20, 0},

      // --- the pointer moving a grabbed thumb
      {"grabbed and moved down", Op::kDrag, 400, 800, 400, 0, 50, 150, -1, true, 0, 0, 200},
      {"grabbed and moved up", Op::kDrag, 400, 800, 400, 400, 250, 150, -1, true, 0, 0, 200},
      {"moved a pixel", Op::kDrag, 400, 800, 400, 0, 50, 51, -1, true, 0, 0, 2},
      {"moved far below the track stops at the end", Op::kDrag, 400, 800, 400, 0, 50, 1000, -1,
       true, 0, 0, 400},
      {"moved far above the track stops at the top", Op::kDrag, 400, 800, 400, 400, 250, -100, -1,
       true, 0, 0, 0},
      {"10,000 rows: down the whole track reaches the last row", Op::kDrag, 400, kRows, 400, 0, 10,
       10 + 400 - kMinThumbLength, -1, true, 0, 0, kRows - 400},
      {"10,000 rows: half the track is half the content", Op::kDrag, 400, kRows, 400, 0, 10,
       10 + (400 - kMinThumbLength) / 2, -1, true, 0, 0, (kRows - 400) / 2},
      {"the content shrinks under the drag", Op::kDrag, 400, 4000, 400, 0, 20, 120, 800, true, 0,
       0, 200},
      {"the content grows under the drag", Op::kDrag, 400, 800, 400, 0, 50, 150, 4000, true, 0, 0,
       1000},
      {"the content shrinks to fit under the drag", Op::kDrag, 400, 4000, 400, 1800, 200, 300, 300,
       true, 0, 0, 0},

      // --- a press on the track pages toward it
      {"below the thumb: a page down", Op::kPage, 400, 2000, 400, 0, 300, 0, -1, true, 0, 0, 400},
      {"above the thumb: a page up", Op::kPage, 400, 2000, 400, 1500, 10, 0, -1, true, 0, 0, 1100},
      {"on the thumb: nothing", Op::kPage, 400, 2000, 400, 1500, 300, 0, -1, true, 0, 0, 1500},
      {"a page up near the top stops at the top", Op::kPage, 400, 2000, 400, 100, 5, 0, -1, true, 0,
       0, 0},
      {"a page down near the end stops at the end", Op::kPage, 400, 2000, 400, 1500, 399, 0, -1,
       true, 0, 0, 1600},
      {"off the track: nothing", Op::kPage, 400, 2000, 400, 0, 400, 0, -1, true, 0, 0, 0},
      {"no bar: nothing", Op::kPage, 400, 300, 400, 0, 300, 0, -1, true, 0, 0, 0},
  };
  // SCOPED_TRACE puts the case's description into every failure message reported inside the loop
  // body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScrollGeometry g(c.view, c.content, c.track);
    switch (c.op) {
      case Op::kShow: {
        EXPECT_EQ(g.Shown(), c.shown);
        EXPECT_EQ(g.ThumbLength(), c.thumb);
        EXPECT_EQ(g.ThumbTop(c.position), c.top);
        // The thumb's own top pixel reads as kThumb when a bar shows, and as kNone when nothing
        // scrolls, because PartAt checks Shown() first.
        EXPECT_EQ(g.PartAt(c.position, c.top), c.shown ? ScrollGeometry::Part::kThumb
                                                       : ScrollGeometry::Part::kNone);
        // Every pixel the thumb can stand at is a position that draws it there.
        const int travel = g.track() - g.ThumbLength();
        // Runs only when Range() >= travel. With fewer positions than thumb pixels, some tops
        // would have no position of their own.
        for (int t = 0; t <= travel && g.Range() >= travel; ++t)
          ASSERT_EQ(g.ThumbTop(g.PositionAtThumbTop(t)), t) << "thumb top " << t;
        break;
      }
      case Op::kDrag: {
        // A drag must start on the thumb; otherwise the grab offset is not a point on the thumb.
        ASSERT_EQ(g.PartAt(c.position, c.y), ScrollGeometry::Part::kThumb);
        const int grab = g.GrabOffset(c.position, c.y);
        // With content_then = -1 the content stays the same. In "the content grows", content goes
        // from 800 to 4000 and the grab is 50 at top 0. The pointer at 150 gives thumb top 100.
        // The new thumb is 40, travel 360 and range 3600, so the position is 100 * 3600 / 360 =
        // 1000.
        const ScrollGeometry then(c.view, c.content_then >= 0 ? c.content_then : c.content,
                                  c.track);
        // In "moved a pixel", thumb 200 gives travel 200 and range 400. With grab 50, the pointer
        // at 51 gives thumb top 1, and 1 * 400 / 200 = 2.
        EXPECT_EQ(then.DragPosition(grab, c.to), c.position_after);
        break;
      }
      case Op::kPage:
        // In "above the thumb", range 1600 and thumb 80 give travel 320. At position 1500 the top
        // is 300, so y 10 pages up to 1100.
        EXPECT_EQ(g.PageToward(c.position, c.y), c.position_after);
        break;
    }
  }
}

}  // namespace
}  // namespace skinui
