/*
 * Keeps a fixed array of up to sixteen log callbacks, each with the lowest level it takes, plus a
 * running minimum of those levels. Add is the only writer; writers take turns through a spin flag,
 * fill a slot, then publish it by raising the count with release order. Readers (Contains, Emit,
 * Wants) read the count with acquire order and look only at slots below it, so they need no lock.
 * LogRecord checks Wants once when it is built and hands the text to Emit when it is destroyed.
 */
#include "gateclient/log/log_sink_list.h"

namespace {

void DiscardRecord(int /*level*/, const char* /*text*/, const char* /*file*/, int /*line*/) {}

}  // namespace

bool LogSinkList::Add(LogCallback sink, int lowest_level) {
  if (sink == nullptr)
    return false;
  // Spins until this thread is the one that flips the flag from false to true, so two Adds cannot
  // claim the same slot or both miss a duplicate.
  while (adding_.exchange(true, std::memory_order_acquire)) {
  }
  bool added = false;
  const std::size_t n = count_.load(std::memory_order_relaxed);
  if (!Contains(sink) && n < kMaxSinks) {
    sinks_[n].store(sink, std::memory_order_relaxed);
    levels_[n].store(lowest_level, std::memory_order_relaxed);
    // Slot and level are stored before the count, so a reader that sees n + 1 also sees the sink
    // and level in slot n.
    count_.store(n + 1, std::memory_order_release);  // publishes the slot
    // The minimum only ever falls. A sink added at kLogNone leaves it at kLogNone, its starting
    // value, so Wants stays false for every level in use.
    if (lowest_level < lowest_level_.load(std::memory_order_relaxed))
      lowest_level_.store(lowest_level, std::memory_order_release);
    added = true;
  }
  adding_.store(false, std::memory_order_release);
  return added;
}

bool LogSinkList::Contains(LogCallback sink) const {
  const std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    if (sinks_[i].load(std::memory_order_relaxed) == sink)
      return true;
  }
  return false;
}

void LogSinkList::Emit(int level, const char* text, const char* file, int line) const {
  const std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    if (level >= levels_[i].load(std::memory_order_relaxed))
      sinks_[i].load(std::memory_order_relaxed)(level, text, file, line);
  }
}

// A function-local static, so it is built on first call, and that first call may come from any
// thread.
LogSinkList& GetLogSinkList() {
  static LogSinkList list;
  return list;
}

void RegisterLogSink() {
  GetLogSinkList().Add(&DiscardRecord, kLogNone);
}

namespace log_internal {

// The stream exists only if some sink wants the level, so the streaming operators and the
// destructor do nothing for an unwanted record.
LogRecord::LogRecord(const LogSinkList& list, int level, const char* file, int line)
    : list_(list), level_(level), file_(file), line_(line) {
  if (list.Wants(level))
    stream_.emplace();
}

// Runs at the end of the log statement's full expression, because GC_LOG builds the record as a
// temporary.
LogRecord::~LogRecord() {
  if (!stream_)
    return;
  const std::string text = stream_->str();
  list_.Emit(level_, text.c_str(), file_, line_);
}

}  // namespace log_internal
