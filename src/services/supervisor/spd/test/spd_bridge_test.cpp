// The SIM lists in the phone database: records read while a list initialises appear in
// the database's tables, read back with the sqlite3 shell; names reach SQLite only as
// bound values, so a name that looks like SQL is stored as it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/riziz.h"
#include "platform/machine.h"
#include "platform/phonedb.h"
#include "spd/spd_storage.h"
#include "spd_test_records.h"
#include "test_support/temp_dir.h"

namespace {

using namespace spd_test;

TEST(SpdBridge, RecordsReadDuringAListInitialisationAppearInThePhoneDatabase) {
  if (std::system("command -v sqlite3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string dir = test_own_dir() + "/state";
  machine_set_state_dir(dir.c_str());
  ASSERT_EQ(phonedb_open(), 0);
  ASSERT_EQ(RIZIZ_PBRizizTableInit(true), 0);

  spd4_00InitStorage();
  for (u8 list : {SPD_ADN, SPD_FDN}) {
    a_spd_ListConfig[list].v_RealSize = 10;
    a_spd_ListConfig[list].v_NameLength = ALPHA;
    a_spd_ListConfig[list].v_SIMNameLength = ALPHA;
  }
  spd4_01RamSplitAlgo();
  gv_SPDInitIsUnderProgress = 1;
  const std::vector<Bytes> adn = {
      sim_record(gsm("anna"), "0123"),
      sim_record(gsm("O'Brien"), "+4412"),
      sim_record(gsm("x');DROP--"), "777"),
      sim_record({0x80, 0x05, 0xD0, 0x00, 0xE9}, "55"),  // Hebrew alef, e acute
      sim_record(gsm(""), "999"),
      sim_record(gsm(""), ""),  // empty: not in the database
  };
  u8 n = 0;
  for (const Bytes& r : adn) spd4_10CopySimRecord(SPD_ADN, ++n, r.data(), u32(r.size()));
  const Bytes fdn = sim_record(gsm("sos"), "112");
  spd4_10CopySimRecord(SPD_FDN, 1, fdn.data(), u32(fdn.size()));
  gv_SPDInitIsUnderProgress = 0;
  const Bytes later = sim_record(gsm("later"), "1");
  spd4_10CopySimRecord(SPD_FDN, 2, later.data(), u32(later.size()));  // no list being read
  ASSERT_EQ(spd4_InsertMailbox("0777", "Voice"), 0);
  phonedb_close();

  const std::string db = dir + "/phone.db";
  EXPECT_EQ(sqlite_shell(db, "SELECT type, id, name, number, numbers, flags FROM sim_main ORDER BY type, id"),
            "7|1|anna|0123|1|0\n"
            "7|2|O'Brien|+4412|1|0\n"
            "7|3|x');DROP--|777|1|0\n"
            "7|4|\xD7\x90\xC3\xA9|55|1|0\n"
            "7|5||999|1|32\n"
            "8|1|sos|112|1|0\n"
            "11|1|Voice|0777|1|0\n");
  EXPECT_EQ(sqlite_shell(db, "SELECT type, id, line, number, alphabet FROM sim_line WHERE type = 7 ORDER BY id"),
            "7|1|1|0123|4\n7|2|1|+4412|4\n7|3|1|777|4\n7|4|1|55|2\n7|5|1|999|4\n");

  // A SIM refresh of ADN removes its records only.
  ASSERT_EQ(phonedb_open(), 0);
  ASSERT_EQ(pb4_DeleteAllSIMRecord(spd4_ListTypeConvertSPDToRIZIZ(SPD_ADN)), 0);
  phonedb_close();
  EXPECT_EQ(sqlite_shell(db, "SELECT type, count(*) FROM sim_main GROUP BY type"), "8|1\n11|1\n");
  machine_set_state_dir(nullptr);
}

}  // namespace
