#pragma once
#include <functional>
#include <string>
#include <vector>

class TDmDB;
class TApp;
class TAnyDB_Firedac_Firebird;
class TCopyright;
class TChatAssistantList;

// The second data module of the program; it holds nothing.
class TDmMain {};

// Process-wide objects that are not entities; created and freed by VarMan,
// nullptr before and after. The knowledge base's lists live beside the
// entities (data/Unit_DataGlobals.h).
extern TDmDB* DmDB;
extern TDmMain* DmMain;
extern TApp* App;
extern TAnyDB_Firedac_Firebird* AnyDB;
extern TCopyright* Copyright;
extern TChatAssistantList* ChatAssistantList;

// Where the program keeps its data: beside the executable on Windows, in the
// user's data folder on Linux.
struct TAppLocation {
  std::string ExeFilePath;
  std::string DataFolder;  // empty: the executable's folder
};

// Owns the process-wide objects: creates them in the start-up order,
// installs them where the rest of the system reaches them, and frees them in
// reverse order, setting each global back to nullptr.
class TVarMan {
 public:
  TVarMan() = default;
  ~TVarMan();
  TVarMan(const TVarMan&) = delete;
  TVarMan& operator=(const TVarMan&) = delete;

  // Stores AObject in AVariable (nullptr first) and, when not null,
  // remembers it for Clear. AOnRelease runs just before the object is freed.
  template <class T>
  T* AddObject(T* AObject, T*& AVariable, std::function<void()> AOnRelease = {}) {
    AVariable = nullptr;
    if (AObject == nullptr) return nullptr;
    AVariable = AObject;
    FList.push_back([&AVariable, Release = std::move(AOnRelease)] {
      if (AVariable == nullptr) return;
      if (Release) Release();
      delete AVariable;
      AVariable = nullptr;
    });
    return AObject;
  }

  // Frees the remembered objects from the last to the first.
  void Clear();
  bool Empty() const { return FList.empty(); }

  // The globals in the start-up order, the database object bound to the
  // data module and the docked chat window cleared.
  void CreateGlobalObjects(const TAppLocation& ALocation);

 private:
  std::vector<std::function<void()>> FList;
};
