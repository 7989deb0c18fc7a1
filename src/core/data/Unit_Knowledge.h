#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/Entity_Knowledge.h"
#include "core/data/Unit_EntityList.h"

enum class TKnowledgeContentType : std::int32_t { ctPhrase = 0, ctAttachment = 1 };

class TKnowledge : public TEntity_Knowledge {
 public:
  TKnowledgeContentType ContentTypeT() const { return static_cast<TKnowledgeContentType>(ContentType); }
  void SetContentTypeT(TKnowledgeContentType AType) { ContentType = static_cast<std::int32_t>(AType); }
  // The board of the item's folder; 0 when the folder is gone.
  std::int32_t BoardID() const;
  int GetAttachmentCount() const;
  std::string MakeHintText_Files() const;

  // Inserts with a new key, stored in KnowledgeID (0 on failure).
  bool DB_Insert();
  bool DB_Update();
  bool DB_Delete();
};

class TKnowledgeList : public TOwningEntityList<TKnowledge> {
 public:
  bool LoadRecords_All();
  TKnowledge* Find_ByKnowledgeID(std::int32_t AKnowledgeID) const;
  // Items whose folder exists and belongs to the board.
  int GetCount_ByBoardID(std::int32_t ABoardID) const;
  // The board's items in list order; the list does not own them.
  std::vector<TKnowledge*> PickKnowledgeList_ByBoardID(std::int32_t ABoardID) const;
  void SortItems_ByText(const std::string& AText);
  // By the board's item order; nothing when the board is unknown.
  void SortItems_InOneBoard(std::int32_t ABoardID);
};

class TKnowledgeProccedue {
 public:
  // Creates, inserts and appends a phrase to the global list; its key, 0
  // when the insert failed (the item is appended all the same).
  static std::int32_t DB_CreateOnePhrase(std::int32_t AFolderID, const std::string& APhraseText);
  // A copy of the item's content type, phrase, attachments and picture in
  // another folder, created the same way.
  static std::int32_t DB_CreateOne_CopyFrom(std::int32_t AFolderID, const TKnowledge& AKnowledge);
};
