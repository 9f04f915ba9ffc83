/*
 * Shows one message box as its own SDL window and returns the index of the button chosen. It
 * starts SDL_ttf and opens the font. It lays the box out with LayOutBox, measuring text widths
 * through that font. It draws the error icon into a surface and creates a centred window the size
 * of the layout. RunEvents then feeds SDL's events to BoxButtonsInput and has BoxPainter redraw
 * the whole window surface after each change. Each SDL resource is owned by a unique_ptr or RAII
 * object. Their declaration order in RunSdlBoxWindow makes each one released before whatever it
 * depends on.
 */
#include "platform/sdl_box_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/error_icon.h"
#include "platform/message_box_input.h"

namespace platform {
namespace {

constexpr int kFontSize = 14;

// The hall's palette (0xRRGGBB): a light panel with a grey edge, so the box stands out on a
// screen without a window manager's frame, dark text, and the hall's blue on the focused button.
constexpr uint32_t kPanel = 0xF7F9FC;
constexpr uint32_t kEdge = 0x8A97A8;
constexpr uint32_t kText = 0x333333;
constexpr uint32_t kBlue = 0x3A73B8;
constexpr uint32_t kBluePushed = 0x2C5C96;
constexpr uint32_t kFace = 0xE9EDF2;
constexpr uint32_t kFacePushed = 0xD3DAE3;
constexpr uint32_t kFaceEdge = 0xB4BBC4;
constexpr uint32_t kWhite = 0xFFFFFF;

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceFreer {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct WindowDestroyer {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// SDL_ttf for the time of one box.
class TtfSession {
 public:
  // ok_ records whether TTF_Init succeeded, so the destructor pairs TTF_Quit only with a
  // successful init; copying is deleted so one session can never quit twice.
  TtfSession() : ok_(TTF_Init() == 0) {}
  ~TtfSession() {
    if (ok_)
      TTF_Quit();
  }
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
  bool ok() const { return ok_; }

 private:
  const bool ok_;
};

// Up folds into kLeft and Down into kRight, and Shift+Tab becomes kBackTab; any unlisted key is
// kOther, which BoxButtonsInput still receives.
BoxKey KeyOf(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return BoxKey::kEnter;
    case SDLK_SPACE:
      return BoxKey::kSpace;
    case SDLK_ESCAPE:
      return BoxKey::kEscape;
    case SDLK_TAB:
      return (key.mod & KMOD_SHIFT) != 0 ? BoxKey::kBackTab : BoxKey::kTab;
    case SDLK_LEFT:
    case SDLK_UP:
      return BoxKey::kLeft;
    case SDLK_RIGHT:
    case SDLK_DOWN:
      return BoxKey::kRight;
    default:
      return BoxKey::kOther;
  }
}

// Holds the layout by reference and the font and icon as borrowed pointers, so all three must
// outlive the painter.
class BoxPainter {
 public:
  BoxPainter(const BoxLayout& box, TTF_Font* font, SDL_Surface* icon)
      : box_(box), font_(font), icon_(icon) {}

  void Paint(SDL_Window* window, const BoxButtonsInput& input) {
    // The window surface is fetched on every paint rather than kept, since SDL may replace it
    // after a size change.
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr)
      return;
    screen_ = screen;
    // Filling the whole surface with the edge colour and then the panel one pixel in from each
    // side leaves a one-pixel border.
    Fill({0, 0, screen->w, screen->h}, kEdge);
    Fill({1, 1, screen->w - 2, screen->h - 2}, kPanel);
    SDL_Rect icon_at = {box_.icon.x, box_.icon.y, box_.icon.w, box_.icon.h};
    SDL_BlitSurface(icon_, nullptr, screen, &icon_at);
    for (const BoxLayout::Line& line : box_.lines)
      Text(line.text, line.x, line.y, kText);
    for (size_t i = 0; i < box_.buttons.size(); ++i) {
      const bool focused = static_cast<int>(i) == input.focus();
      const bool pressed = static_cast<int>(i) == input.pressed();
      // A focused button gets a white label on blue, and pressing it darkens the blue; an
      // unfocused one has a grey face that darkens when pressed.
      Button(box_.buttons[i], focused ? kBluePushed : kFaceEdge,
             focused ? (pressed ? kBluePushed : kBlue) : (pressed ? kFacePushed : kFace),
             focused ? kWhite : kText);
    }
    SDL_UpdateWindowSurface(window);
  }

 private:
  // Splits 0xRRGGBB into channels, e.g. 0x3A73B8 gives 0x3A, 0x73, 0xB8, mapped to the surface's
  // own pixel format.
  void Fill(const BoxRect& r, uint32_t rgb) {
    const SDL_Rect rect = {r.x, r.y, r.w, r.h};
    SDL_FillRect(screen_, &rect,
                 SDL_MapRGB(screen_->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }

  // Empty text and failed renders draw nothing; the rendered surface is freed by SurfacePtr once
  // blitted.
  void Text(const std::string& text, int x, int y, uint32_t rgb) {
    if (text.empty())
      return;
    const SDL_Color colour = {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>((rgb >> 8) & 0xFF),
                              static_cast<Uint8>(rgb & 0xFF), 0xFF};
    SurfacePtr rendered(TTF_RenderUTF8_Blended(font_, text.c_str(), colour));
    if (rendered == nullptr)
      return;
    SDL_Rect at = {x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered.get(), nullptr, screen_, &at);
  }

  // A button with its corners cut by a pixel, its label in the middle.
  void Button(const BoxLayout::Button& button, uint32_t edge, uint32_t face, uint32_t label) {
    const BoxRect& r = button.rect;
    // Two overlapping edge fills leave the four corner pixels unpainted: for r = (10, 20, 80, 24),
    // the first covers x 11..88 on rows 20..43 and the second x 10..89 on rows 21..42, so (10, 20)
    // keeps the panel colour.
    Fill({r.x + 1, r.y, r.w - 2, r.h}, edge);
    Fill({r.x, r.y + 1, r.w, r.h - 2}, edge);
    Fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, face);
    int w = 0;
    int h = 0;
    // Centring: an 80-pixel button with a 30-pixel label starts it 25 pixels in; if measuring
    // fails the label is left out.
    if (TTF_SizeUTF8(font_, button.label.c_str(), &w, &h) == 0)
      Text(button.label, r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, label);
  }

  const BoxLayout& box_;
  TTF_Font* const font_;
  SDL_Surface* const icon_;
  // Valid only during Paint, which sets it before any Fill or Text call.
  SDL_Surface* screen_ = nullptr;
};

// Runs the window's events until a button is chosen.
int RunEvents(SDL_Window* window, const BoxLayout& box, BoxPainter& painter) {
  // Painting once before the first wait makes the box visible before any event arrives.
  BoxButtonsInput input(static_cast<int>(box.buttons.size()));
  const Uint32 id = SDL_GetWindowID(window);
  painter.Paint(window, input);
  int chosen = BoxButtonsInput::kNone;
  SDL_Event e;
  while (chosen == BoxButtonsInput::kNone) {
    // Nothing more can come from a display that fails: as if the window were closed.
    if (SDL_WaitEvent(&e) == 0)
      return input.OnClose();
    switch (e.type) {
      case SDL_QUIT:
        chosen = input.OnClose();
        break;
      case SDL_WINDOWEVENT:
        // Events for other windows are ignored, so only this box's close or expose acts on it.
        if (e.window.windowID != id)
          break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
          chosen = input.OnClose();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          painter.Paint(window, input);
        break;
      case SDL_KEYDOWN:
        // Repainted after every key, even kOther, so focus changes show at once.
        chosen = input.OnKey(KeyOf(e.key.keysym));
        painter.Paint(window, input);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          // Pressing only marks a button; the choice is made on release, from the button under the
          // pointer at that point.
          input.OnPress(box.ButtonAt(e.button.x, e.button.y));
          painter.Paint(window, input);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          chosen = input.OnRelease(box.ButtonAt(e.button.x, e.button.y));
          painter.Paint(window, input);
        }
        break;
      default:
        break;
    }
  }
  return chosen;
}

}  // namespace

// The font is declared after the TTF session, so it is closed before TTF_Quit runs.
std::optional<int> RunSdlBoxWindow(const std::string& caption, BoxKind kind,
                                   const std::string& text, const std::string& font_file) {
  TtfSession ttf;
  if (!ttf.ok())
    return std::nullopt;
  std::unique_ptr<TTF_Font, FontCloser> font(TTF_OpenFont(font_file.c_str(), kFontSize));
  if (font == nullptr)
    return std::nullopt;
  // The width callback copies the view into a std::string to get a terminating NUL, and reports 0
  // when measuring fails.
  const BoxFont box_font = {TTF_FontLineSkip(font.get()), [&font](std::string_view s) {
                              const std::string text(s);
                              int w = 0;
                              int h = 0;
                              return TTF_SizeUTF8(font.get(), text.c_str(), &w, &h) == 0 ? w : 0;
                            }};
  const BoxLayout box = LayOutBox(kind, text, box_font);

  // The surface uses these pixels in place without copying, so the vector is declared first and
  // outlives the surface; the pitch is four bytes per 32-bit pixel.
  std::vector<uint32_t> icon_pixels = DrawErrorIcon(kBoxIconSize);
  SurfacePtr icon(SDL_CreateRGBSurfaceWithFormatFrom(icon_pixels.data(), kBoxIconSize, kBoxIconSize,
                                                     32, kBoxIconSize * 4,
                                                     SDL_PIXELFORMAT_ARGB8888));
  if (icon == nullptr)
    return std::nullopt;
  // Blending lets the icon's alpha show the panel through its transparent pixels.
  SDL_SetSurfaceBlendMode(icon.get(), SDL_BLENDMODE_BLEND);

  // A window manager that knows the window is a dialog gives it no maximise button.
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  std::unique_ptr<SDL_Window, WindowDestroyer> window(SDL_CreateWindow(
      caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, box.width, box.height, 0));
  if (window == nullptr)
    return std::nullopt;
  // The box takes no text; an input method would only stand between it and its keys.
  SDL_StopTextInput();
  // Raising and focusing the window lets keys reach it even with no window manager to do so.
  SDL_RaiseWindow(window.get());
  SDL_SetWindowInputFocus(window.get());
  BoxPainter painter(box, font.get(), icon.get());
  return RunEvents(window.get(), box, painter);
}

}  // namespace platform
