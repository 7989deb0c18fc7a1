/*
 * Creates the process-wide objects in a fixed order and frees them in reverse. Each AddObject
 * leaves a release function in FList, and Clear runs these from the back, so an object may rely on
 * those added before it for its whole life.
 */
#include "core/app/zVarMan.h"

#include "core/app/Unit_App.h"
#include "core/app/Unit_Copyright.h"
#include "core/data/Unit_Board.h"
#include "core/data/Unit_DataGlobals.h"
#include "core/data/Unit_Folder.h"
#include "core/data/Unit_Knowledge.h"
#include "core/data/Unit_Sys.h"
#include "core/db/DmDB_Unit.h"
#include "core/db/zAnyDB_Firedac_Firebird.h"
#include "core/detection/Unit_ChatAssistant.h"
#include "core/detection/Unit_DetectionGlobals.h"
#include "core/settings/Unit_SettingField.h"

TVarMan::~TVarMan() { Clear(); }

void TVarMan::Clear() {
  while (!FList.empty()) {
    // The entry leaves the list before it runs, so a Clear called from within a release cannot run
    // it twice.
    auto Release = std::move(FList.back());
    FList.pop_back();
    Release();
  }
}

void TVarMan::CreateGlobalObjects(const TAppLocation& ALocation) {
  AddObject(new TDmDB, DmDB);
  AddObject(new TDmMain, DmMain);
  AddObject(new TApp(ALocation.ExeFilePath, ALocation.DataFolder), App);
  // DmDB was added earlier and is therefore freed later, so the connection bound to it still
  // exists when it is closed here. The active database is reset only if it is still this object.
  AddObject(new TAnyDB_Firedac_Firebird, AnyDB, [] {
    AnyDB->CloseConnection();
    if (ActiveAnyDB() == AnyDB) SetActiveAnyDB(nullptr);
  });
  SetActiveAnyDB(AnyDB);
  // The adapters read the settings of the system record and no others; the
  // record withdraws them when it is freed, so a late tick finds none.
  AddObject(new TSys, Sys);
  SetActiveSetting(Sys->FSetting.get());
  AddObject(new TCopyright, Copyright);
  AddObject(new TBoardList, BoardList);
  AddObject(new TFolderList, FolderList);
  AddObject(new TKnowledgeList, KnowledgeList);
  // The shared chat state is reset while the list still exists, so it does not outlive the
  // assistants.
  AddObject(new TChatAssistantList, ChatAssistantList, [] {
    CurrentChatAssistant = nullptr;
    ChatWindowParams.Clear();
  });
  ChatAssistantList->InitAssistantList();

  // Hands over addresses of members inside DmDB, which must therefore outlive AnyDB.
  AnyDB->BindConnection(&DmDB->FDConnection1, &DmDB->FDTransaction1);
  ChatWindowParams.Clear();
}
