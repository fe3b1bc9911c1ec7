// CQnPostExtension: the send extension.
#pragma once
#include "web/qn_extension.h"

class CQnPostExtension : public CQnExtension {
 public:
  explicit CQnPostExtension(char delimiter = '&');
  ~CQnPostExtension() override;

  const char* GetTitle() const override;
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;
};
