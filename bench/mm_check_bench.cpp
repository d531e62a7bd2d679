// The layer-3 checker per message beside libosmocore's tlv_parse on the same corpus of
// downlink DTAP messages (MM and CC), and their ratio in one run. The checker works in
// place, so each iteration checks a fresh copy; tlv_parse only reads, but gets the same copy
// for a fair comparison.
#include <cstring>
#include <vector>

extern "C" {
#include <osmocom/gsm/gsm48.h>
#include <osmocom/gsm/tlv.h>
}

#include "bench_ratio.h"
#include "mm/guf_check.h"

namespace {

const std::vector<std::vector<unsigned char>> kCorpus = {
    {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x17, 0x05, 0xF4, 0xCA, 0xFE, 0x00, 0x01, 0xA1},
    {0x05, 0x04, 0x0B},
    {0x05, 0x12, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0x05, 0x18, 0x01},
    {0x05, 0x1A, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x05, 0xF4, 1, 2, 3, 4},
    {0x05, 0x32, 0x43, 0x03, 0x81, 0x41, 0x42, 0x45, 0x03, 0x81, 0x41, 0x42, 0x47, 0x62, 0x21, 0x81, 0x01, 0x00, 0x00,
     0x00},
    {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1E, 0x02, 0xE2, 0x88, 0x5C, 0x06, 0x91, 0x21, 0x43, 0x65, 0x87, 0x09},
    {0x03, 0x25, 0x02, 0xE0, 0x90, 0x1E, 0x02, 0xE2, 0x88},
    {0x03, 0x2D, 0x08, 0x02, 0xE0, 0x90},
    {0x03, 0x01, 0x1E, 0x02, 0xE2, 0x88},
};

void BM_CheckerPerMessage(benchmark::State& state) {
  unsigned char buf[256];
  size_t i = 0;
  for (auto _ : state) {
    const auto& m = kCorpus[i++ % kCorpus.size()];
    std::memcpy(buf, m.data(), m.size());
    benchmark::DoNotOptimize(guf2_30DecodeL3Msg(buf, static_cast<u16>(m.size())));
    benchmark::DoNotOptimize(guf2_State()->v_guf_CheckMsgResult);
  }
}
BENCHMARK(BM_CheckerPerMessage);

void BM_TlvParsePerMessage(benchmark::State& state) {
  unsigned char buf[256];
  size_t i = 0;
  struct tlv_parsed tp;
  for (auto _ : state) {
    const auto& m = kCorpus[i++ % kCorpus.size()];
    std::memcpy(buf, m.data(), m.size());
    const tlv_definition* def = (m[0] & 0x0F) == 5 ? &gsm48_mm_att_tlvdef : &gsm48_att_tlvdef;
    // The elements after the type octet and the fixed part (as the checker walks them).
    const unsigned fixed = (m[1] == 0x02 || m[1] == 0x1A) ? 7 : (m[1] == 0x12 ? 19 : 2);
    const unsigned from = fixed < m.size() ? fixed : static_cast<unsigned>(m.size());
    benchmark::DoNotOptimize(tlv_parse(&tp, def, buf + from, m.size() - from, 0, 0));
  }
}
BENCHMARK(BM_TlvParsePerMessage);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_CheckerPerMessage", "BM_TlvParsePerMessage"}});
}
