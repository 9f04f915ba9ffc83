/*
 * Drives the SDL backend end to end. Each test builds a skin window from markup, shows it and runs
 * the loop to idle with TestDriver. It then either saves a screenshot and counts pixels inside
 * control rectangles, or pushes hand-made SDL events into SDL's queue and checks what the controls
 * did with them. All tests share one SdlBackend, made on the first SetUp and kept for the whole
 * process. Events pushed with SDL_PushEvent take effect only when RunUntilIdle pumps them, so each
 * push is followed by a run.
 */
#include "skinui/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/file_util.h"
#include "skinui/edit.h"
#include "skinui/image_header.h"
#include "skinui/label.h"
#include "skinui/message_box.h"
#include "skinui/message_box_art.h"
#include "skinui/scroll_bar_art.h"
#include "skinui/test_driver.h"
#include "skinui/test_window.h"
#include "skinui/text_fit.h"

namespace skinui {
namespace {

// Fixture that hands every test the one shared backend and removes it from the window code again
// when the test ends.
class SdlTest : public ::testing::Test {
 protected:
  // Runs before the first SetUp, so the driver is chosen before the backend constructor
  // initialises SDL video.
  static void SetUpTestSuite() {
    // Offscreen unless the run chose a driver (xvfb-run with SDL_VIDEODRIVER=x11).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  void SetUp() override {
    // One backend for the process, like the hall: SDL is brought up once and stays up.
    static SdlBackend* backend = new SdlBackend;
    backend_ = backend;
    // Stops the test when SDL, SDL_ttf or SDL_image failed to start, printing the reason the
    // backend recorded.
    ASSERT_TRUE(backend_->ok()) << backend_->error();
    // Windows created in the test body find the backend through this registration.
    SetBackend(backend_);
  }
  // Clears the registration so no window code outside a test reaches the backend.
  void TearDown() override { SetBackend(nullptr); }

  // Non-white pixels of a PNG inside `r`.
  static int InkIn(const std::string& png, const RECT& r) {
    // Returns -1 when the file cannot be loaded, so a test expecting ink (> n) or none (== 0)
    // fails either way.
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (raw == nullptr)
      return -1;
    // After conversion every pixel is one uint32_t with red in bits 16–23, whatever layout the PNG
    // had, which the 0xFFFFFF mask relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    int ink = 0;
    // The rectangle is clamped to the image, and right and bottom are exclusive: RECT{0, y, 60, y
    // + 1} covers exactly row y from x 0 to 59, and a rectangle wholly outside the image counts 0.
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(s->h, r.bottom); ++y) {
      // Rows are found through pitch, the byte length of a row, which can be more than w * 4.
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(s->w, r.right); ++x) {
        // Alpha is masked off; only pure white counts as empty, so the pale edge pixels of
        // smoothed glyphs count as ink.
        if ((row[x] & 0xFFFFFF) != 0xFFFFFF)
          ++ink;
      }
    }
    SDL_FreeSurface(s);
    return ink;
  }

  // Pixels inside `r` whose 0xRRGGBB colour satisfies `test`.
  template <typename Test>
  static int PixelsWhere(const std::string& png, const RECT& r, Test test) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (raw == nullptr)
      return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    int n = 0;
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(s->h, r.bottom); ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(s->w, r.right); ++x) {
        if (test(row[x] & 0xFFFFFF))
          ++n;
      }
    }
    SDL_FreeSurface(s);
    return n;
  }

  // Pixels of exactly `rgb` inside `r`.
  static int PixelsOf(const std::string& png, const RECT& r, uint32_t rgb) {
    // Exact colour match, e.g. 0x336699 only, with no tolerance for blending.
    return PixelsWhere(png, r, [rgb](uint32_t c) { return c == rgb; });
  }

  // The shared process-wide backend; the fixture does not own it.
  SdlBackend* backend_ = nullptr;
};

// A vertical stack of a title, a message, a control with no text and a grey button, all in a 16 px
// default font; the blank control has nothing to draw, so any ink there is a stray glyph.
constexpr char kChineseSkin[] =
    "<Window size=\"360,200\"><Font id=\"0\" size=\"16\" default=\"true\"/>"
    "<VerticalLayout>"
    "<Label name=\"title\" height=\"40\" text=\"登录\" align=\"center\"/>"
    "<Label name=\"content\" height=\"60\" text=\"登录失败：密码错误\" align=\"center\"/>"
    "<Control name=\"blank\"/>"
    "<Button name=\"ok\" height=\"40\" text=\"确定\" bkcolor=\"#FFDDDDDD\"/>"
    "</VerticalLayout></Window>";

TEST_F(SdlTest, ChineseTextIsDrawnWhereItsLabelsAreAndNowhereElse) {
  SkinTestWindow w(kChineseSkin);
  // Not the hall's own title: a process test running beside this one asserts that no window
  // carries that title but its peer's.
  ASSERT_NE(w.Create(nullptr, "休闲游zeb 中文", 0, 0), nullptr);
  w.ShowWindow();
  TestDriver d;
  // Lets the window paint before the surface is saved.
  d.RunUntilIdle();
  const std::string png = ::testing::TempDir() + "skinui_chinese.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, png));
  const RECT title = TestDriver::Find(w, "title")->GetPos();
  const RECT content = TestDriver::Find(w, "content")->GetPos();
  const RECT blank = TestDriver::Find(w, "blank")->GetPos();
  // A CJK glyph of 16 px has far more ink than a replacement box or a missing-glyph square.
  EXPECT_GT(InkIn(png, title), 60);
  EXPECT_GT(InkIn(png, content), 300);
  EXPECT_EQ(InkIn(png, blank), 0);
  // Measured with the real font: Chinese characters are about as wide as the font is tall.
  const SIZE two = backend_->MeasureText("登录", w.GetPaintManager().GetFont(-1));
  EXPECT_GE(two.cx, 28);
  EXPECT_LE(two.cx, 36);
}

// A label with "endellipsis" whose text is too wide shows the whole characters that fit and the
// ellipsis, drawn exactly as a label holding that cut text.
TEST_F(SdlTest, ALabelTooNarrowForItsTextEndsItInAnEllipsis) {
  // Two labels of 110 × 30 stacked from the top, so "cut" covers rows 0–29 and "expected" rows
  // 30–59; the pixel comparison below relies on that 30-row offset.
  const std::string skin =
      "<Window size=\"400,120\"><Font id=\"0\" size=\"13\" default=\"true\"/>"
      "<VerticalLayout>"
      "<Label name=\"cut\" width=\"110\" height=\"30\" endellipsis=\"true\"/>"
      "<Label name=\"expected\" width=\"110\" height=\"30\"/>"
      "<Control/></VerticalLayout></Window>";
  SkinTestWindow w(skin.c_str());
  ASSERT_NE(w.Create(nullptr, "skinui ellipsis", 0, 0), nullptr);
  const std::string long_text = "积分赛9880号(109880)";
  const FontSpec font = w.GetPaintManager().GetFont(-1);
  // Measured with the same backend call the label draws with, so the fit here matches what the
  // label computes on its own.
  const std::string fitted = FitWithEllipsis(
      long_text, 110, [&](const std::string& t) { return backend_->MeasureText(t, font).cx; });
  // Both asserts make sure the text really overflows 110 px; otherwise the two labels would match
  // trivially.
  ASSERT_NE(fitted, long_text);
  ASSERT_TRUE(fitted.ends_with(kEllipsis));
  TestDriver::Find(w, "cut")->SetText(long_text.c_str());
  TestDriver::Find(w, "expected")->SetText(fitted.c_str());
  w.ShowWindow();
  TestDriver d;
  d.RunUntilIdle();
  const std::string png = ::testing::TempDir() + "skinui_ellipsis.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, png));
  SDL_Surface* raw = IMG_Load(png.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                             y * s->pitch)[x];
  };
  // Compares each pixel of the cut label with the pixel 30 rows below it in the expected label;
  // one differing pixel fails the test.
  int differing = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 110; ++x)
      differing += pixel(x, y) != pixel(x, y + 30);
  }
  SDL_FreeSurface(s);
  EXPECT_EQ(differing, 0) << "the cut label is drawn as its cut text; see " << png;
  // Also requires ink, since two empty labels would compare equal too.
  EXPECT_GT(InkIn(png, TestDriver::Find(w, "cut")->GetPos()), 100);
}

// The mark those labels end in is the font's own "…", three dots on one line, and not the box
// a font draws for a character it lacks (which the comparison above would not tell apart).
TEST_F(SdlTest, TheEllipsisIsDrawnAsThreeDotsOnOneLine) {
  // A 60 × 30 white window whose only content is the ellipsis character.
  SkinTestWindow w("<Window size=\"60,30\"><Font id=\"0\" size=\"16\" default=\"true\"/>"
                   "<VerticalLayout bkcolor=\"#FFFFFFFF\"><Label name=\"mark\"/></VerticalLayout>"
                   "</Window>");
  ASSERT_NE(w.Create(nullptr, "skinui ellipsis mark", 0, 0), nullptr);
  TestDriver::Find(w, "mark")->SetText(kEllipsis);
  w.ShowWindow();
  TestDriver().RunUntilIdle();
  const std::string png = ::testing::TempDir() + "skinui_ellipsis_mark.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, png));
  // The rows the mark's ink spans, then the dots along the middle one.
  int top = -1, bottom = -1;
  // Finds the first and last rows holding any ink.
  for (int y = 0; y < 30; ++y) {
    if (InkIn(png, RECT{0, y, 60, y + 1}) > 0) {
      top = top < 0 ? y : top;
      bottom = y;
    }
  }
  ASSERT_GE(top, 0) << "the mark has ink; see " << png;
  // Dots sit on one baseline a few pixels tall, while a missing-glyph box spans most of the font's
  // height, which would exceed 4 rows.
  EXPECT_LE(bottom - top, 4) << "dots on one line, not a box; see " << png;
  int dots = 0;
  bool inked = false;
  // Counts runs of ink along the middle row: dots goes up only where ink starts after no ink, e.g.
  // ink at x 3–4, 8–9 and 13–14 counts 3.
  for (int x = 0; x < 60; ++x) {
    const bool here = InkIn(png, RECT{x, (top + bottom) / 2, x + 1, (top + bottom) / 2 + 1}) > 0;
    dots += here && !inked;
    inked = here;
  }
  EXPECT_EQ(dots, 3) << "see " << png;
}

TEST_F(SdlTest, NativeMouseEventsReachTheControlsAsClicks) {
  SkinTestWindow w(kChineseSkin);
  w.Create(nullptr, "t", 0, 0);
  w.ShowWindow();
  TestDriver d;
  d.RunUntilIdle();
  const RECT ok = TestDriver::Find(w, "ok")->GetPos();
  // The window's SDL id is looked up so the pushed events name this window; 0 would mean the
  // backend did not make it.
  const uint32_t id = backend_->SdlWindowId(w.GetHWND());
  ASSERT_NE(id, 0u);
  // A press and then a release at the centre of "ok", as SDL reports them in window coordinates.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = (ok.left + ok.right) / 2;
    e.button.y = (ok.top + ok.bottom) / 2;
    SDL_PushEvent(&e);
  }
  d.RunUntilIdle();
  // The window records the names of the clicked controls, so exactly one click on "ok" is
  // expected.
  EXPECT_EQ(w.clicks, std::vector<std::string>{"ok"});
}

// Native keys with Shift and Ctrl select in an edit, and the selection and caret show in pixels.
TEST_F(SdlTest, NativeKeysWithModifiersSelectAndTheCaretIsDrawn) {
  SkinTestWindow w(
      "<Window size=\"300,100\"><Font id=\"0\" size=\"16\" default=\"true\"/>"
      "<VerticalLayout><Edit name=\"e\" height=\"30\" text=\"密码错误\"/>"
      "<Control/></VerticalLayout></Window>");
  w.Create(nullptr, "t", 0, 0);
  w.ShowWindow();
  TestDriver d;
  // Clicking the edit gives it focus, so the keys that follow go to it.
  ASSERT_TRUE(d.Click(w, "e"));
  auto* edit = static_cast<CEditUI*>(TestDriver::Find(w, "e"));
  const uint32_t id = backend_->SdlWindowId(w.GetHWND());
  // Pushes one key-down with its modifiers and pumps at once, so each key is handled before the
  // next is queued.
  auto key = [&](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    d.RunUntilIdle();
  };
  int start = -1, end = -1;
  // Positions count characters, not UTF-8 bytes: End puts the caret after the 4th character, and
  // Shift+Left selects the last one, giving 3..4.
  key(SDLK_END, KMOD_NONE);
  key(SDLK_LEFT, KMOD_LSHIFT);
  edit->GetSel(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 4);
  // Ctrl+A selects all four characters, 0..4.
  key(SDLK_a, KMOD_LCTRL);
  edit->GetSel(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);

  const RECT box = edit->GetTextRect();
  const std::string png = ::testing::TempDir() + "skinui_edit_selection.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, png));
  // 0xB5D5FF is the colour expected behind selected text; over 100 pixels of it shows the
  // selection is painted.
  EXPECT_GT(PixelsOf(png, box, 0xB5D5FF), 100);  // the marked text's background

  // With no selection left, the colour test below expects none of the selection colour.
  key(SDLK_RIGHT, KMOD_NONE);  // ends the selection at its end: just the caret after the text
  edit->GetSel(&start, &end);
  EXPECT_EQ(start, 4);
  const std::string caret_png = ::testing::TempDir() + "skinui_edit_caret.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, caret_png));
  EXPECT_EQ(PixelsOf(caret_png, box, 0xB5D5FF), 0);
  // The caret should stand at the text's left edge plus the measured width of all four characters.
  const int caret_x =
      box.left + backend_->MeasureText("密码错误", w.GetPaintManager().GetFont(-1)).cx;
  const int middle = (box.top + box.bottom) / 2;
  // All 8 pixels of a one-pixel column around the middle are inked there, and nothing from two
  // pixels further to the right edge, so the caret is a thin vertical line at that x.
  EXPECT_EQ(InkIn(caret_png, RECT{caret_x, middle - 4, caret_x + 1, middle + 4}), 8);
  EXPECT_EQ(InkIn(caret_png, RECT{caret_x + 2, middle - 4, box.right, middle + 4}), 0);
}

// SDL's input-method events reach the focused edit: the composition shown in it (also one
// longer than an SDL text event holds), the committed text typed in whole.
TEST_F(SdlTest, InputMethodTextArrivesWholeAndTheCompositionIsDrawn) {
  SkinTestWindow w(
      "<Window size=\"300,80\"><Font id=\"0\" size=\"16\" default=\"true\"/>"
      "<VerticalLayout inset=\"10,10,10,10\"><Edit name=\"e\" height=\"30\" text=\"账号\" "
      "bordersize=\"1\" bordercolor=\"#FF999999\"/>"
      "<Control/></VerticalLayout></Window>");
  w.Create(nullptr, "t", 0, 0);
  w.ShowWindow();
  TestDriver d;
  ASSERT_TRUE(d.Click(w, "e"));
  auto* edit = static_cast<CEditUI*>(TestDriver::Find(w, "e"));
  d.PressKey(w, VK_END);
  const uint32_t id = backend_->SdlWindowId(w.GetHWND());
  const RECT box = edit->GetTextRect();
  const int typed_x = box.left + backend_->MeasureText("账号", w.GetPaintManager().GetFont(-1)).cx;
  const std::string before = ::testing::TempDir() + "skinui_ime_before.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, before));
  // Starts 2 px past the typed text and stays 2 px inside the 1 px border, so neither the text,
  // the caret nor the border counts as ink.
  const RECT after_text{typed_x + 2, box.top + 2, box.right, box.bottom - 2};  // inside the border
  EXPECT_EQ(InkIn(before, after_text), 0);

  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  e.edit.windowID = id;
  // SDL_TEXTEDITING carries its text in a fixed array, so strlcpy bounds the copy; start is the
  // cursor within the composition.
  SDL_strlcpy(e.edit.text, "zhong guo", sizeof e.edit.text);
  e.edit.start = 5;
  SDL_PushEvent(&e);
  d.RunUntilIdle();
  // The composition is kept apart from the text until it is committed.
  EXPECT_EQ(edit->GetComposition(), "zhong guo");
  EXPECT_EQ(std::string(edit->GetText()), "账号");
  const std::string composing = ::testing::TempDir() + "skinui_ime_composition.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, composing));
  EXPECT_GT(InkIn(composing, after_text), 100) << "the composition is drawn after the text";

  // Longer than an SDL text event holds: it comes in the extended event, whole.
  const std::string long_composition = "zhong hua ren min gong he guo wan sui";
  e = SDL_Event{};
  e.type = SDL_TEXTEDITING_EXT;
  e.editExt.windowID = id;
  // The extended event carries a pointer to a heap string rather than an array, so the whole
  // composition arrives.
  e.editExt.text = SDL_strdup(long_composition.c_str());
  e.editExt.start = 0;
  SDL_PushEvent(&e);
  d.RunUntilIdle();
  EXPECT_EQ(edit->GetComposition(), long_composition);

  e = SDL_Event{};
  // Committed text is inserted at the caret, after the existing text, and the composition is
  // cleared.
  e.type = SDL_TEXTINPUT;
  e.text.windowID = id;
  SDL_strlcpy(e.text.text, "中华人民共和国", sizeof e.text.text);
  SDL_PushEvent(&e);
  d.RunUntilIdle();
  EXPECT_EQ(std::string(edit->GetText()), "账号中华人民共和国");
  EXPECT_EQ(edit->GetComposition(), "");
}

TEST_F(SdlTest, CtrlCAndCtrlVUseSdlsClipboard) {
  SkinTestWindow w(
      "<Window size=\"300,80\"><VerticalLayout><Edit name=\"e\" height=\"30\" "
      "text=\"复制我\"/><Control/></VerticalLayout></Window>");
  w.Create(nullptr, "t", 0, 0);
  w.ShowWindow();
  TestDriver d;
  ASSERT_TRUE(d.Click(w, "e"));
  const uint32_t id = backend_->SdlWindowId(w.GetHWND());
  auto key = [&](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    d.RunUntilIdle();
  };
  // SDL_SetClipboardText returns 0 on success; "old" is set first so a Ctrl+C that copied nothing
  // would leave it and fail.
  ASSERT_EQ(SDL_SetClipboardText("old"), 0);
  key(SDLK_a, KMOD_LCTRL);
  key(SDLK_c, KMOD_LCTRL);
  // SDL allocates the returned string, so it is released with SDL_free.
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "复制我");
  SDL_free(copied);
  ASSERT_EQ(SDL_SetClipboardText("粘贴"), 0);
  key(SDLK_END, KMOD_NONE);
  // The right Ctrl key must work as Ctrl too.
  key(SDLK_v, KMOD_RCTRL);
  EXPECT_EQ(std::string(TestDriver::Find(w, "e")->GetText()), "复制我粘贴");
}

TEST_F(SdlTest, EnterFromTheKeyboardPressesTheDefaultButton) {
  SkinTestWindow w(
      "<Window size=\"300,100\" defaultbutton=\"ok\"><VerticalLayout>"
      "<Edit name=\"e\" height=\"30\"/><Button name=\"ok\" height=\"30\" text=\"确定\"/>"
      "</VerticalLayout></Window>");
  w.Create(nullptr, "t", 0, 0);
  w.ShowWindow();
  TestDriver d;
  // Focus is put in the edit, so Enter reaches the window while an edit has the keyboard.
  ASSERT_TRUE(d.Click(w, "e"));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = backend_->SdlWindowId(w.GetHWND());
  e.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&e);
  d.RunUntilIdle();
  EXPECT_EQ(w.clicks, std::vector<std::string>{"ok"});
}

// A borderless window dragged by its caption with native mouse events moves on the screen.
TEST_F(SdlTest, DraggingTheCaptionMovesTheNativeWindow) {
  SkinTestWindow w(
      "<Window size=\"300,200\" caption=\"0,0,0,40\"><VerticalLayout>"
      "<Label name=\"title\" height=\"40\" text=\"标题\"/><Control/></VerticalLayout></Window>");
  // The window starts at screen position 100,100 with a caption band of the top 40 rows.
  w.Create(nullptr, "t", 0, 0, 100, 100);
  w.ShowWindow();
  TestDriver d;
  d.RunUntilIdle();
  const uint32_t id = backend_->SdlWindowId(w.GetHWND());
  SDL_Window* native = SDL_GetWindowFromID(id);
  ASSERT_NE(native, nullptr);
  auto mouse = [&](Uint32 type, int x, int y) {
    // Where the pointer is on the screen too, for a display that knows (X11); the offscreen
    // driver has no pointer and the window works from the events alone.
    const RECT r = w.GetWindowRect();
    // Moves the real pointer where a display has one; the expected positions below follow from the
    // event coordinates alone.
    SDL_WarpMouseGlobal(r.left + x, r.top + y);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
    d.RunUntilIdle();
  };
  // Worked example: press at (50,20) inside the caption, move to (80,30), 30 right and 10 down, so
  // the window goes from (100,100) to (130,110).
  mouse(SDL_MOUSEBUTTONDOWN, 50, 20);
  mouse(SDL_MOUSEMOTION, 80, 30);  // 30 right, 10 down from the press
  // After the window moves, (50,20) inside it is the same screen point as (80,30) was before, so
  // this motion asks for no further move.
  mouse(SDL_MOUSEMOTION, 50, 20);  // the window came along: the same point inside it again
  mouse(SDL_MOUSEBUTTONUP, 50, 20);
  // The skin window's own rectangle and SDL's native window position must both agree on the new
  // place.
  EXPECT_EQ(w.GetWindowRect().left, 130);
  EXPECT_EQ(w.GetWindowRect().top, 110);
  int x = 0, y = 0;
  SDL_GetWindowPosition(native, &x, &y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 110);
}

TEST_F(SdlTest, APostFromAnotherThreadWakesTheWaitingLoop) {
  SkinTestWindow w("<VerticalLayout/>");
  w.Create(nullptr, "t", 0, 0, 0, 0, 50, 50);
  const HWND h = w.GetHWND();
  // The poster sleeps 30 ms so ShowModal is already waiting; the post from this other thread must
  // wake that wait for the test to finish.
  std::thread poster([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(h, WM_CLOSE, 6, 0);
  });
  // The modal result is expected to be the 6 passed as WM_CLOSE's wParam.
  EXPECT_EQ(w.ShowModal(), 6u);
  poster.join();
}

// The pictures compiled into the library are real PNGs of the sizes the box lays out.
TEST_F(SdlTest, TheMessageBoxImagesDecode) {
  // Pins the number of images, so adding or dropping one fails here until the checks below cover
  // it.
  ASSERT_EQ(kMessageBoxImagesCount, 7u);
  for (size_t i = 0; i < kMessageBoxImagesCount; ++i) {
    const EmbeddedImage& e = kMessageBoxImages[i];
    SCOPED_TRACE(e.name);
    // Built with an explicit size because PNG data contains zero bytes.
    auto image = backend_->DecodeImage(std::string(reinterpret_cast<const char*>(e.bytes), e.size));
    ASSERT_NE(image, nullptr);
    const std::string name = e.name;
    // The button strips are four button faces side by side; the title image's size is not checked.
    if (name == kMessageBoxOkButtonImage || name == kMessageBoxNoButtonImage) {
      EXPECT_EQ(image->width(), 4 * kMessageBoxButtonWidth);
      EXPECT_EQ(image->height(), kMessageBoxButtonHeight);
    } else if (name != kMessageBoxTitleImage) {
      EXPECT_EQ(image->width(), kMessageBoxIconSide);
      EXPECT_EQ(image->height(), kMessageBoxIconSide);
    }
  }
}

TEST_F(SdlTest, TheScrollBarImagesDecodeInTheSizesTheBarDrawsFrom) {
  ASSERT_EQ(kScrollBarImagesCount, 2u);
  for (size_t i = 0; i < kScrollBarImagesCount; ++i) {
    const EmbeddedImage& e = kScrollBarImages[i];
    SCOPED_TRACE(e.name);
    auto image = backend_->DecodeImage(std::string(reinterpret_cast<const char*>(e.bytes), e.size));
    ASSERT_NE(image, nullptr);
    const bool thumb = std::string(e.name) == kScrollBarThumbImage;
    // The thumb and track strips are one bar width per face, each with its own image height.
    EXPECT_EQ(image->width(), (thumb ? kScrollThumbFaces : kScrollTrackFaces) * kScrollBarWidth);
    EXPECT_EQ(image->height(), thumb ? kScrollThumbImageHeight : kScrollTrackImageHeight);
  }
}

// An opaque fill replaces what is under it; a translucent one is blended over it.
TEST_F(SdlTest, OpaqueFillsReplaceAndTranslucentOnesBlend) {
  // Two 40-high controls on a white background: one opaque, one red at alpha 0x80.
  SkinTestWindow w(
      "<VerticalLayout bkcolor=\"#FFFFFFFF\">"
      "<Control name=\"opaque\" height=\"40\" bkcolor=\"#FF336699\"/>"
      "<Control name=\"half\" height=\"40\" bkcolor=\"#80FF0000\"/>"
      "</VerticalLayout>");
  // With a window 100 wide, each control covers 100 × 40 = 4000 pixels.
  w.Open(100, 100);
  TestDriver d;
  d.RunUntilIdle();
  const std::string png = ::testing::TempDir() + "skinui_sdl_fills.png";
  ASSERT_TRUE(TestDriver::SaveScreenshot(w, png));
  // Every pixel of the opaque band is exactly its colour, with nothing of the white below showing.
  EXPECT_EQ(PixelsOf(png, RECT{0, 0, 100, 40}, 0x336699), 100 * 40);
  // Worked example: 0x80 red over white keeps red at 0xFF and brings green and blue to about 255 ×
  // (1 − 128/255) ≈ 127; accepting 101–159 allows for rounding.
  const int blended = PixelsWhere(png, RECT{0, 40, 100, 80}, [](uint32_t c) {
    const int g = (c >> 8) & 0xFF, b = c & 0xFF;
    return (c >> 16) == 0xFF && g > 100 && g < 160 && b > 100 && b < 160;
  });
  EXPECT_EQ(blended, 100 * 40);
  w.DestroyWindow();
}

// Each kind of box shows its icon in its own colour where the icon stands, the caption on the
// hall's blue band and the button on its blue face; the rest of the body is the light panel.
TEST_F(SdlTest, TheMessageBoxIsDrawnWithItsIconTitleBandAndButtonFace) {
  // Loose colour families, so the test checks the hue of the art rather than exact shades.
  auto blue = [](uint32_t c) {
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > 120 && b > r + 40 && b > g;
  };
  auto orange = [](uint32_t c) {
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 180 && g > 70 && g < 190 && b < 100;
  };
  auto red = [](uint32_t c) {
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 150 && g < 100 && b < 100;
  };
  auto green = [](uint32_t c) {
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 120 && g > r + 40 && g > b + 20;
  };
  const struct {
    UINT type;
    const char* name;
    std::function<bool(uint32_t)> icon_colour;
  } cases[] = {
      {MB_ICONINFORMATION, "information", blue},
      {MB_ICONWARNING, "warning", orange},
      {MB_ICONERROR, "error", red},
      {MB_YESNO | MB_ICONQUESTION, "question", green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback runs once the next modal box is up, screenshots it and closes it; MessageBox
    // below blocks until that close, so c is still valid inside the callback.
    TestDriver::AnswerNextModal([&](WindowImplBase& box) {
      const std::string png = ::testing::TempDir() + "skinui_message_box_" + c.name + ".png";
      ASSERT_TRUE(TestDriver::SaveScreenshot(box, png));
      CControlUI* icon_control = TestDriver::Find(box, "mb_icon");
      CControlUI* caption = TestDriver::Find(box, "mb_caption");
      CControlUI* button = TestDriver::Find(box, (c.type & MB_YESNO) ? "mb_yes" : "mb_ok");
      ASSERT_TRUE(icon_control != nullptr && caption != nullptr && button != nullptr);
      const RECT icon = icon_control->GetPos();
      const RECT title = caption->GetPos();
      const RECT face = button->GetPos();
      const int icon_area = (icon.right - icon.left) * (icon.bottom - icon.top);
      // Over a quarter of the icon's area must be its colour.
      EXPECT_GT(PixelsWhere(png, icon, c.icon_colour), icon_area / 4);  // a triangle fills less
      // Outside the icon, no such colour in the text's row of the body.
      const RECT beside{icon.right + 4, icon.top, icon.right + 200, icon.bottom};
      EXPECT_EQ(PixelsWhere(png, beside, c.icon_colour), 0);
      // At least 20 full rows' worth of blue in the caption.
      EXPECT_GT(PixelsWhere(png, title, blue), (title.right - title.left) * 20);
      EXPECT_GT(PixelsWhere(png, face, blue),
                (face.right - face.left) * (face.bottom - face.top) / 2);
      // Closes the box the way the window manager's close button would.
      PostMessage(box.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    MessageBox(nullptr, "注册完成", "注册完成", c.type);
  }
}

TEST_F(SdlTest, RealPngAndBmpBytesDecodeAndDamagedOnesDoNot) {
  // A solid 30 × 12 image saved as a real PNG and a real BMP for the decoder to read back.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 12, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF336699);
  const std::string png = ::testing::TempDir() + "skinui_decode.png";
  const std::string bmp = ::testing::TempDir() + "skinui_decode.bmp";
  ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
  ASSERT_EQ(SDL_SaveBMP(s, bmp.c_str()), 0);
  SDL_FreeSurface(s);
  std::string bytes;
  ASSERT_TRUE(platform::ReadFile(png, &bytes));
  auto image = backend_->DecodeImage(bytes);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 30);
  // The first third of a valid PNG is cut short and must decode to nothing, and so must an empty
  // input.
  EXPECT_EQ(backend_->DecodeImage(bytes.substr(0, bytes.size() / 3)), nullptr);
  EXPECT_EQ(backend_->DecodeImage(""), nullptr);
  ASSERT_TRUE(platform::ReadFile(bmp, &bytes));
  ASSERT_NE(backend_->DecodeImage(bytes), nullptr);
  EXPECT_EQ(backend_->DecodeImage(bytes)->height(), 12);
}

TEST_F(SdlTest, ImagesOutsideTheCapsOrOfOtherFormatsDecodeToNothing) {
  // Real images written by SDL, each `width` x `height`.
  auto encoded = [](int width, int height, bool png) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF336699);
    const std::string path = ::testing::TempDir() + (png ? "skinui_cap.png" : "skinui_cap.bmp");
    const int saved = png ? IMG_SavePNG(s, path.c_str()) : SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    std::string bytes;
    if (saved != 0 || !platform::ReadFile(path, &bytes))
      ADD_FAILURE() << "could not write " << path;
    return bytes;
  };
  // A valid small PNG that is then padded with zero bytes to one byte over kMaxImageBytes, so only
  // the byte cap can reject it.
  std::string padded = encoded(30, 12, true);
  padded.resize(kMaxImageBytes + 1, '\0');  // bytes after the image's end, past the byte cap
  const struct {
    const char* name;
    std::string bytes;
    // The expected width of the decoded image; 0 means DecodeImage must return null.
    int width;  // 0: nothing decodes
  } cases[] = {
      {"png at the side cap", encoded(kMaxImageSide, 1, true), kMaxImageSide},
      {"png past the side cap", encoded(kMaxImageSide + 1, 1, true), 0},
      {"png past the byte cap", padded, 0},
      {"bmp at the side cap", encoded(1, kMaxImageSide, false), 1},
      {"bmp past the side cap", encoded(kMaxImageSide + 1, 1, false), 0},
      {"svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
       "<rect width='40' height='40' fill='red'/></svg>",
       0},
      {"gif",
       std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                   "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                   "\x00\x02\x02D\x01\x00;",
                   43),
       0},
      {"png signature and header only", encoded(30, 12, true).substr(0, 33), 0},
  };
  for (const auto& c : cases) {
    auto image = backend_->DecodeImage(c.bytes);
    // A null image is read as width 0, so one check covers both the cases that decode and those
    // that must not.
    EXPECT_EQ(image != nullptr ? image->width() : 0, c.width) << c.name;
  }
}

}  // namespace
}  // namespace skinui
