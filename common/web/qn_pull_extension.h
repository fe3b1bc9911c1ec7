// CQnPullExtension: the receive extension.
#pragma once
#include "common/web/qn_extension.h"

// Overrides HttpExtensionProc so that requests reach the query-rewriting handler; the delimiter
// defaults to '&' and is passed to CQnExtension unchanged.
class CQnPullExtension : public CQnExtension {
 public:
  explicit CQnPullExtension(char delimiter = '&');
  ~CQnPullExtension() override;

  const char* GetTitle() const override;
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;
};
