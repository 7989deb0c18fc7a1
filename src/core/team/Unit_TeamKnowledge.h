#pragma once
#include "core/team/Unit_TeamSync.h"

// Puts the team's boards, folders and replies into the knowledge lists
// beside the agent's own, or changes them there; a removed board or folder
// takes its rows along. The team's system row stays out: the public lists
// and quick phrases the agent sends remain the agent's own. Returns what
// was taken, for AnnounceTeamChanges once the lists hold it. Call on the
// thread that owns the lists.
TTeamChangeSet PutTeamRowsIntoLists(const TTeamChangeSet& AChanges);
