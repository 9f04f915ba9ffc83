// Run with SDL_VIDEODRIVER=offscreen when there is no display (set here unless the run chose).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/interleaved_main.h"
#include "platform/hall_font.h"
#include "skinui/control.h"
#include "skinui/list.h"
#include "skinui/sdl/sdl_backend.h"
#include "skinui/window_impl_base.h"

namespace {

// Each row is written into the skin itself, so building the window makes all of these rows, and
// BuiltWhole counts exactly this many.
constexpr int kRows = 1000;
constexpr int kWidth = 600;
constexpr int kHeight = 800;
// Matches the height of 32 given to each row in MainSkin; the SDL baseline lays its bars out with
// it.
constexpr int kRowHeight = 32;

// The skin is one XML string: a 60-pixel title bar, a 120-pixel column of 8 options in one group,
// and the plan list with kRows rows of three labels and a button. The count label cycles through 0
// to 96 people, since it uses i % 97.
std::string MainSkin() {
  std::string s =
      "<Window size=\"600,800\"><Font id=\"0\" size=\"13\" default=\"true\"/>"
      "<VerticalLayout bkcolor=\"#FFF0F4F8\">"
      "<HorizontalLayout height=\"60\" bkcolor=\"#FF3A73B8\">"
      "<Label name=\"NickNameText\" text=\"玩家昵称\" textcolor=\"#FFFFFFFF\" width=\"200\"/>"
      "<Label name=\"fee1_text\" text=\"1200\" width=\"80\"/><Control/>"
      "<Button name=\"closebtn\" text=\"关闭\" width=\"60\"/></HorizontalLayout>"
      "<HorizontalLayout><VerticalLayout width=\"120\" bkcolor=\"#FFE4EBF3\">";
  for (int g = 0; g < 8; ++g) {
    s += "<Option name=\"group_btn_" + std::to_string(g) +
         "\" group=\"gametype\" height=\"40\" text=\"游戏类型" + std::to_string(g) + "\"/>";
  }
  s += "</VerticalLayout><List name=\"plan_list\">";
  for (int i = 0; i < kRows; ++i) {
    s += "<ListContainerElement height=\"32\" name=\"plan_list_item\">"
         "<Label name=\"title\" text=\"每日积分赛 第" +
         std::to_string(i) +
         "场\"/>"
         "<Label name=\"count\" width=\"80\" text=\"" +
         std::to_string(i % 97) +
         "人报名\"/>"
         "<Label name=\"cond\" width=\"90\" text=\"满64人开赛\"/>"
         "<Button name=\"bt_signup\" width=\"70\" text=\"立即报名\" bkcolor=\"#FF5BA85B\"/>"
         "</ListContainerElement>";
  }
  s += "</List></HorizontalLayout></VerticalLayout></Window>";
  return s;
}

// The skin file it returns is the XML string itself. Only a pointer is kept, so the string must
// outlive the window; both benchmarks declare it before the window.
class MainLike : public skinui::WindowImplBase {
 public:
  explicit MainLike(const std::string* skin) : skin_(skin) {}
  const char* GetWindowClassName() const override { return "BenchMainFrame"; }
  skinui::CDuiString GetSkinFile() override { return *skin_; }

 private:
  const std::string* skin_;
};

// Whether the window was built whole: the plan list with every row.
bool BuiltWhole(MainLike& w) {
  // The cast takes the control named plan_list to be a CListUI; a missing control gives null and
  // counts as not built.
  auto* list = static_cast<skinui::CListUI*>(w.GetPaintManager().FindControl("plan_list"));
  return list != nullptr && list->GetCount() == kRows;
}

void BM_BuildAndLayoutMainSkin(benchmark::State& state) {
  skinui::SetBackend(nullptr);  // the model and layout alone
  const std::string skin = MainSkin();
  for (auto _ : state) {
    MainLike w(&skin);
    w.Create(nullptr, "bench", 0, 0, 0, 0, kWidth, kHeight);
    // Sets the root's position to the full window so the layout is worked out without any paint.
    w.GetPaintManager().GetRoot()->SetPos(RECT{0, 0, kWidth, kHeight});
    if (!BuiltWhole(w)) {
      state.SkipWithError("the skin did not build whole");
      return;
    }
    // The window is destroyed in every iteration, so each iteration times a whole build from the
    // XML.
    w.DestroyWindow();
  }
}
BENCHMARK(BM_BuildAndLayoutMainSkin)->Unit(benchmark::kMillisecond);

skinui::SdlBackend& Sdl() {
  // Passing 0 as the last argument keeps a driver the run already chose. The backend is made once
  // per process and shared by every SDL benchmark here.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static skinui::SdlBackend* backend = new skinui::SdlBackend;
  return *backend;
}

void BM_FullRepaint600x800(benchmark::State& state) {
  skinui::SdlBackend& sdl = Sdl();
  if (!sdl.ok()) {
    state.SkipWithError(sdl.error().c_str());
    return;
  }
  skinui::SetBackend(&sdl);
  const std::string skin = MainSkin();
  MainLike w(&skin);
  w.Create(nullptr, "bench", 0, 0, 0, 0, kWidth, kHeight);
  w.ShowWindow();
  if (!BuiltWhole(w)) {
    state.SkipWithError("the skin did not build whole");
    return;
  }
  auto* list = static_cast<skinui::CListUI*>(w.GetPaintManager().FindControl("plan_list"));
  // Selects a row before painting, so the timed frames also draw a selected row's look.
  list->SelectItem(3, false, false);
  w.GetPaintManager().Paint();  // first paint: layout and the text pictures
  for (auto _ : state) {
    // Without marking the whole window dirty, a Paint after the first would have nothing to
    // redraw.
    w.GetPaintManager().Invalidate();
    w.GetPaintManager().Paint();
  }
  w.DestroyWindow();
  skinui::SetBackend(nullptr);
}
BENCHMARK(BM_FullRepaint600x800)->Unit(benchmark::kMillisecond);

// The same visible picture drawn with SDL directly: fills and pre-rendered texts, no tree.
void BM_RawSdlRepaintBaseline(benchmark::State& state) {
  skinui::SdlBackend& sdl = Sdl();
  if (!sdl.ok()) {
    state.SkipWithError(sdl.error().c_str());
    return;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  TTF_Font* font = TTF_OpenFont(platform::kHallFontFile, 13);
  if (surface == nullptr || r == nullptr || font == nullptr) {
    state.SkipWithError("SDL could not make its renderer or open the font");
    return;
  }
  // With 800 - 60 = 740 pixels under the title bar, 740 / 32 = 23 whole rows, and the extra 1
  // covers the partly shown row at the bottom, giving 24.
  const int visible = (kHeight - 60) / kRowHeight + 1;
  std::vector<SDL_Texture*> texts;
  // That makes 24 * 4 + 12 = 108 textures, while a frame uses 24 * 4 = 96 of them, so n stays in
  // range.
  for (int i = 0; i < visible * 4 + 12; ++i) {
    SDL_Surface* t = TTF_RenderUTF8_Blended(
        font, ("每日积分赛 第" + std::to_string(i) + "场").c_str(), SDL_Color{0, 0, 0, 255});
    texts.push_back(t != nullptr ? SDL_CreateTextureFromSurface(r, t) : nullptr);
    SDL_FreeSurface(t);
    if (texts.back() == nullptr) {
      state.SkipWithError("a text did not render");
      return;
    }
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 240, 244, 248, 255);
    SDL_RenderClear(r);
    size_t n = 0;
    for (int row = 0; row < visible; ++row) {
      // Each bar starts at x 120, past the left column, and at y 60, under the title bar, as in
      // the skin's layout.
      const SDL_Rect bar{120, 60 + row * kRowHeight, kWidth - 120, kRowHeight};
      SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
      SDL_RenderFillRect(r, &bar);
      for (int c = 0; c < 4; ++c) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texts[n], nullptr, nullptr, &tw, &th);
        // Texts are copied at their full width in columns 110 apart, with no clipping or "…".
        const SDL_Rect d{130 + c * 110, bar.y + 8, tw, th};
        SDL_RenderCopy(r, texts[n++], nullptr, &d);
      }
    }
    SDL_RenderPresent(r);
  }
  for (SDL_Texture* t : texts)
    SDL_DestroyTexture(t);
  TTF_CloseFont(font);
  // The renderer draws into the surface, so it is destroyed before the surface is freed.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_RawSdlRepaintBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

TARVIX_BENCHMARK_MAIN()
