#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/team/Unit_TeamAdmin.h"
#include "support/FirebirdServer.h"

// A private Firebird server with a team database made by the admin's own
// commands: "anna" an agent, "lena" a lead, both with password "secret1".
class TTeamServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TFirebirdServer::Installed()) GTEST_SKIP() << "firebird3.0-server is not installed";
    Server = std::make_unique<TFirebirdServer>();
    ASSERT_TRUE(Server->Running()) << Server->Problem();
    TTeamAdmin Admin(AdminLogin());
    ASSERT_EQ(Admin.Init(), "");
    ASSERT_EQ(Admin.AddUser("anna", "secret1", false), "");
    ASSERT_EQ(Admin.AddUser("lena", "secret1", true), "");
  }

  TTeamLogin AdminLogin() const { return Login("SYSDBA", Server->SysdbaPassword()); }
  TTeamLogin Login(const std::string& AUser, const std::string& APassword, const std::string& ARole = "") const {
    TTeamLogin Login;
    Login.Host = Server->Host();
    Login.Port = Server->Port();
    Login.Database = Server->DatabasePath("team");
    Login.User = AUser;
    Login.Password = APassword;
    Login.Role = ARole;
    return Login;
  }

  std::unique_ptr<TFirebirdServer> Server;
};
