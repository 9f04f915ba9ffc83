// The log-sink list: one process-wide list of callbacks that every gate-client log record is
// handed to, in registration order. The system registers one sink, which would discard every
// record, so records have no visible effect unless a further sink is added.
//
// Each sink is added with the lowest level it takes. A record below the level of every sink is
// neither formatted nor handed on: a log statement costs a comparison unless some sink wants it.
// The system's own sink takes no level at all, so with it alone nothing is ever formatted.
//
// Sinks are added at start-up and read from several threads afterwards; the list is append-only
// with atomic slots, so reading it needs no lock. A sink must be safe to call from several threads
// at once.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

// Levels in use.
inline constexpr int kLogDetail = 0;          // contents of a received packed message
inline constexpr int kLogTraffic = 1;         // messages received and forwarded, catalogue contents
inline constexpr int kLogEvent = 2;           // connection, session, sign-up and game events
inline constexpr int kLogFailure = 3;         // configuration and login failures
inline constexpr int kLogUnknownMessage = 4;  // a received message no command could be made of
// The level of a sink that takes no record: above every level in use.
inline constexpr int kLogNone = 5;

// sink(level, text, source file of the log statement, its line).
using LogCallback = void (*)(int level, const char* text, const char* file, int line);

class LogSinkList {
 public:
  static constexpr std::size_t kMaxSinks = 16;

  // Appends `sink`, which takes the records of `lowest_level` and above, unless it is already in
  // the list. False when it was not added (already there, null, or the list is full).
  bool Add(LogCallback sink, int lowest_level = kLogDetail);
  bool Contains(LogCallback sink) const;
  bool empty() const { return size() == 0; }
  std::size_t size() const { return count_.load(std::memory_order_acquire); }

  // True when some sink takes records of `level`: the one question a log statement asks before
  // it formats anything.
  bool Wants(int level) const { return level >= lowest_level_.load(std::memory_order_acquire); }

  // Calls, in order, every sink that takes records of `level`.
  void Emit(int level, const char* text, const char* file, int line) const;

 private:
  std::array<std::atomic<LogCallback>, kMaxSinks> sinks_{};
  std::array<std::atomic<int>, kMaxSinks> levels_{};  // each sink's lowest level
  std::atomic<std::size_t> count_{0};
  std::atomic<int> lowest_level_{kLogNone};  // the lowest level of any sink
  std::atomic<bool> adding_{false};          // serialises writers
};

// The process-wide list, created empty on first use.
LogSinkList& GetLogSinkList();

// Adds the system's sink (which ignores its arguments) once, however often it is called. It takes
// no level: the records it would throw away are not even formatted.
void RegisterLogSink();

namespace log_internal {

// One record: text streamed in, handed to the sinks when the statement ends. Streams nothing when
// no sink of `list` takes its level (GC_LOG does not even make one then).
class LogRecord {
 public:
  LogRecord(const LogSinkList& list, int level, const char* file, int line);
  ~LogRecord();
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;

  template <typename T>
  LogRecord& operator<<(const T& value) {
    if (stream_)
      *stream_ << value;
    return *this;
  }

 private:
  const LogSinkList& list_;
  const int level_;
  const char* const file_;
  const int line_;
  std::optional<std::ostringstream> stream_;  // made only for a record some sink takes
};

// Turns a log statement into a void expression, so that it can stand in the ternary of GC_LOG_TO.
struct Voidify {
  void operator&(const LogRecord&) const {}
};

}  // namespace log_internal

// GC_LOG(kLogEvent) << "connect " << host << ":" << port;
// The level is compared first: below it, neither the record is made nor the values after it are
// evaluated. GC_LOG_TO writes to a list of the caller's own (tests).
#define GC_LOG_TO(list, level) \
  !(list).Wants(level)         \
      ? static_cast<void>(0)   \
      : ::log_internal::Voidify() & ::log_internal::LogRecord((list), (level), __FILE__, __LINE__)
#define GC_LOG(level) GC_LOG_TO(::GetLogSinkList(), level)
