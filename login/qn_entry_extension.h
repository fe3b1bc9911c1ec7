// CQnEntryExtension: the login extension.
#pragma once
#include "web/qn_extension.h"

// Each command method takes the request context and then the parameters of its table row, in the
// order the row names them.
class CQnEntryExtension : public CQnExtension {
 public:
  // '&' is the default delimiter, and the value goes to the base class unchanged.
  explicit CQnEntryExtension(char delimiter = '&');
  ~CQnEntryExtension() override;

  const char* GetTitle() const override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;

  // The login commands, each in its own file of this folder.
  void Login(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName,
             LPTSTR password);
  // Logout takes no password; ForceLogout needs one to end a session the user can no longer use.
  void Logout(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName);
  void ForceLogout(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                   LPTSTR userName, LPTSTR password);
};
