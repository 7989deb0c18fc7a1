/*
 * Holds the settings, states and shared lists of the whole program as texts in a single row.
 * TBoardList sorts by BoardSortText, and the start-up takes a missing QuickPhrasesText column as
 * the sign of a file still to be upgraded.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/db/MyEntityInfo.h"

// The one row of t_Sys.
class TEntity_Sys : public TMyEntityInfo {
 public:
  std::int32_t SysID = 0;
  std::string BoardSortText;
  std::string PublicPhrasesText;
  std::string PublicAttachmentsText;
  std::string PublicImagesText;
  std::string QuickPhrasesText;
  std::string SettingText;
  std::string StatesText;

  QUILLET_ENTITY_CLASS(TEntity_Sys, nullptr, QUILLET_MEMBER(TEntity_Sys, SysID),
                       QUILLET_MEMBER(TEntity_Sys, BoardSortText), QUILLET_MEMBER(TEntity_Sys, PublicPhrasesText),
                       QUILLET_MEMBER(TEntity_Sys, PublicAttachmentsText),
                       QUILLET_MEMBER(TEntity_Sys, PublicImagesText), QUILLET_MEMBER(TEntity_Sys, QuickPhrasesText),
                       QUILLET_MEMBER(TEntity_Sys, SettingText), QUILLET_MEMBER(TEntity_Sys, StatesText))
};
