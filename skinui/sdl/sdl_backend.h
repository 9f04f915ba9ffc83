// The SDL backend: real windows drawn in software into a surface per window (SDL2_ttf for text in
// the WenQuanYi Micro Hei font, SDL2_image for PNG and BMP only, within the caps of
// image_header.h), shown through the window's own surface. Under SDL's "offscreen" video driver
// the same code runs with no display at all, which is what the window tests and screenshots use.
//
// An owned window is transient for its owner's window (X: WM_TRANSIENT_FOR), and Activate sets
// the keyboard focus itself, since without a window manager nobody else does.
//
// Native events become window messages of the thread that made the backend (mouse, keys, an
// input method's committed and composed text through text_input.h, the window manager's close
// as WM_SYSCOMMAND SC_CLOSE); a post from another thread wakes the waiting loop through an SDL
// user event.
//
// On an X display, a protocol error is logged and let pass, and a lost display connection ends
// the program at once (platform/x11_errors.h), whichever thread reads them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/hall_font.h"
#include "skinui/backend.h"
#include "skinui/message_queue.h"

namespace skinui {

class SdlBackend : public Backend, public EventPump {
 public:
  // Installs the process's X error handlers (platform/x11_errors.h, logging through UiLog),
  // initialises SDL video, SDL_ttf and SDL_image on the calling thread (the window thread) and
  // installs itself as that thread's event pump. Check ok() before use.
  explicit SdlBackend(std::string font_file = platform::kHallFontFile);
  ~SdlBackend() override;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  std::unique_ptr<NativeWindow> CreateNativeWindow(HWND hwnd, NativeWindow* owner,
                                                   const std::string& title,
                                                   const RECT& bounds) override;
  HWND GetFocusWindow() override;
  SIZE ScreenSize() override;
  std::shared_ptr<Image> DecodeImage(const std::string& bytes) override;
  SIZE MeasureText(const std::string& text, const FontSpec& font) override;
  // SDL's clipboard: the X11 selection under a display, SDL's own store under the offscreen
  // driver.
  bool SetClipboardText(const std::string& utf8) override;
  std::string GetClipboardText() override;
  bool GetCursorScreenPos(POINT* pos) override;

  void Pump(int timeout_ms) override;
  void Wake() override;

  // The font of `spec` (opened once per size and style); null when the font file is unusable.
  struct Font;
  Font* FontFor(const FontSpec& spec);

  // Used by the native windows.
  void AddWindow(uint32_t sdl_id, HWND hwnd) { windows_[sdl_id] = hwnd; }
  void RemoveWindow(uint32_t sdl_id) { windows_.erase(sdl_id); }
  // The SDL window id of a window made by this backend, 0 for others.
  uint32_t SdlWindowId(HWND hwnd) const {
    for (const auto& [id, h] : windows_) {
      if (h == hwnd)
        return id;
    }
    return 0;
  }

 private:
  void Translate(const void* sdl_event);

  bool ok_ = false;
  std::string error_;
  std::string font_file_;
  uint32_t wake_event_ = 0;
  std::map<uint32_t, HWND> windows_;
  std::map<std::tuple<int, bool, bool, bool>, std::unique_ptr<Font>> fonts_;
};

}  // namespace skinui
