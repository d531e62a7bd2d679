// The session manager and the HADs: identifiers, exclusive sessions, refusals.
#include <gtest/gtest.h>

#include "had/had.h"
#include "power_testkit.h"

namespace {

tmHadGlobal_HadDescriptor_t g_had[1];
std::vector<tmErrorCode_t> g_told;

tmErrorCode_t on_error(tmHadSmm_SessionID_t, tmErrorCode_t e, void*) {
  g_told.push_back(e);
  return e;
}

void fresh(tmHadGlobal_HadType_t type) {
  g_had[0] = tmHadGlobal_HadDescriptor_t{0x77, HAD_READY, type, nullptr, 1, 0};
  g_told.clear();
}

tmErrorCode_t open(tmHadSmm_SessionType_t type, tmHadSmm_SessionID_t* id) {
  const tmHadSmm_SessionInfo_t info{nullptr, on_error, 0, type, nullptr};
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  const tmErrorCode_t r = tmHadSmm_CreateSession(0, g_had, &info, &s, nullptr);
  *id = s != nullptr ? s->tSessionID : 0;
  return r;
}

}  // namespace

TEST(SessionManager, SequenceNumbersGapsAndExhaustion) {
  pk_Boot(PkOptions{false});
  kit_Call(9, [] {
    fresh(0);
    tmHadSmm_SessionID_t a = 0, b = 0;
    EXPECT_EQ(open(HAD_SESSION_SHARED, &a), TM_OK);
    EXPECT_EQ(open(HAD_SESSION_SHARED, &b), TM_OK);
    EXPECT_EQ(a, 0x00770001u) << "the first session of an instance is 1";
    EXPECT_EQ(b, 0x00770002u);
    EXPECT_EQ(g_had[0].tHadState, HAD_OPEN_SHARED);
    std::vector<tmHadSmm_SessionID_t> ids{a, b};
    for (u32 n = 3; n <= 254; ++n) {
      tmHadSmm_SessionID_t id = 0;
      ASSERT_EQ(open(HAD_SESSION_SHARED, &id), TM_OK);
      ids.push_back(id);
    }
    tmHadSmm_SessionID_t none = 0;
    EXPECT_EQ(open(HAD_SESSION_SHARED, &none), TM_ERR_NO_SEQUENCE) << "254..1 all used";
    // A gap below the head at 254 is taken from the top.
    EXPECT_EQ(tmHadSmm_RemoveSession(ids[99], g_had), TM_OK);  // sequence 100
    EXPECT_EQ(tmHadSmm_RemoveSession(ids[9], g_had), TM_OK);   // sequence 10
    tmHadSmm_SessionID_t gap = 0;
    EXPECT_EQ(open(HAD_SESSION_SHARED, &gap), TM_OK);
    EXPECT_EQ(gap & 0xFF, 100u);
    // The list stays in strictly descending order.
    u32 last = 256;
    for (const tmHadSmm_SessionDescriptor_t* s = g_had[0].tLastSessionDesc; s != nullptr; s = s->ptPrevSession) {
      EXPECT_LT(s->tSessionID & 0xFF, last);
      last = s->tSessionID & 0xFF;
    }
    tmHadSmm_RemoveSessionChain(0, g_had);
  });
}

TEST(SessionManager, ExclusiveSessionRemovesTheOthersAndTellsThem) {
  pk_Boot(PkOptions{false});
  kit_Call(9, [] {
    fresh(HAD_TYPE_TELL_REMOVED);
    tmHadSmm_SessionID_t a = 0, b = 0, x = 0;
    open(HAD_SESSION_SHARED, &a);
    open(HAD_SESSION_SHARED, &b);
    EXPECT_EQ(open(HAD_SESSION_EXCLUSIVE, &x), TM_OK);
    EXPECT_EQ(x & 0xFF, 0xFFu);
    EXPECT_EQ(g_had[0].tHadState, HAD_OPEN_EXCLUSIVE);
    EXPECT_EQ(g_told, (std::vector<tmErrorCode_t>{TM_ERR_SESSION_REMOVED, TM_ERR_SESSION_REMOVED}));
    EXPECT_EQ(tmHadSmm_GetSessionDesc(a, g_had, nullptr), TM_ERR_SESSION_NOT_FOUND);
    EXPECT_EQ(tmHadSmm_RemoveSession(x, g_had), TM_OK);
    EXPECT_EQ(g_had[0].tHadState, HAD_READY);
  });
}

// Refusals, as a table of (set-up, call, expected result).
TEST(SessionManager, Refusals) {
  pk_Boot(PkOptions{false});
  struct Case {
    const char* what;
    std::function<tmErrorCode_t()> call;
    tmErrorCode_t expected;
  };
  const Case cases[] = {
      {"type 3 then type 2",
       [] {
         fresh(0);
         tmHadSmm_SessionID_t a = 0, b = 0;
         open(HAD_SESSION_SINGLE, &a);
         const tmErrorCode_t r = open(HAD_SESSION_SHARED, &b);
         tmHadSmm_RemoveSessionChain(0, g_had);
         return r;
       },
       TM_ERR_STATE_REFUSES_TYPE},
      {"unknown session type",
       [] {
         fresh(0);
         tmHadSmm_SessionID_t a = 0;
         return open(7, &a);
       },
       TM_ERR_STATE_REFUSES_TYPE},
      {"not initialised",
       [] {
         fresh(0);
         g_had[0].tHadState = HAD_NOT_INITIALISED;
         tmHadSmm_SessionID_t a = 0;
         return open(HAD_SESSION_SHARED, &a);
       },
       TM_ERR_NOT_INITIALISED},
      {"close with a read chain in progress",
       [] {
         fresh(0);
         tmHadSmm_SessionID_t a = 0;
         open(HAD_SESSION_SHARED, &a);
         tmHadSmm_SessionDescriptor_t* s = nullptr;
         tmHadSmm_GetSessionDesc(a, g_had, &s);
         t_kidIORB block{};
         s->ptLastReadIorb = &block;
         const tmErrorCode_t r = tmHadSmm_RemoveSession(a, g_had);
         EXPECT_EQ(tmHadSmm_GetSessionDesc(a, g_had, nullptr), TM_OK) << "kept";
         s->ptLastReadIorb = nullptr;
         tmHadSmm_RemoveSession(a, g_had);
         return r;
       },
       TM_ERR_TRANSFER_PENDING},
      {"GPIO control on a bank not initialised", [] { return tmDrvGpio_Ioctl(0x0300, 1, 3); }, TM_ERR_NOT_READY},
      {"GPIO bank out of range", [] { return tmDrvGpio_Init(5, 0); }, TM_ERR_BAD_ARGUMENT},
      {"I2C control code 5", [] { return tmDrvIic_Ioctl(0x0001, 5, 0); }, TM_ERR_BAD_ARGUMENT},
      {"I2C init twice", [] { return tmDrvIic_Init(0, 0); }, TM_ERR_ALREADY_INITIALISED},
      {"I2C open without information", [] { return tmDrvIic_Open(0, nullptr, nullptr); }, TM_ERR_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    tmErrorCode_t r = 0;
    kit_Call(9, [&] { r = c.call(); });
    EXPECT_EQ(r, c.expected) << c.what << ": " << tmHad_ErrorName(r);
  }
  EXPECT_EQ(gtmDrvIic_Descriptor[0].tHadState, HAD_READY) << "control code 5 leaves the state";
}
