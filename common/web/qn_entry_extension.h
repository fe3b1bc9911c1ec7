// CQnEntryExtension: the login extension.
#pragma once
#include "common/web/qn_extension.h"

// Overrides only the describing methods and the command table; request handling stays with
// CQnExtension, whereas the receive extension overrides HttpExtensionProc.
class CQnEntryExtension : public CQnExtension {
 public:
  explicit CQnEntryExtension(char delimiter = '&');
  ~CQnEntryExtension() override;

  const char* GetTitle() const override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;
};
