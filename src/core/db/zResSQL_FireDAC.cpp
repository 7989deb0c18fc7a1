/*
 * Runs the pieces of a script in order on a borrowed connection, which must outlive the object.
 * Structure scripts obey their number prefixes; data scripts are run piece by piece with no prefix
 * handling.
 */
#include "core/db/zResSQL_FireDAC.h"

#include "core/db/zAnyDB_Firedac.h"
#include "core/db/zSqlScript.h"

bool TResSQL_FireDAC::DoAlterStruct() {
  for (const TScriptPiece& Piece : ParseStructureScript(FSQLTexts, FSpliter)) {
    if (Piece.Kind == TScriptPiece::TKind::pkSkip) continue;
    // Asked right before each piece, so a table made by an earlier piece of the same script counts
    // as existing.
    if (Piece.Kind == TScriptPiece::TKind::pkCreateTable && TAnyDB_Firedac::TableExists(FConnection, Piece.TableName))
      continue;
    TAnyDB_Firedac::ExecSqlOnConnection(FConnection, StatementForEngine(Piece.Statement));
  }
  return true;
}

bool TResSQL_FireDAC::DoInitData() {
  for (const std::string& Piece : SplitScript(RemoveScriptComments(FSQLTexts), FSpliter))
    TAnyDB_Firedac::ExecSqlOnConnection(FConnection, StatementForEngine(Piece));
  return true;
}
