/*
 * Keeps each record posted to the window until the window thread takes it, so that Stop can finish
 * every record the window never reached.
 */
#include "games/hall/app/result_hand_over.h"

#include "skinui/message_queue.h"

namespace hall {

bool ResultHandOver::Post(HWND window, uint32_t message, qvc::NetResultRecord* record) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!posting_)
    return false;
  if (!skinui::PostMessage(window, message, 0, reinterpret_cast<LPARAM>(record)))
    return false;
  // Inserted while the lock is still held, so a Take for this record cannot run before the insert,
  // and Stop cannot miss the record.
  records_.insert(record);
  return true;
}

bool ResultHandOver::Take(qvc::NetResultRecord* record) {
  std::lock_guard<std::mutex> lock(mu_);
  return records_.erase(record) != 0;
}

void ResultHandOver::Stop() {
  std::set<qvc::NetResultRecord*> left;
  {
    std::lock_guard<std::mutex> lock(mu_);
    posting_ = false;
    left.swap(records_);
  }
  // Finished outside the lock; a later Take for any of these records returns false.
  for (qvc::NetResultRecord* record : left)
    qvc::FinishNetResult(record);
}

}  // namespace hall
