// The SIM path checked by outside programs: RUN GSM ALGORITHM answers the SRES and Kc that
// osmo-auc-gen (libosmocore-utils) computes with COMP128 version 1 for the same Ki and
// RAND; tshark's SIM dissector decodes every command of a recorded power-on session.
#include <gtest/gtest.h>

#include <sstream>

#include <cstdio>
#include <string>

#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

std::string hex(const std::vector<u8>& v) {
  std::string s;
  char b[4];
  for (u8 x : v) {
    std::snprintf(b, sizeof b, "%02x", x);
    s += b;
  }
  return s;
}

std::vector<u8> bytes(const std::string& hexes) {
  std::vector<u8> v;
  for (size_t i = 0; i + 1 < hexes.size(); i += 2) v.push_back(static_cast<u8>(std::stoul(hexes.substr(i, 2), nullptr, 16)));
  return v;
}

// The value after "label:" on a line of osmo-auc-gen's output.
std::string field(const std::string& out, const std::string& label) {
  const size_t at = out.find(label + ":");
  if (at == std::string::npos) return "";
  size_t b = at + label.size() + 1;
  while (b < out.size() && (out[b] == '\t' || out[b] == ' ')) ++b;
  size_t e = b;
  while (e < out.size() && std::isxdigit(static_cast<unsigned char>(out[e]))) ++e;
  return out.substr(b, e - b);
}

struct Triplet {
  const char* ki;
  const char* rand;
};

// Named by the first bytes of Ki and RAND.
std::ostream& operator<<(std::ostream& o, const Triplet& t) {
  return o << "Ki" << std::string(t.ki, 8) << "Rand" << std::string(t.rand, 8);
}

class RunGsmAlgorithm : public ::testing::TestWithParam<Triplet> {};

TEST_P(RunGsmAlgorithm, AnswersWhatOsmoAucGenComputes) {
  const Triplet& t = GetParam();
  st_Boot(StOptions{false, true, st_Card(std::string("ki ") + t.ki)});
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  const StMessage m = req_run_gsm(bytes(t.rand));
  ASSERT_EQ(m.op, MOBI_SAP_RUN_GSM_ALGO_CNF);
  const auto* c = reinterpret_cast<const t_sap_RunGsmAlgoCnf*>(m.bytes.data());
  EXPECT_EQ(c->v_ACRefNumber, 5);
  EXPECT_EQ(c->v_CipheringKeySequenceNumber, 3);
  const std::string out = test_run_command(std::string("osmo-auc-gen -2 -a COMP128v1 -k ") + t.ki + " -r " + t.rand + " 2>&1");
  ASSERT_NE(field(out, "SRES"), "") << out;
  EXPECT_EQ(hex(std::vector<u8>(c->a_SimSres, c->a_SimSres + 4)), field(out, "SRES"));
  EXPECT_EQ(hex(std::vector<u8>(c->a_SimKc, c->a_SimKc + 8)), field(out, "Kc"));
}

INSTANTIATE_TEST_SUITE_P(Triplets, RunGsmAlgorithm,
                         ::testing::Values(Triplet{"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff"},
                                           Triplet{"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
                                           Triplet{"465b5ce8b199b49faa5f0a2ee238a6bc", "23553cbe9637a89d218ae64dae47bf35"},
                                           Triplet{"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"}),
                         [](const ::testing::TestParamInfo<Triplet>& i) {
                           std::ostringstream o;
                           o << i.param;
                           return o.str();
                         });

// A power-on session recorded as GSMTAP SIM frames: tshark decodes every frame, none
// malformed, with the file ids of the SELECTs and the status words the session had.
TEST(SimCapture, TsharkDecodesEveryCommandOfAPowerOnSession) {
  const std::string pcap = test_own_dir() + "/sim-session.pcap";
  ASSERT_TRUE(sim_card_record_pcap(pcap.c_str()));
  st_Boot();
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  ASSERT_EQ(req_record_read(9, 1).op, MOBI_SAP_RECORD_READ_CNF);
  ASSERT_EQ(req_binary_read(53).op, MOBI_SAP_BINARY_READ_CNF);
  sim_card_record_pcap(nullptr);
  const std::vector<SimCardApdu>& apdus = sim_card_apdus();
  const std::string fields =
      test_run_command("tshark -r " + pcap + " -T fields -E separator=';' -e gsm_sim.apdu.ins -e gsm_sim.file_id -e gsm_sim.apdu.sw"
          " -e _ws.malformed 2>/dev/null");
  std::vector<std::string> lines;
  for (size_t b = 0, e; b < fields.size(); b = e + 1) {
    e = fields.find('\n', b);
    if (e == std::string::npos) e = fields.size();
    if (e > b) lines.push_back(fields.substr(b, e - b));
  }
  ASSERT_EQ(lines.size(), apdus.size()) << fields;
  std::vector<std::string> selected;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t s1 = l.find(';'), s2 = l.find(';', s1 + 1), s3 = l.find(';', s2 + 1);
    ASSERT_NE(s3, std::string::npos) << l;
    EXPECT_EQ(l.substr(s3 + 1), "") << "frame " << i + 1 << " malformed: " << l;
    char ins[8], sw[8];
    std::snprintf(ins, sizeof ins, "0x%02x", apdus[i].header[1]);
    std::snprintf(sw, sizeof sw, "0x%02x%02x", apdus[i].sw1, apdus[i].sw2);
    EXPECT_EQ(l.substr(0, s1), ins) << "frame " << i + 1;
    EXPECT_EQ(l.substr(s2 + 1, s3 - s2 - 1), sw) << "frame " << i + 1;
    if (apdus[i].header[1] == 0xA4) selected.push_back(l.substr(s1 + 1, s2 - s1 - 1));
  }
  // DF GSM at power-on, then MF, DF TELECOM, EF ADN, then DF GSM and EF IMSI.
  EXPECT_EQ(selected, (std::vector<std::string>{"0x7f20", "0x3f00", "0x7f10", "0x6f3a", "0x3f00", "0x7f20", "0x6f07"}));
}

}  // namespace
