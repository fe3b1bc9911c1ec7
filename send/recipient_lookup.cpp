#include "send/recipient_lookup.h"

#include "base/common_information.h"
#include "base/request_log.h"
#include "base/text_utils.h"
#include "send/address_resolver.h"

namespace {

const char kSettingsFile[] = "qnshare.ini";

}  // namespace

std::unique_ptr<CRecipientLookup> CreateRecipientLookup(const CCommonInformation& information,
                                                        const char* loginName, CRequestLog* log) {
  CString settings;
  information.MakeFilePath(nullptr, nullptr, nullptr, nullptr, kSettingsFile, settings);
  BookReport report;
  if (log) {
    // A book passed over is worth a line wherever the log keeps any; a
    // file name cannot break it.
    report = [log](const CString& text) {
      if (!log->WillWrite()) return;
      const CString line = WithoutLineEnds(text) + "\r\n";
      log->AppendLine(line, line.GetLength());
    };
  }
  return std::make_unique<CAddressResolver>(settings, loginName, report);
}
