#pragma once
#include <string>

// Damage done to a closed database file, as disks and crashes leave it.

// Zeroes the first data page of a user table: what a torn write leaves.
bool DamageDataPage(const std::string& APath);

// Random bytes over pages of the file: what a disk that returns garbage
// leaves. APageType 0: every third page from the fourth on, whole; else the
// first three pages of that type, their 16-byte headers kept. The same
// bytes every run.
bool ScramblePages(const std::string& APath, char APageType);

// The engine's page types.
constexpr char PointerPageType = 4;
constexpr char IndexPageType = 7;
