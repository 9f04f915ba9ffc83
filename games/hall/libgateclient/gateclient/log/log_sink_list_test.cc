/*
 * Tests the sink list using two recording sinks, First and Second, which append to one global
 * vector under a mutex. TakeRecords empties that vector, so each test sees only its own records.
 * The tests cover registration order, duplicate and full-list refusal, and the process-wide list
 * with the GC_LOG macro. They also check that an unwanted record evaluates none of its streamed
 * values, and that Emit called from several threads while Add runs loses no record.
 */
#include "gateclient/log/log_sink_list.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One call to a sink, with `sink` naming which recording function took it.
struct Record {
  int level;
  std::string text;
  std::string file;
  int line;
  std::string sink;
};

// Shared by both sinks and by every test. The lock keeps pushes from concurrent Emit calls intact.
std::mutex g_mu;
std::vector<Record> g_records;

void First(int level, const char* text, const char* file, int line) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_records.push_back({level, text, file, line, "first"});
}

void Second(int level, const char* text, const char* file, int line) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_records.push_back({level, text, file, line, "second"});
}

// Swapping with an empty vector hands back everything recorded so far and leaves the global empty
// for the next step.
std::vector<Record> TakeRecords() {
  std::lock_guard<std::mutex> lock(g_mu);
  std::vector<Record> out;
  out.swap(g_records);
  return out;
}

TEST(LogSinkListTest, SinksAreCalledInRegistrationOrderAndAddedOnce) {
  LogSinkList list;
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.Add(&Second));
  EXPECT_TRUE(list.Add(&First));
  // Second is already in slot 0, so Contains makes Add refuse it. The null refusal on the next
  // line leaves the size at 2.
  EXPECT_FALSE(list.Add(&Second));
  EXPECT_FALSE(list.Add(nullptr));
  EXPECT_EQ(list.size(), 2u);

  list.Emit(kLogEvent, "connect", "a.cc", 7);
  const std::vector<Record> records = TakeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].sink, "second");
  EXPECT_EQ(records[1].sink, "first");
  EXPECT_EQ(records[1].level, kLogEvent);
  EXPECT_EQ(records[1].text, "connect");
  EXPECT_EQ(records[1].file, "a.cc");
  EXPECT_EQ(records[1].line, 7);
}

// Seventeen captureless lambdas, each of its own closure type, give seventeen function pointers.
// Only the first kMaxSinks = 16 are accepted.
TEST(LogSinkListTest, FullListRefusesFurtherSinks) {
  // Distinct sinks from one template, enough to overfill the list.
  LogSinkList list;
  std::size_t added = 0;
  const LogCallback sinks[] = {
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {}, [](int, const char*, const char*, int) {},
      [](int, const char*, const char*, int) {},
  };
  for (LogCallback sink : sinks)
    added += list.Add(sink) ? 1 : 0;
  EXPECT_EQ(added, LogSinkList::kMaxSinks);
  EXPECT_EQ(list.size(), LogSinkList::kMaxSinks);
}

// The process-wide list: the system's sink registers once, and records reach a further sink with
// their text whole and the statement's file and line.
TEST(LogSinkListTest, ProcessListCarriesStreamedRecords) {
  LogSinkList& list = GetLogSinkList();
  EXPECT_EQ(&list, &GetLogSinkList());

  const std::size_t before = list.size();
  RegisterLogSink();
  RegisterLogSink();
  // LE rather than EQ: the system's sink may already be in the process list. The second call adds
  // nothing either way, because Add refuses a sink it already holds.
  EXPECT_LE(list.size(), before + 1);
  const std::size_t with_system_sink = list.size();

  // The only sink here takes kLogNone, so Wants(kLogTraffic) is false and nothing is formatted or
  // emitted.
  GC_LOG(kLogTraffic) << "ignored by the discarding sink " << 1;
  EXPECT_TRUE(TakeRecords().empty());

  // First is added at the default kLogDetail, which lowers the list's minimum to 0, so every later
  // GC_LOG is formatted.
  ASSERT_TRUE(list.Add(&First));
  EXPECT_EQ(list.size(), with_system_sink + 1);
  // A one-mebibyte string checks that the streamed text reaches the sink whole.
  const std::string long_text(1 << 20, 'x');
  // The log statement sits on the next line, and __LINE__ inside GC_LOG names that line.
  const int line = __LINE__ + 1;
  GC_LOG(kLogFailure) << "addr " << 42 << ' ' << -7 << ' ' << long_text;
  const std::vector<Record> records = TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, kLogFailure);
  EXPECT_EQ(records[0].text, "addr 42 -7 " + long_text);
  EXPECT_EQ(records[0].line, line);
  EXPECT_NE(records[0].file.find("log_sink_list_test.cc"), std::string::npos);
}

// Counts how often a log statement's values are made and streamed.
struct Counted {
  // Reset before each case. `made` counts evaluations of MakeCounted; `streamed` counts uses of
  // its operator<<.
  static inline int made = 0;
  static inline int streamed = 0;
};
Counted MakeCounted() {
  ++Counted::made;
  return Counted();
}
std::ostream& operator<<(std::ostream& out, const Counted&) {
  ++Counted::streamed;
  return out << "counted";
}

// The level is compared before anything is made: a record below every sink's level costs neither
// the values after the level nor their formatting, and reaches no sink.
TEST(LogSinkListTest, ARecordBelowEverySinksLevelIsNeitherMadeNorFormatted) {
  // Not a level: marks a sink that this case does not add.
  constexpr int kNoSink = -1;
  struct Case {
    const char* name;
    int first_level;   // kNoSink: not added
    int second_level;  // kNoSink: not added
    int record_level;
    std::vector<std::string> reached;  // the sinks the record reaches
  };
  // For example, in the "only the sink that takes it" case, First takes 3 and up and Second takes
  // 1 and up. The record's level 2 meets Second's 1 but not First's 3, and the minimum of 1 makes
  // Wants true.
  const std::vector<Case> cases = {
      {"no sink at all", kNoSink, kNoSink, kLogUnknownMessage, {}},
      {"a sink that takes no level, like the system's", kLogNone, kNoSink, kLogUnknownMessage, {}},
      {"below the only sink", kLogEvent, kNoSink, kLogTraffic, {}},
      {"at the sink's level", kLogEvent, kNoSink, kLogEvent, {"first"}},
      {"above it", kLogEvent, kNoSink, kLogFailure, {"first"}},
      {"only the sink that takes it", kLogFailure, kLogTraffic, kLogEvent, {"second"}},
      {"both", kLogFailure, kLogDetail, kLogFailure, {"first", "second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogSinkList list;
    if (c.first_level != kNoSink) {
      ASSERT_TRUE(list.Add(&First, c.first_level));
    }
    if (c.second_level != kNoSink) {
      ASSERT_TRUE(list.Add(&Second, c.second_level));
    }
    Counted::made = Counted::streamed = 0;
    // When Wants is false the ternary in GC_LOG_TO takes the void branch, so MakeCounted is never
    // called.
    GC_LOG_TO(list, c.record_level) << "value " << MakeCounted();
    const bool wanted = !c.reached.empty();
    EXPECT_EQ(list.Wants(c.record_level), wanted);
    EXPECT_EQ(Counted::made, wanted ? 1 : 0);
    EXPECT_EQ(Counted::streamed, wanted ? 1 : 0);
    std::vector<std::string> reached;
    for (const Record& r : TakeRecords()) {
      reached.push_back(r.sink);
      EXPECT_EQ(r.text, "value counted");
      EXPECT_EQ(r.level, c.record_level);
    }
    EXPECT_EQ(reached, c.reached);
  }
}

// Four threads each emit 100 records to First while another thread adds Second. Only First's 400
// are counted, since how many records reach Second depends on when its slot is published.
TEST(LogSinkListTest, RecordsFromSeveralThreadsAllArrive) {
  LogSinkList list;
  list.Add(&First);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 100; ++i)
        list.Emit(kLogTraffic, "x", "f", i);
    });
  }
  std::thread adder([&list] { list.Add(&Second); });
  for (auto& t : threads)
    t.join();
  adder.join();
  const std::vector<Record> records = TakeRecords();
  std::size_t from_first = 0;
  for (const Record& r : records)
    from_first += r.sink == "first" ? 1 : 0;
  EXPECT_EQ(from_first, 400u);
}

}  // namespace
