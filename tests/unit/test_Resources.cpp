/*
 * Checks that embedded resources are found by name in any letter case and that an unknown name
 * reads as empty text.
 */
#include <gtest/gtest.h>

#include "core/util/xRes.h"

namespace {

TEST(Resources, FoundByNameWithoutRegardToCase) {
  EXPECT_TRUE(TxRes::Find("SQL_001_Struct"));
  EXPECT_TRUE(TxRes::Find("sql_001_struct"));
  EXPECT_FALSE(TxRes::Find("SQL_002_Struct"));
  EXPECT_EQ(TxRes::ReadText("nothing"), "");
}

TEST(Resources, UpgradeScriptReadsWithoutItsByteOrderMark) {
  // Find gives the raw bytes, mark included; ReadText leaves them out.
  EXPECT_EQ(TxRes::Find("SQL_001_Struct")->substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(TxRes::ReadText("SQL_001_Struct"),
            " ALTER TABLE T_SYS ADD QUICKPHRASESTEXT \"_TEXT_1024\";\r\n---\r\n\r\n");
}

}  // namespace
