/*
 * Moves the remembered state between the system record's StatesText column and the typed members.
 */
#include "settings/Unit_StatesField.h"

#include "data/Unit_Sys.h"

void TStatesField::ReadFromSys(const TEntity_Sys& ASys) { SetBlobText(ASys.StatesText); }

bool TStatesField::SaveToDB() {
  return TSys::SaveColumn("StatesText", BlobText());
}
