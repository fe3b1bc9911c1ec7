// CQnShareExtension: the page-generation extension.
#pragma once
#include "web/qn_extension.h"

// A CQnExtension whose commands are GenerateHtml and Default from its table; each override returns
// a fixed value or passes on to the base.
class CQnShareExtension : public CQnExtension {
 public:
  // The delimiter goes to the base class; it is '&' unless another is given.
  explicit CQnShareExtension(char delimiter = '&');
  ~CQnShareExtension() override;

  const char* GetTitle() const override;
  // Runs the base class's query-rewriting entry for every request.
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;

  // Any page template with its variables filled.
  void GenerateHtml(CHttpServerContext* ctxt, LPTSTR error, LPTSTR digest, LPTSTR userName,
                    LPTSTR userLevel, LPTSTR fileName, LPTSTR mailbox, LPTSTR seqNo, LPTSTR uid,
                    LPTSTR toAddress);
};
