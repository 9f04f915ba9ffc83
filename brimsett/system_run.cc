/*
 * Builds the applier's environment from system services and hands it to ApplierMain.
 */
#include "brimsett/system_run.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brimsett/applier.h"
#include "games/hall/update/check_list.h"
#include "platform/pending_deletions.h"
#include "platform/process.h"
#include "platform/sdl_message_box.h"

namespace brimsett {

int RunOnSystem(int argc, char** argv, ApplierFiles& files) {
  // The boxes are owned here and must outlive ApplierMain, which reaches them only through the raw
  // pointer in env.
  std::unique_ptr<platform::MessageBoxes> boxes = platform::MakeDesktopMessageBoxes();
  ApplierEnvironment env;
  env.files = &files;
  env.launcher = &platform::SystemProcessLauncher();
  env.boxes = boxes.get();
  env.read_check_list = hall::LoadCheckList;
  env.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  env.pending_deletions_record = platform::PendingDeletions::InProgramFolder().record_path();
  // The program's own name stays first in the vector.
  return ApplierMain(std::vector<std::string>(argv, argv + argc), env);
}

}  // namespace brimsett
