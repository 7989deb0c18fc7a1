#pragma once
#include <ctime>
#include <string>

// Where a picture chosen for a phrase is kept: a picture inside the images
// folder stays where it is; any other is copied into it, under its own name
// or, when that is taken, with "_yyyymmddhhnnss" before the extension.
// ATargetExists tells whether a file of that name is in the folder already.
std::string PictureTargetPath(const std::string& AChosenPath, const std::string& AImagesFolder,
                              bool (*ATargetExists)(const std::string&), const std::tm& ANow);
bool PictureIsInImagesFolder(const std::string& AChosenPath, const std::string& AImagesFolder);

// Copies the chosen picture where PictureTargetPath says (the folder created
// when missing); the path to store, or "" when the copy failed.
std::string KeepPictureInImagesFolder(const std::string& AChosenPath, const std::string& AImagesFolder);
