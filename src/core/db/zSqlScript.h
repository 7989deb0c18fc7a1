#pragma once
#include <string>
#include <vector>

// A statement script as the upgrade runner reads it: "//" comments removed,
// pieces cut at a separator, each piece optionally prefixed "<number>:".
struct TScriptPiece {
  enum class TKind {
    pkRun,          // run the statement
    pkCreateTable,  // run only when TableName does not exist yet
    pkSkip,
  };
  TKind Kind = TKind::pkRun;
  std::string Statement;
  std::string TableName;
};

// Drops empty lines and lines starting with "//", cuts the rest at a "//"
// outside quoted text.
std::string RemoveScriptComments(const std::string& AScript);
// Cut at every ASeparator (at every line break when it is empty); pieces are
// trimmed and empty ones dropped.
std::vector<std::string> SplitScript(const std::string& AScript, const std::string& ASeparator);
// The pieces of a structure script with their prefix rules applied.
std::vector<TScriptPiece> ParseStructureScript(const std::string& AScript, const std::string& ASeparator);
// The statement as the engine takes it: without a final ";".
std::string StatementForEngine(const std::string& AStatement);
