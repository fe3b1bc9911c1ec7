/*
 * Declares the shared settings as a table of kind, key, numeric default and text default.
 * DefineProfileItems registers them on this store in enum order and records each item's store
 * index in m_nIndex. Each getter reads its item through that index. The message size and deadline
 * getters raise values that are too small to a floor, and GetLoggingLevel turns the level text
 * into a number, reporting text it does not know.
 */
#include "base/common_profile.h"

#include "base/profile_choices.h"
#include "base/profile_item_table.h"

namespace {

using D = ProfileItemDef;

// Entries must follow the order of CCommonProfile::Item, because each one's index lands in
// m_nIndex by position.
const ProfileItemDef kItems[CCommonProfile::kItemCount] = {
    {D::kBool, "UseCookie", TRUE, nullptr},
    {D::kInt, "LoginTimeout", 1800, nullptr},
    {D::kBool, "EnableReLogin", FALSE, nullptr},
    {D::kString, "WorkingDirectory", 0, ""},
    {D::kString, "LoggingLevel", 0, "NORMAL"},
    {D::kString, "LogFileName", 0, "qnshare.log"},
    {D::kLong, "LogFileSize", 100000, nullptr},
    {D::kInt, "MaxBackupFiles", 1000, nullptr},
    {D::kString, "LoggingForm", 0,
     "%Date% %Time%,%RemoteAddr%[%RemoteHost%],%LoginUser%,%RequestCommand%,%Result%,"
     "%Description%"},
    {D::kString, "DateFormat", 0, ""},
    {D::kString, "TimeFormat", 0, ""},
    {D::kInt, "LoggingTimeout", 10, nullptr},
    {D::kBool, "VerifyRemoteHost", FALSE, nullptr},
    {D::kBool, "AllowAddNewUser", FALSE, nullptr},
    {D::kString, "DefaultUserLevel", 0, "_system"},
    {D::kBool, "EnableRpop", FALSE, nullptr},
    {D::kString, "LocalSpoolRoot", 0, ""},
    {D::kLong, "MaxMessageSize", 64L << 20, nullptr},
    {D::kInt, "MailServerDeadline", 120, nullptr},
};

// Below these a mailbox could not be read at all.
constexpr long kLeastMessageSize = 1024;
constexpr int kLeastDeadlineSeconds = 1;

}  // namespace

// The file must be opened and the section chosen before DefineProfileItems, which reads the keys
// from the Settings section of that file.
CCommonProfile::CCommonProfile(const char* path) {
  Reset();
  Open(path, TRUE);
  SetSection("Settings");
  DefineProfileItems(*this, kItems, kItemCount, m_nIndex);
}

bool CCommonProfile::GetUseCookie() const {
  return GetBoolItemValue(*this, m_nIndex[kUseCookie]);
}

int CCommonProfile::GetLoginTimeout() const {
  return GetIntItemValue(*this, m_nIndex[kLoginTimeout]);
}

bool CCommonProfile::GetEnableRpop() const {
  return GetBoolItemValue(*this, m_nIndex[kEnableRpop]);
}

size_t CCommonProfile::GetMaxMessageSize() const {
  const long bytes = GetLongItemValue(*this, m_nIndex[kMaxMessageSize]);
  // Values below 1024 become 1024, so 0 or a negative value gives 1024 bytes, while 2048 stays
  // 2048.
  return size_t(bytes < kLeastMessageSize ? kLeastMessageSize : bytes);
}

int CCommonProfile::GetMailServerDeadline() const {
  const int seconds = GetIntItemValue(*this, m_nIndex[kMailServerDeadline]);
  // A deadline of 0 or below becomes 1 second.
  return seconds < kLeastDeadlineSeconds ? kLeastDeadlineSeconds : seconds;
}

bool CCommonProfile::GetEnableReLogin() const {
  return GetBoolItemValue(*this, m_nIndex[kEnableReLogin]);
}

LONG CCommonProfile::GetLogFileSize() const {
  return GetLongItemValue(*this, m_nIndex[kLogFileSize]);
}

int CCommonProfile::GetMaxBackupFiles() const {
  return GetIntItemValue(*this, m_nIndex[kMaxBackupFiles]);
}

int CCommonProfile::GetLoggingTimeout() const {
  return GetIntItemValue(*this, m_nIndex[kLoggingTimeout]);
}

bool CCommonProfile::GetVerifyRemoteHost() const {
  return GetBoolItemValue(*this, m_nIndex[kVerifyRemoteHost]);
}

bool CCommonProfile::GetAllowAddNewUser() const {
  return GetBoolItemValue(*this, m_nIndex[kAllowAddNewUser]);
}

int CCommonProfile::GetLoggingLevel() const {
  int level = -1;
  CString text = GetLoggingLevelText();
  LookupLogLevel(text, level);
  // A negative level after the lookup means the text named no known level.
  if (level >= 0) return level;
  // Empty text falls back to NORMAL silently; any other unknown text is reported, with NORMAL as
  // the value used.
  if (!text.IsEmpty()) ReportBadValue("LoggingLevel", text, "NORMAL");
  return LOGLEVEL_NORMAL;
}
