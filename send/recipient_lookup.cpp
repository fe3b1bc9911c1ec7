#include "send/recipient_lookup.h"

#include "base/common_information.h"
#include "base/request_log.h"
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
    report = [log](const CString& text) {
      const CString line = text + "\r\n";
      log->AppendLine(line, line.GetLength());
    };
  }
  return std::make_unique<CAddressResolver>(settings, loginName, report);
}
