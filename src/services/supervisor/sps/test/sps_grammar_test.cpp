// The grammar of dialled service strings: parsing to commands or USSD with its reason,
// building back, the wildcard comparison and the basic-service codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "at/stk.h"
#include "sps/sps_grammar.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"

namespace {

class SpsGrammar : public ::testing::Test {
 protected:
  void SetUp() override {
    upv_InitLibraryData();
    sps3_InitGrammar();
  }
};

struct ParseCase {
  const char* text;
  u8 cphs;
  u8 result, operation, ss_code, basic_service;
  const char* number;    // registration or call (nullptr: not checked)
  u8 timer;              // registration (0: not checked)
  const char* password;  // activation, deactivation or password registration
  const char* new1;
  const char* string_after;  // the caller's string after parsing (nullptr: unchanged)
};

const t_upv_AppiCommands& req(const t_sps_SsCommand& c) { return c.u_AppiCommands; }

TEST_F(SpsGrammar, DialledStringsParseToTheirCommandsOrToUssdWithTheReason) {
  const ParseCase cases[] = {
      // forwarding
      {"**21*0123456789#", 0, 2, 0x0A, 0x21, 0xFF, "0123456789", 0xFF, nullptr, nullptr, nullptr},
      {"*21*0123456789#", 0, 2, 0x0A, 0x21, 0xFF, "0123456789", 0xFF, nullptr, nullptr, nullptr},
      {"**21**0123#", 0, 2, 0x0A, 0x21, 0xFF, "0123", 0xFF, nullptr, nullptr, nullptr},  // empty number skipped
      {"*21#", 0, 2, 0x0C, 0x21, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"##002#", 0, 2, 0x0B, 0x20, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"**61*0123*11*25#", 0, 2, 0x0A, 0x2A, 11, "0123", 25, nullptr, nullptr, nullptr},
      {"**61*0123**35#", 0, 0xA2, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**61*0123**4#", 0, 0xA2, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**21*0123*11*20#", 0, 0xA4, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},  // timer forbidden
      {"**21*0123*1A#", 0, 0x0D, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**21*0123*23#", 0, 0x9C, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**21*0123*123#", 0, 0x9C, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**21#", 0, 0x91, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},  // number missing
      {"**21*0123*11**5#", 0, 0x8E, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#30*11#", 0, 0x8E, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**21*01A3", 0, 0x8E, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},  // no closing '#'
      {"+**21*3312345#", 0, 2, 0x0A, 0x21, 0xFF, "+3312345", 0xFF, nullptr, nullptr, "**21*+3312345#"},
      {"*#21**11#", 0, 2, 0x0E, 0x21, 11, nullptr, 0, nullptr, nullptr, nullptr},
      // barring with password, waiting, CLIP
      {"*33*1234#", 0, 2, 0x0C, 0x92, 0xFF, nullptr, 0, "1234", nullptr, nullptr},
      {"#330*1234*11#", 0, 2, 0x0D, 0x90, 11, nullptr, 0, "1234", nullptr, nullptr},
      {"*33*12#", 0, 0x93, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#33*1234#", 0, 0x95, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},  // password forbidden
      {"*43#", 0, 2, 0x0C, 0x41, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#43#", 0, 2, 0x0E, 0x41, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#30#", 0, 2, 0x0E, 0x11, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"*361*1#", 0, 2, 0x0C, 0x81, 0xFF, nullptr, 0, nullptr, nullptr, nullptr},
      {"*361*2#", 0, 0xA9, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      // password change
      {"**03*330*1234*5678*5678#", 0, 2, 0x11, 0x90, 0, nullptr, 0, "1234", "5678", nullptr},
      {"**03**1234*5678*5678#", 0, 2, 0x11, 0xFF, 0, nullptr, 0, "1234", "5678", nullptr},
      {"**03#", 0, 2, 0x11, 0xFF, 0, nullptr, 0, "", "", nullptr},
      {"**03*330*1234*567*5678#", 0, 0x96, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"**03*21*1234*5678*5678#", 0, 0x9F, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      // USSD and numbers
      {"*100#", 0, 0x9F, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"55", 0, 0x8C, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"+55", 0, 0x8D, 0xFF, 0, 0, "+55", 0, nullptr, nullptr, nullptr},
      {"0123456", 0, 0x8D, 0xFF, 0, 0, "0123456", 0, nullptr, nullptr, nullptr},
      {"#31#0123456", 0, 0x8D, 0xFF, 0, 0, "0123456", 0, nullptr, nullptr, nullptr},
      {"+#31#3312345", 0, 0x8D, 0xFF, 0, 0, "+3312345", 0, nullptr, nullptr, "#31#+3312345"},
      {"+*#30#", 0, 0x8C, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      // CPHS language reset
      {"*#0044#", 1, 2, 0xFE, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#0044#", 0, 0x9F, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#0045#", 1, 2, 0xFE, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
      {"*#0040#", 1, 0x9F, 0x3C, 0, 0, nullptr, 0, nullptr, nullptr, nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    v_upv_PhaseCPHS = c.cphs;
    char text[162];
    std::snprintf(text, sizeof text, "%s", c.text);
    t_sps_SsCommand cmd{};
    gv_SsStkModifiedOperationType = 0;
    EXPECT_EQ(sps3_1CheckGsmString(text, &cmd), c.result);
    ASSERT_EQ(cmd.v_OperationType, c.operation);
    // The toolkit sees the operation of every service string.
    if (c.result == 2 && c.operation <= 0x11) {
      EXPECT_EQ(gv_SsStkModifiedOperationType, c.operation);
    }
    EXPECT_STREQ(text, c.string_after != nullptr ? c.string_after : c.text);
    switch (c.operation) {
      case 0x3C:
        EXPECT_STREQ(req(cmd).s_Ussd.s_UssdString.a_UssdString, c.text);
        EXPECT_EQ(req(cmd).s_Ussd.s_UssdString.v_InitialDCS, 0x0F);
        break;
      case 0xFF: EXPECT_STREQ(req(cmd).s_PhoneType.s_PhoneNumber.a_PhoneNumber, c.number); break;
      case 0xFE:
        EXPECT_EQ(req(cmd).s_CphsLangReset.v_IntDialCode, std::atoi(c.text + 2));
        EXPECT_FALSE(req(cmd).s_CphsLangReset.v_Automatic);
        break;
      case 0x11:
        EXPECT_EQ(req(cmd).s_RegPassword.v_SsCode, c.ss_code);
        EXPECT_STREQ(req(cmd).s_RegPassword.a_Password, c.password);
        EXPECT_STREQ(req(cmd).s_RegPassword.a_NewPassword1, c.new1);
        EXPECT_STREQ(req(cmd).s_RegPassword.a_NewPassword2, c.new1);
        break;
      default:
        EXPECT_EQ(req(cmd).s_Activation.v_SsCode, c.ss_code);
        EXPECT_EQ(req(cmd).s_Activation.v_BasicServiceCode, c.basic_service);
        if (c.operation == 0x0A) {
          EXPECT_STREQ(req(cmd).s_Registration.s_PhoneNumber.a_PhoneNumber, c.number);
          EXPECT_EQ(req(cmd).s_Registration.v_NoReplyTimer, c.timer);
        }
        if (c.password != nullptr) {
          EXPECT_STREQ(req(cmd).s_Activation.a_Password, c.password);
        }
        if (c.operation == 0x0E) {
          EXPECT_EQ(req(cmd).s_Interrogation.v_InfoStorage, 0xFF);
        }
        break;
    }
  }
}

TEST_F(SpsGrammar, TheAutomaticLanguageResetAndTheTypesOfTheParsedNumbers) {
  v_upv_PhaseCPHS = 2;
  char text[162] = "*#0000#";
  t_sps_SsCommand cmd{};
  EXPECT_EQ(sps3_1CheckGsmString(text, &cmd), 2);
  EXPECT_TRUE(cmd.u_AppiCommands.s_CphsLangReset.v_Automatic);
  std::strcpy(text, "**21*+3312345#");
  EXPECT_EQ(sps3_1CheckGsmString(text, &cmd), 2);
  EXPECT_EQ(cmd.u_AppiCommands.s_Registration.s_PhoneNumber.v_TonNpi, UPV_TON_NPI_INTERNATIONAL);
  std::strcpy(text, "**21*0123#");
  EXPECT_EQ(sps3_1CheckGsmString(text, &cmd), 2);
  EXPECT_EQ(cmd.u_AppiCommands.s_Registration.s_PhoneNumber.v_TonNpi, UPV_TON_NPI_NATIONAL);
  std::strcpy(text, ("**21*" + std::string(39, '1') + "#").c_str());
  EXPECT_EQ(sps3_1CheckGsmString(text, &cmd), 0x90);  // 38 digits at most
}

// Every service string built from a command parses back to the same command and string.
TEST_F(SpsGrammar, BuiltStringsParseBackToTheSameCommand) {
  const char* strings[] = {
      "**21*0123456789#", "**61*0123*11*25#", "**61*0123**25#", "**21*+3312345*11#", "*21#",
      "*#21**11#",        "##002#",           "##004**16#",     "*43*11#",           "#43#",
      "*33*1234#",        "#330*1234*11#",    "*#331#",         "**03*330*1234*5678*5678#",
      "**03**1234*5678*5678#", "*#30#",       "*#43#",          "*362*1#",           "#31#0123456",
      "0123456",          "*100#",            "**03#",
  };
  for (const char* s : strings) {
    SCOPED_TRACE(s);
    char text[162];
    std::snprintf(text, sizeof text, "%s", s);
    t_sps_SsCommand cmd{};
    const u8 parsed = sps3_1CheckGsmString(text, &cmd);
    t_upv_SsString built{};
    EXPECT_EQ(sps3_40ConvertSsStruct(&cmd, &built), parsed);
    EXPECT_STREQ(built.a_SsString, s);
    EXPECT_EQ(built.v_Config, 0xFF);
    t_sps_SsCommand again{};
    sps3_1CheckGsmString(built.a_SsString, &again);
    EXPECT_EQ(std::memcmp(&again, &cmd, sizeof cmd), 0);
  }
  // Codes without a string of their own, and a code the operation has not.
  t_sps_SsCommand cmd{};
  cmd.v_OperationType = 0x0A;
  cmd.u_AppiCommands.s_Registration.v_SsCode = 0xA1;
  t_upv_SsString built{};
  EXPECT_EQ(sps3_40ConvertSsStruct(&cmd, &built), 0x9F);
  cmd.u_AppiCommands.s_Registration.v_SsCode = 0x41;
  EXPECT_EQ(sps3_40ConvertSsStruct(&cmd, &built), 0x9F);
}

struct CmpCase {
  const char* a;
  const char* b;
  u8 mode, same;
};

TEST_F(SpsGrammar, StringsCompareWithWildcardsAndFieldByField) {
  const CmpCase cases[] = {
      {"**21*0123456789#", "**21*0123456789#", 0, 1},
      {"**21*01234567?9#", "**21*0123456789#", 0, 1},
      {"**21*0123456789#", "**21*012345678?#", 0, 1},
      {"**21*0123456789#", "**21*0123456788#", 0, 0},
      {"**21*0123456789#", "*21*0123456789#", 0, 1},  // the same command, another string
      {"*33*1234#", "*33*1234#", 0, 1},
      {"*33*1234#", "*33*1235#", 0, 0},
      {"*33*1234#", "#33*1234#", 0, 0},
      {"*#21**11#", "*#21**1?#", 0, 1},
      {"*100#", "*100#", 0, 1},
      {"*100#", "*101#", 0, 0},
      {"0123456789", "0123456789", 0, 1},
      {"0123456789", "0123456780", 0, 0},
      {"**21*0123456789#", "**21*0123", 0xFF, 1},  // prefix comparison
      {"**21*0123456789#", "**21*0124", 0xFF, 0},
      {"*21*0123456789#", "**21*0123456789#", 0xFF, 0},
  };
  for (const CmpCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    t_upv_SsString a{0x80, 0xFF, {}};
    t_upv_SsString b{0x80, 0xFF, {}};
    std::snprintf(a.a_SsString, sizeof a.a_SsString, "%s", c.a);
    std::snprintf(b.a_SsString, sizeof b.a_SsString, "%s", c.b);
    EXPECT_EQ(sps3_50CmpGsmString(&a, &b, c.mode), c.same);
    EXPECT_EQ(p_upv_CmpGsmString(&a, &b, c.mode), c.same);
  }
}

struct BsCase {
  u8 dialled;
  u8 length, type, net;
};

TEST_F(SpsGrammar, BasicServiceCodesConvertBothWays) {
  const BsCase to_network[] = {
      {10, 2, 0, 0x00}, {11, 2, 0, 0x11}, {12, 2, 0, 0x70}, {13, 2, 0, 0x60}, {16, 2, 0, 0x20}, {18, 2, 0, 0x70},
      {19, 2, 0, 0x80}, {89, 2, 0, 0xD1}, {20, 2, 1, 0x00}, {24, 2, 1, 0x58}, {27, 2, 1, 0x20}, {29, 2, 1, 0x78},
      {100, 2, 0, 0x10}, {101, 0, 0, 0}, {200, 0, 0, 0},  {17, 0, 0, 0},    {0, 0, 0, 0},
  };
  for (const BsCase& c : to_network) {
    SCOPED_TRACE(c.dialled);
    t_sps_BsNetCode out{9, 9, 9};
    EXPECT_EQ(sps3_11ConvertBsCode(c.dialled, &out), c.net);
    EXPECT_EQ(out.v_Length, c.length);
    EXPECT_EQ(out.v_Type, c.type);
    EXPECT_EQ(out.v_Code, c.net);
  }
  // The first pair of a network code wins (0x70 is 12, bearer 0x28 is 26).
  const BsCase to_dialled[] = {
      {12, 2, 0, 0x70}, {11, 2, 0, 0x11},  {89, 2, 0, 0xD1},  {89, 2, 0, 0xD0},    {101, 2, 0, 0x12},  {106, 2, 0, 0x22},
      {27, 2, 1, 0x20}, {26, 2, 1, 0x28},  {207, 2, 1, 0x48}, {0xFF, 2, 1, 0x99},  {0xFF, 2, 0, 0x99}, {0xFF, 0, 0, 0x11},
  };
  for (const BsCase& c : to_dialled) {
    SCOPED_TRACE(c.dialled);
    const u8 parameter[3] = {c.length, c.type, c.net};
    EXPECT_EQ(sps4_110BasicServiceCode(parameter), c.dialled);
    EXPECT_EQ(p_upv_GetBsNetCode(parameter), c.dialled);
  }
}

// The number hook: a decoded service string keeps or gets its number's type.
TEST_F(SpsGrammar, DecodedServiceStringsGetTheTypeOfTheirNumber) {
  t_upv_PhoneNumber n{0x91, 0xFF, "+**21*3312345#"};
  p_upv_CheckGsmString(&n);
  EXPECT_STREQ(n.a_PhoneNumber, "**21*+3312345#");
  EXPECT_EQ(n.v_TonNpi, 0x91);
  t_upv_PhoneNumber m{0x91, 0xFF, "+*#30#"};
  p_upv_CheckGsmString(&m);
  EXPECT_STREQ(m.a_PhoneNumber, "*#30#");
  t_upv_PhoneNumber k{0x81, 0xFF, "+0123456"};
  p_upv_CheckGsmString(&k);
  EXPECT_EQ(k.v_TonNpi, 0x91);
}

}  // namespace
