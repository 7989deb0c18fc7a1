/*
 * Defines the global pointers through which the data classes reach the loaded knowledge base.
 */
#include "core/data/Unit_DataGlobals.h"

TSys* Sys = nullptr;
TBoardList* BoardList = nullptr;
TFolderList* FolderList = nullptr;
TKnowledgeList* KnowledgeList = nullptr;
