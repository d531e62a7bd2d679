// Chained lists: slots, ends, keys, iteration and the statuses of every call.
#include <gtest/gtest.h>

#include "klib/chainlist.h"
#include "test/tra_testkit.h"

namespace {

// Runs the body in the image (the lists' elements are kernel clusters).
void in_image(std::function<void()> body) {
  ktk_Boot();
  ktk_InIrq(std::move(body));
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

int g_a, g_b, g_c;

TEST(ChainList, TwentyEighthCreateFailsAndFreedSlotsAreReusedLowestFirst) {
  in_image([] {
    t_chainlist_Id id = 99;
    for (u32 i = 0; i < CHAINLIST_NB_LISTS; ++i) {
      ASSERT_EQ(chainlist1_0Create(&id), CHAINLIST_OK);
      EXPECT_EQ(id, i);
    }
    id = 99;
    EXPECT_EQ(chainlist1_0Create(&id), CHAINLIST_FULL);
    EXPECT_EQ(id, 99u) << "nothing written";
    EXPECT_EQ(chainlist1_1Destroy(9), CHAINLIST_OK);
    EXPECT_EQ(chainlist1_1Destroy(4), CHAINLIST_OK);
    ASSERT_EQ(chainlist1_0Create(&id), CHAINLIST_OK);
    EXPECT_EQ(id, 4u);
  });
}

TEST(ChainList, DestroyRefusesANonEmptyListAndKeepsIt) {
  in_image([] {
    t_chainlist_Id id;
    t_chainlist_Elem* e;
    chainlist1_0Create(&id);
    chainlist2_1AddLast(id, 7, &g_a, &e);
    EXPECT_EQ(chainlist1_1Destroy(id), CHAINLIST_NOT_EMPTY);
    EXPECT_EQ(chainlist1_3FindList(id, 7), CHAINLIST_OK);
    u32 key;
    void* data;
    EXPECT_EQ(chainlist3_0RemoveFirst(id, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(data, &g_a);
    u8 empty = 0;
    EXPECT_EQ(chainlist1_2EmptyList(id, &empty), CHAINLIST_OK);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(chainlist4_0GetFirst(id, &e, &key, &data), CHAINLIST_NO_ELEMENT);
    EXPECT_EQ(chainlist1_1Destroy(id), CHAINLIST_OK);
  });
}

TEST(ChainList, EveryCallOnAFreeSlotReturnsNoListAndWritesNothing) {
  in_image([] {
    t_chainlist_Id id;
    chainlist1_0Create(&id);  // slot 0; slot 3 stays free
    const t_chainlist_Id none = 3;
    t_chainlist_Elem* e = nullptr;
    u32 key = 1;
    void* data = &g_c;
    u8 empty = 9;
    EXPECT_EQ(chainlist1_1Destroy(none), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist1_2EmptyList(none, &empty), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist1_3FindList(none, 1), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist2_0AddFirst(none, 1, &g_a, &e), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist2_1AddLast(none, 1, &g_a, &e), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist3_0RemoveFirst(none, &key, &data), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist3_2Remove(none, 1, &data), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist4_0GetFirst(none, &e, &key, &data), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist4_1GetLast(none, &e, &key, &data), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist4_2Get(none, 1, &e, &data), CHAINLIST_NO_LIST);
    EXPECT_EQ(chainlist1_3FindList(CHAINLIST_NB_LISTS, 1), CHAINLIST_NO_LIST) << "outside the table";
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(data, &g_c);
    EXPECT_EQ(empty, 9);
  });
}

TEST(ChainList, EqualKeysAreFoundAndRemovedFromTheHeadAndAddFirstShadows) {
  in_image([] {
    t_chainlist_Id id;
    t_chainlist_Elem* e;
    chainlist1_0Create(&id);
    chainlist2_1AddLast(id, 5, &g_a, &e);
    chainlist2_1AddLast(id, 5, &g_b, &e);  // added last: the older one is found first
    void* data;
    EXPECT_EQ(chainlist4_2Get(id, 5, &e, &data), CHAINLIST_OK);
    EXPECT_EQ(data, &g_a);
    chainlist2_0AddFirst(id, 5, &g_c, &e);  // added first: shadows both
    EXPECT_EQ(chainlist4_2Get(id, 5, &e, &data), CHAINLIST_OK);
    EXPECT_EQ(data, &g_c);
    EXPECT_EQ(chainlist3_2Remove(id, 5, &data), CHAINLIST_OK);
    EXPECT_EQ(data, &g_c);
    EXPECT_EQ(chainlist3_2Remove(id, 5, &data), CHAINLIST_OK);
    EXPECT_EQ(data, &g_a);
    EXPECT_EQ(chainlist3_2Remove(id, 6, &data), CHAINLIST_NO_ELEMENT);
  });
}

TEST(ChainList, IterationBothWaysAndRemovalOfAnElementInTheMiddle) {
  in_image([] {
    t_chainlist_Id id;
    t_chainlist_Elem *a, *b, *c, *e;
    chainlist1_0Create(&id);
    chainlist2_1AddLast(id, 1, &g_a, &a);
    chainlist2_1AddLast(id, 2, &g_b, &b);
    chainlist2_1AddLast(id, 3, &g_c, &c);
    u32 key;
    void* data;
    EXPECT_EQ(chainlist4_3GetNext(id, a, &e, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(e, b);
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(chainlist4_3GetNext(id, c, &e, &key, &data), CHAINLIST_NO_ELEMENT);
    EXPECT_EQ(chainlist4_4GetPrevious(id, a, &e, &key, &data), CHAINLIST_NO_ELEMENT);
    EXPECT_EQ(chainlist3_3RemoveElem(id, b, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(key, 2u);
    EXPECT_EQ(chainlist4_3GetNext(id, a, &e, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(e, c);
    EXPECT_EQ(chainlist4_4GetPrevious(id, c, &e, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(e, a);
    EXPECT_EQ(chainlist4_1GetLast(id, &e, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(e, c);
    // The only element left after removing from both ends.
    chainlist3_3RemoveElem(id, a, &key, &data);
    EXPECT_EQ(chainlist4_0GetFirst(id, &e, &key, &data), CHAINLIST_OK);
    EXPECT_EQ(e, c);
    chainlist3_0RemoveFirst(id, &key, &data);
    EXPECT_EQ(chainlist4_1GetLast(id, &e, &key, &data), CHAINLIST_NO_ELEMENT);
  });
}

}  // namespace
