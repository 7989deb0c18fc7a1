#pragma once
#include "core/team/Unit_TeamSync.h"
#include "core/ui/Unit_KnowledgeChanges.h"

// Tells the knowledge's listeners what a catch-up changed, the way a local
// edit is told: boards before their folders before their replies when put,
// the other way round when removed. The team's system row holds the boards'
// order and the lists. Call it once the in-memory lists hold the changes.
void AnnounceTeamChanges(const TTeamChangeSet& AChanges, TKnowledgeChanges& AListener);
