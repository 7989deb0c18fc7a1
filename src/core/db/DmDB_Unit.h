#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// An error reported by the Firebird client library, with the engine's
// error codes (the first is the main one) and its SQLSTATE when it gave one.
class TFbError : public std::runtime_error {
 public:
  explicit TFbError(const std::string& AMessage, std::vector<long> ACodes = {}, std::string ASqlState = {})
      : std::runtime_error(AMessage), Codes(std::move(ACodes)), SqlState(std::move(ASqlState)) {}
  bool Has(long ACode) const {
    for (const long Code : Codes)
      if (Code == ACode) return true;
    return false;
  }
  std::vector<long> Codes;
  std::string SqlState;
};

struct TFbConnectionImpl;
struct TFbTransactionImpl;

// The connection component: named parameters (Server, Port, Database,
// User_Name, Password, RoleName, CharacterSet, DriverID) and one attachment
// while connected. With a Server the attachment goes over the network and
// gives up on a server that does not answer within ConnectTimeout seconds
// (5 when not set); without one the engine runs in this process.
class TFbConnection {
 public:
  TFbConnection();
  ~TFbConnection();
  TFbConnection(const TFbConnection&) = delete;
  TFbConnection& operator=(const TFbConnection&) = delete;

  std::string Param(const std::string& AName) const;
  void SetParam(const std::string& AName, const std::string& AValue);
  void RemoveParam(const std::string& AName);
  void ClearParams() { FParams.clear(); }
  bool LoginPrompt = false;

  bool Connected() const;
  // Attaches with the parameters; throws TFbError when the engine refuses.
  void Open();
  // Detaches; an explicit transaction must be ended first.
  void Close();
  // Creates an empty database file at the parameters' path (16 KB pages,
  // UTF8 by default) and stays connected to it. Throws TFbError.
  void CreateDatabase();
  // From another thread: breaks a server connection at once, also while a
  // call on it waits for a server that does not answer (that call fails).
  // The connection is then closed as usual.
  void Abort();
  // Removes the connected database (file and all) and disconnects.
  // Throws TFbError.
  void DropDatabase();

  TFbConnectionImpl& Impl() { return *FImpl; }

 private:
  std::vector<std::pair<std::string, std::string>> FParams;
  std::unique_ptr<TFbConnectionImpl> FImpl;
};

// The explicit transaction of a connection. While it is active, statements
// run inside it; otherwise each statement commits on its own.
class TFbTransaction {
 public:
  TFbTransaction();
  ~TFbTransaction();
  TFbTransaction(const TFbTransaction&) = delete;
  TFbTransaction& operator=(const TFbTransaction&) = delete;

  TFbConnection* Connection = nullptr;
  bool Active() const;
  void StartTransaction();
  void Commit();
  void Rollback();

  TFbTransactionImpl& Impl() { return *FImpl; }

 private:
  std::unique_ptr<TFbTransactionImpl> FImpl;
};

// Owns the connection and its transaction component; created before the
// database object and freed after it.
class TDmDB {
 public:
  TDmDB();
  TFbConnection FDConnection1;
  TFbTransaction FDTransaction1;
};
