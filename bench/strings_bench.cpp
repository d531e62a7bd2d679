// The string library beside iconv on the same text, and the directory's sorting and
// searching of a full SIM phonebook beside std::stable_sort and a linear scan of the same
// 40-byte keys. Host CPU time; the ratios are printed after the table.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "spd/spd_storage.h"
#include "strings/str.h"

namespace {

// About 4 KiB of mixed text: ASCII, Latin-1, Greek and CJK.
std::string utf8_text() {
  std::string s;
  while (s.size() < 4096) s += "Hello, world. Caf\xC3\xA9 cr\xC3\xA8me \xCE\xB1\xCE\xB2\xCE\xB3 \xE4\xB8\xAD\xE6\x96\x87 ";
  return s;
}

std::vector<u8> ucs2_text() {
  const std::string u = utf8_text();
  std::vector<u8> out(2 + 2 * u.size());
  strC8_CnvFromUcs2EncUtf8ToUcs2WithLen(reinterpret_cast<const u8*>(u.data()), u32(u.size()), out.data(), u32(out.size()));
  out.resize(2 + str06_ExtractLenFromUcs2WithLen(out.data()));
  return out;
}

void BM_StrUtf8ToUcs2(benchmark::State& state) {
  const std::string in = utf8_text();
  std::vector<u8> out(2 + 2 * in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(strC8_CnvFromUcs2EncUtf8ToUcs2WithLen(reinterpret_cast<const u8*>(in.data()), u32(in.size()),
                                                                   out.data(), u32(out.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_StrUtf8ToUcs2);

void BM_IconvUtf8ToUcs2(benchmark::State& state) {
  std::string in = utf8_text();
  std::vector<char> out(2 * in.size());
  iconv_t cd = iconv_open("UTF-16BE", "UTF-8");
  for (auto _ : state) {
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    benchmark::DoNotOptimize(iconv(cd, &ip, &il, &op, &ol));
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_IconvUtf8ToUcs2);

void BM_StrUcs2ToUtf8(benchmark::State& state) {
  const std::vector<u8> in = ucs2_text();
  std::vector<u8> out(3 * in.size());
  u32 n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(strC9_CnvFromUcs2WithLenToUcs2EncUtf8(in.data(), out.data(), &n, u32(out.size())));
}
BENCHMARK(BM_StrUcs2ToUtf8);

void BM_IconvUcs2ToUtf8(benchmark::State& state) {
  std::vector<u8> in = ucs2_text();
  std::vector<char> out(3 * in.size());
  iconv_t cd = iconv_open("UTF-8", "UTF-16BE");
  for (auto _ : state) {
    char* ip = reinterpret_cast<char*>(in.data() + 2);
    size_t il = in.size() - 2;
    char* op = out.data();
    size_t ol = out.size();
    benchmark::DoNotOptimize(iconv(cd, &ip, &il, &op, &ol));
  }
  iconv_close(cd);
}
BENCHMARK(BM_IconvUcs2ToUtf8);

// ---- a full SIM phonebook: 250 ADN records of random names ----------------------------------

constexpr u8 RECORDS = 250;
constexpr u8 ALPHA = 14;

std::vector<std::vector<u8>> phonebook_records() {
  std::mt19937 rng(250);
  std::vector<std::vector<u8>> records;
  for (u32 i = 0; i < RECORDS; ++i) {
    std::vector<u8> r(ALPHA + 14, 0xFF);
    const u32 len = 3 + rng() % 10;
    for (u32 c = 0; c < len; ++c) r[c] = u8((c == 0 ? 'A' : 'a') + rng() % 26);
    r[ALPHA] = 6;
    r[ALPHA + 1] = 0x81;
    for (u32 b = 0; b < 5; ++b) r[ALPHA + 2 + b] = u8(rng() % 10 | (rng() % 10) << 4);
    records.push_back(r);
  }
  return records;
}

void load_phonebook(const std::vector<std::vector<u8>>& records) {
  spd4_00InitStorage();
  a_spd_ListConfig[SPD_ADN].v_RealSize = RECORDS;
  a_spd_ListConfig[SPD_ADN].v_NameLength = ALPHA;
  a_spd_ListConfig[SPD_ADN].v_SIMNameLength = ALPHA;
  spd4_01RamSplitAlgo();
  u8 n = 0;
  for (const auto& r : records) spd4_10CopySimRecord(SPD_ADN, ++n, r.data(), u32(r.size()));
}

std::vector<std::array<u8, SPD_KEY_SIZE>> keys_of(const std::vector<std::vector<u8>>& records) {
  std::vector<std::array<u8, SPD_KEY_SIZE>> keys;
  for (const auto& r : records) {
    std::array<u8, SPD_KEY_SIZE> k{};
    u8 info = 0, family = 0;
    spd4_61ComputeChecksum(r.data(), ALPHA, k.data(), &info, &family);
    keys.push_back(k);
  }
  return keys;
}

void BM_SpdSortFullPhonebook(benchmark::State& state) {
  const auto records = phonebook_records();
  for (auto _ : state) {
    state.PauseTiming();
    load_phonebook(records);
    state.ResumeTiming();
    spd4_30SortByName();
  }
}
BENCHMARK(BM_SpdSortFullPhonebook);

void BM_StdStableSortSameKeys(benchmark::State& state) {
  const auto keys = keys_of(phonebook_records());
  for (auto _ : state) {
    state.PauseTiming();
    auto k = keys;
    state.ResumeTiming();
    std::stable_sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return std::memcmp(a.data(), b.data(), SPD_KEY_SIZE) < 0; });
    benchmark::DoNotOptimize(k.data());
  }
}
BENCHMARK(BM_StdStableSortSameKeys);

void BM_SpdSearchByName(benchmark::State& state) {
  const auto records = phonebook_records();
  load_phonebook(records);
  spd4_30SortByName();
  const u8 text[] = {'M', 'a'};
  const t_spd_Research r = {0x0001, 0, 6, 4, text, 2};
  u8 list = 0;
  for (auto _ : state) benchmark::DoNotOptimize(spd4_02ManageResearch(&r, &list));
}
BENCHMARK(BM_SpdSearchByName);

void BM_LinearScanSameKeys(benchmark::State& state) {
  const auto keys = keys_of(phonebook_records());
  std::array<u8, SPD_KEY_SIZE> target{};
  const u8 name[] = {'M', 'a'};
  u8 info = 0, family = 0;
  spd4_61ComputeChecksum(name, 2, target.data(), &info, &family);
  for (auto _ : state) {
    // The smallest key not below the target: what the name search answers.
    const std::array<u8, SPD_KEY_SIZE>* best = nullptr;
    for (const auto& k : keys)
      if (std::memcmp(k.data(), target.data(), SPD_KEY_SIZE) >= 0 &&
          (best == nullptr || std::memcmp(k.data(), best->data(), SPD_KEY_SIZE) < 0))
        best = &k;
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_LinearScanSameKeys);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_StrUtf8ToUcs2", "BM_IconvUtf8ToUcs2"},
                     {"BM_StrUcs2ToUtf8", "BM_IconvUcs2ToUtf8"},
                     {"BM_SpdSortFullPhonebook", "BM_StdStableSortSameKeys"},
                     {"BM_SpdSearchByName", "BM_LinearScanSameKeys"}});
}
