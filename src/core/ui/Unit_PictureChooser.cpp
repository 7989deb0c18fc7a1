/*
 * Works out where a chosen picture is kept and copies it there when needed. PictureTargetPath
 * picks the path without writing anything, taking the file check and the time as arguments;
 * KeepPictureInImagesFolder gives it the real ones and does the copy.
 */
#include "core/ui/Unit_PictureChooser.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/util/xDateTime.h"
#include "core/util/xFile.h"
#include "core/util/xStr.h"

namespace fs = std::filesystem;

bool PictureIsInImagesFolder(const std::string& AChosenPath, const std::string& AImagesFolder) {
  // A plain text comparison of the path's beginning; an empty folder would match every path, so it
  // is ruled out first.
  return !AImagesFolder.empty() && TxStr::StartsText(AImagesFolder, AChosenPath);
}

std::string PictureTargetPath(const std::string& AChosenPath, const std::string& AImagesFolder,
                              bool (*ATargetExists)(const std::string&), const std::tm& ANow) {
  if (PictureIsInImagesFolder(AChosenPath, AImagesFolder)) return AChosenPath;
  const fs::path Chosen = TxFile::PathFromUtf8(AChosenPath);
  const std::string Name = TxFile::PathToUtf8(Chosen.filename());
  // Joined as text, so AImagesFolder has to end with its separator.
  std::string Target = AImagesFolder + Name;
  if (!ATargetExists(Target)) return Target;
  char Stamp[32];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 print as "202403".
  std::snprintf(Stamp, sizeof Stamp, "_%04d%02d%02d%02d%02d%02d", ANow.tm_year + 1900, ANow.tm_mon + 1, ANow.tm_mday,
                ANow.tm_hour, ANow.tm_min, ANow.tm_sec);
  return AImagesFolder + TxFile::PathToUtf8(Chosen.stem()) + Stamp + TxFile::PathToUtf8(Chosen.extension());
}

std::string KeepPictureInImagesFolder(const std::string& AChosenPath, const std::string& AImagesFolder) {
  const std::string Target = PictureTargetPath(AChosenPath, AImagesFolder, &TxFile::FileExists, TxDateTime::LocalNow());
  // The chosen path coming back means the picture is already in place; copying would be a copy
  // onto itself.
  if (Target == AChosenPath) return Target;
  std::error_code Error;
  fs::create_directories(TxFile::PathFromUtf8(AImagesFolder), Error);
  // Error is set anew here, so a folder that could not be created shows up as a failed copy.
  fs::copy_file(TxFile::PathFromUtf8(AChosenPath), TxFile::PathFromUtf8(Target), fs::copy_options::overwrite_existing,
                Error);
  return Error ? std::string() : Target;
}
