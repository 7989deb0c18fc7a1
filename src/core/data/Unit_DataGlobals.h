#pragma once

class TSys;
class TBoardList;
class TFolderList;
class TKnowledgeList;

// The knowledge base in memory, created at start-up in this order and freed
// in reverse; nullptr before and after.
extern TSys* Sys;
extern TBoardList* BoardList;
extern TFolderList* FolderList;
extern TKnowledgeList* KnowledgeList;
