// The call lists' order table: duplicates, reuse of the oldest entry, validation of what
// the store holds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "spd/spd_calls.h"

namespace {

constexpr u8 DIALLED = 15, MISSED = 16, RECEIVED = 17;

// What the store holds at each position: the stand-in for the records the process reads.
struct Store {
  std::map<u8, std::string> numbers;
  std::string incoming;
};
bool same_number(u8 position, void* ctx) {
  const Store* s = static_cast<const Store*>(ctx);
  const auto it = s->numbers.find(position);
  return it != s->numbers.end() && it->second == s->incoming;
}

u8 call(Store& store, u8 sublist, const std::string& number, u8* bumped = nullptr) {
  store.incoming = number;
  u8 b = 0;
  const u8 pos = spd4_CallsSave(sublist, same_number, &store, false, &b);
  store.numbers[pos] = number;
  if (bumped != nullptr) *bumped = b;
  return pos;
}

std::vector<std::string> sublist_numbers(const Store& store, u8 sublist) {
  std::vector<std::string> v;
  for (u8 rank = 1; u8 pos = spd4_CallsPosition(sublist, rank); ++rank) v.push_back(store.numbers.at(pos));
  return v;
}

TEST(SpdCalls, ADuplicateMovesToTheFrontOfItsSubListAndIsListedOnce) {
  spd4_CallsInit();
  Store store;
  call(store, DIALLED, "0123");
  call(store, DIALLED, "0456");
  call(store, RECEIVED, "0123");  // another sub-list: not a duplicate
  const u8 pos = call(store, DIALLED, "0123");
  EXPECT_EQ(pos, 1) << "rewritten in place";
  EXPECT_EQ(sublist_numbers(store, DIALLED), (std::vector<std::string>{"0123", "0456"}));
  EXPECT_EQ(spd4_CallsCount(DIALLED), 2);
  EXPECT_EQ(spd4_CallsCount(RECEIVED), 1);
  EXPECT_EQ(spd4_CallsUsed(), 3);
}

TEST(SpdCalls, TheThirtyFirstCallReusesTheOldestEntryWhateverItsSubList) {
  spd4_CallsInit();
  Store store;
  u8 bumped = 0;
  call(store, MISSED, "0999", &bumped);  // the oldest
  EXPECT_EQ(bumped, 0xFF);
  for (int i = 1; i < 30; ++i) call(store, DIALLED, "01" + std::to_string(i), &bumped);
  EXPECT_EQ(spd4_CallsUsed(), 30);
  EXPECT_EQ(spd4_CallsCount(MISSED), 1);
  const u8 pos = call(store, DIALLED, "0777", &bumped);
  EXPECT_EQ(pos, 1) << "the missed call's record is reused";
  EXPECT_EQ(bumped, MISSED);
  EXPECT_EQ(spd4_CallsCount(MISSED), 0);
  EXPECT_EQ(spd4_CallsCount(DIALLED), 30);
  EXPECT_EQ(sublist_numbers(store, DIALLED).front(), "0777");
  // The next one reuses the oldest dialled call, the first of them.
  EXPECT_EQ(call(store, DIALLED, "0888", &bumped), 2);
  EXPECT_EQ(bumped, DIALLED);
}

TEST(SpdCalls, TheOrderTableRoundTripsAndItsValidationDropsBadEntries) {
  spd4_CallsInit();
  Store store;
  call(store, DIALLED, "1");
  call(store, MISSED, "2");
  call(store, RECEIVED, "3");
  u8 block[SPD_CALLS_ORDER_BYTES];
  spd4_CallsEncodeOrderTable(block);
  EXPECT_EQ(block[0], RECEIVED);
  EXPECT_EQ(block[1], 3);
  EXPECT_EQ(block[12], 0xFF) << "an unused entry is 0xFF";
  spd4_CallsInit();
  EXPECT_EQ(spd4_CallsLoadOrderTable(block), 0);
  EXPECT_EQ(sublist_numbers(store, MISSED), (std::vector<std::string>{"2"}));
  EXPECT_EQ(spd4_CallsUsed(), 3);

  struct Case {
    const char* what;
    std::vector<std::pair<u8, u8>> entries;  // {sub-list, position byte} from entry 0
    u8 dropped;
    u8 used;
  } cases[] = {
      {"the empty table", {}, 0, 0},
      {"entries 3 and 7 both name position 12: entry 7 stays",
       {{15, 1}, {15, 2}, {15, 3}, {16, 12}, {15, 4}, {15, 5}, {15, 6}, {17, 12}}, 1, 7},
      {"position 0", {{15, 0}, {15, 1}}, 1, 1},
      {"position 31", {{15, 31}}, 1, 0},
      {"the UCS-2 flag does not hide a position", {{15, 0x85}, {16, 5}}, 1, 1},
      {"unknown sub-list", {{9, 4}}, 1, 0},
  };
  for (const Case& c : cases) {
    u8 t[SPD_CALLS_ORDER_BYTES];
    std::fill(std::begin(t), std::end(t), 0xFF);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      t[4 * i] = c.entries[i].first;
      t[4 * i + 1] = c.entries[i].second;
    }
    EXPECT_EQ(spd4_CallsLoadOrderTable(t), c.dropped) << c.what;
    EXPECT_EQ(spd4_CallsUsed(), c.used) << c.what;
  }
  // A table of zeros would be thirty invalid entries: the store's default is 0xFF.
  u8 zeros[SPD_CALLS_ORDER_BYTES] = {};
  EXPECT_EQ(spd4_CallsLoadOrderTable(zeros), 30);
}

TEST(SpdCalls, DeletingOneCallOrAWholeSubList) {
  spd4_CallsInit();
  Store store;
  call(store, DIALLED, "1");
  call(store, MISSED, "2");
  call(store, DIALLED, "3");
  call(store, DIALLED, "4");
  spd4_CallsDelete(DIALLED, 2);
  EXPECT_EQ(sublist_numbers(store, DIALLED), (std::vector<std::string>{"4", "1"}));
  spd4_CallsDelete(DIALLED, 0);
  EXPECT_EQ(spd4_CallsCount(DIALLED), 0);
  EXPECT_EQ(sublist_numbers(store, MISSED), (std::vector<std::string>{"2"}));
  spd4_CallsDeleteAll();
  EXPECT_EQ(spd4_CallsUsed(), 0);
}

}  // namespace
