/*
 * Gives each test a small database of its own, so that code which looks up the process-wide
 * database object sends its statements to one the test can inspect. The constructor creates the
 * tables before installing the object.
 */
#pragma once
#include <gtest/gtest.h>

#include "core/db/zAnyDB.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"

// A fresh database with the tables of the suite, connected, installed as
// the process's database object, with scripted dialogs.
class TDbFixture : public ::testing::Test {
 protected:
  TDbFixture() {
    // These run on the connection itself rather than as statements of DB. A failed one is reported
    // with its text, and the loop goes on.
    for (const char* Sql : {"create table t_Board (BoardID integer not null primary key, BoardName varchar(20),"
                            " FolderSortText varchar(500), KnowledgeSortText varchar(500))",
                            "create table t_Folder (FolderID integer not null primary key, BoardID integer,"
                            " FolderName varchar(100))",
                            "create table t_Knowledge (KnowledgeID integer not null primary key, FolderID integer,"
                            " ContentType integer, Phrase varchar(500), ImageFilePath varchar(500),"
                            " AttachmentFilePath varchar(500))",
                            "create table t_Sample (ID integer, Body blob sub_type text, Stamp timestamp,"
                            " Amount double precision, Flag boolean, Num integer, Txt varchar(10))"})
      EXPECT_TRUE(TAnyDB_Firedac::ExecSqlOnConnection(Db.Dm.FDConnection1, Sql)) << Sql;
    SetActiveAnyDB(&Db.DB);
  }
  // Runs before the members are destroyed, so the installed pointer is cleared while Db still
  // exists.
  ~TDbFixture() override { SetActiveAnyDB(nullptr); }

  bool StateIsEmpty() const { return DB().SqlLines().empty() && DB().Params().Count() == 0; }
  TObservedDB& DB() { return Db.DB; }
  const TObservedDB& DB() const { return Db.DB; }

  TScriptedDialogs Dialogs;
  TTempDatabase Db;
};
