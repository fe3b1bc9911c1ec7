/*
 * Builds and appends one line per request to a log file. The constructor takes the client's server
 * variables and the common settings. Missing or failed common information sets the level to none,
 * so nothing is written. Write turns a result code into its number and message text. WriteLine
 * expands the pattern field by field through FieldValue. AppendLine resolves the file path on
 * first use and hands the bytes to AppendLogFile. The host lookup and the path resolution each run
 * at most once per object, and only when a line needs them.
 */
#include "base/request_log.h"

#include <ctime>

#include "base/date_time_format.h"
#include "base/file_utils.h"
#include "base/message_profile.h"
#include "base/path_utils.h"
#include "base/profile_choices.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "platform/file_system.h"
#include "platform/http_context.h"
#include "platform/local_time.h"
#include "platform/timezone.h"

namespace {

constexpr DWORD kVariableRoom = 1024;
constexpr int kMaxBackupCount = 1000;

CString ReadVariable(CHttpServerContext* context, const char* name, bool* found = nullptr) {
  char buffer[kVariableRoom] = {};
  DWORD size = sizeof buffer;
  // A null context reads as not found; size tells the call how much room the buffer has.
  bool ok = context && context->GetServerVariable(name, buffer, &size);
  if (found) *found = ok;
  if (!ok) return CString();
  // The last byte is forced to NUL, so a value filling all 1024 bytes still ends.
  buffer[kVariableRoom - 1] = '\0';
  return CString(buffer);
}

// A name that begins with a separator or a drive is a full path.
bool IsFullPath(const CString& name) {
  if (name.IsEmpty()) return false;
  // Only the first two characters decide: "\x", "/x" and "c:x" are full paths, while "c" alone is
  // not.
  return name[0] == '\\' || name[0] == '/' || (name.GetLength() > 1 && name[1] == ':');
}

}  // namespace

RequestClient CRequestLog::ReadServerVariables(CHttpServerContext* context) {
  RequestClient client;
  client.userAgent = ReadVariable(context, "HTTP_USER_AGENT");
  client.remoteAddr = ReadVariable(context, "REMOTE_ADDR");
  client.remoteHost = ReadVariable(context, "REMOTE_HOST", &client.hasRemoteHost);
  return client;
}

CRequestLog::CRequestLog(const char* loginUser, CCommonInformation* information,
                         CHttpServerContext* context, const char* command, int messageLevel)
    : CRequestLog(loginUser, information, ReadServerVariables(context), command, messageLevel) {}

CRequestLog::CRequestLog(const char* loginUser, CCommonInformation* information,
                         const RequestClient& client, const char* command, int messageLevel)
    : m_nLevel(LOGLEVEL_NORMAL),
      m_strFileName("qnshare.log"),
      m_strPattern(
          "%Date% %Time%,%RemoteAddr%[%RemoteHost%],%LoginUser%,%RequestCommand%,%Result%,"
          "%Description%"),
      m_bVerifyHost(false),
      m_nMessageLevel(messageLevel),
      m_strCommand(command),
      m_strLoginUser(loginUser ? loginUser : "~") {
  // The zone is set once for the process; a request never changes it.
  tz::SetupProcessTimeZone();
  m_file.sizeLimit = 100000;
  m_file.backupCount = kMaxBackupCount;
  m_file.timeout = 10;
  // Here the log folder stays empty as well as the level being none, so WillWrite is false and
  // ResolveLogPath does nothing.
  if (!information || information->GetError() != RESULT_SUCCESS || !information->GetProfile()) {
    m_nLevel = LOGLEVEL_NONE;
    return;
  }
  LoadSettings(*information->GetProfile());
  information->MakePath("log", nullptr, nullptr, nullptr, m_strLogFolder);
  m_client = client;
  information->MakeFilePath(nullptr, nullptr, nullptr, nullptr, "message.ini", m_strMessagePath);
}

CRequestLog::~CRequestLog() = default;

void CRequestLog::LoadSettings(const CCommonProfile& profile) {
  m_nLevel = profile.GetLoggingLevel();
  m_strFileName = profile.GetLogFileName();
  m_file.sizeLimit = DWORD(profile.GetLogFileSize());
  m_file.backupCount = profile.GetMaxBackupFiles();
  // The backup count is held between 1 and 1000: a setting of 0 gives 1, and 5000 gives 1000.
  if (m_file.backupCount < 1) m_file.backupCount = 1;
  if (m_file.backupCount > kMaxBackupCount) m_file.backupCount = kMaxBackupCount;
  m_strPattern = profile.GetLoggingForm();
  m_strDateFormat = profile.GetDateFormat();
  m_strTimeFormat = profile.GetTimeFormat();
  m_file.timeout = profile.GetLoggingTimeout();
  m_bVerifyHost = profile.GetVerifyRemoteHost();
}

void CRequestLog::ResolveLogPath() {
  // Resolves only once: later calls keep the first path even if the folders change afterwards.
  if (m_bPathResolved || m_strLogFolder.IsEmpty()) return;
  m_bPathResolved = true;
  const CString& folder = m_strLogFolder;
  if (!IsDirectory(folder)) fsys::MakeDirectory(folder);
  // A file name given as a full path is used as it is; a plain name is joined to the log folder.
  CString path = IsFullPath(m_strFileName) ? m_strFileName : JoinPath(folder, m_strFileName);
  // A plain file name is in the log folder, already made or not to be had.
  const CString pathFolder = GetFolderPart(path);
  // When the name's folder is not the log folder and does not exist, the file falls back into the
  // log folder under its bare name: "d:\gone\x.log" becomes the log folder plus "\x.log".
  if (pathFolder != folder && !IsDirectory(pathFolder)) {
    path = JoinPath(folder, GetFileNamePart(m_strFileName));
  }
  m_file.path = path;
}

const CString& CRequestLog::GetLogPath() {
  ResolveLogPath();
  return m_file.path;
}

void CRequestLog::SetExtraValue(int index, const char* value) {
  if (index >= 0 && index < kLogExtraCount) m_extras[index] = value;
}

bool CRequestLog::WillWrite() const {
  // A line is written when logging is on and either any level is admitted or the message level
  // reaches the set one. With the setting NORMAL (3), a message level of 1 writes nothing.
  return m_nLevel != LOGLEVEL_NONE && (m_bAdmitAnyLevel || m_nMessageLevel >= m_nLevel);
}

void CRequestLog::Write(int resultCode) {
  // The message file is read only for a line that will be written.
  if (!WillWrite()) return;
  CString result;
  result.Format("%ld", long(resultCode));
  CString description;
  // Success gets an empty description, so message.ini is read only for failures.
  if (resultCode != RESULT_SUCCESS) {
    CMessageProfile messages(m_strMessagePath);
    messages.GetMessageText(resultCode, description);
  }
  WriteLine(result, description);
}

bool CRequestLog::WriteLine(const char* resultText, const char* descriptionText) {
  if (!WillWrite()) return false;
  // One time is taken for the whole line, so %Date% and %Time% agree.
  time_t now = time(nullptr);
  CString line = ExpandLogPattern(
      m_strPattern,
      [&](LogField field) { return FieldValue(field, now, resultText, descriptionText); },
      m_extras);
  // Each line ends in CR LF, and the length passed includes it.
  line += "\r\n";
  return AppendLine(line, line.GetLength());
}

bool CRequestLog::AppendLine(const char* bytes, int length) {
  ResolveLogPath();
  // An empty path, as when no log folder was made, writes nothing and reports failure.
  if (m_file.path.IsEmpty()) return false;
  return AppendLogFile(m_file, bytes, length);
}

CString CRequestLog::FieldValue(LogField field, time_t now, const char* resultText,
                                const char* descriptionText) {
  switch (field) {
    case LogField::kDate:
      return FormatNow(now, m_strDateFormat, true);
    case LogField::kTime:
      return FormatNow(now, m_strTimeFormat, false);
    case LogField::kLoginUser:
      return m_strLoginUser;
    case LogField::kUserAgent:
      return m_client.userAgent;
    case LogField::kRemoteAddr:
      return m_client.remoteAddr;
    case LogField::kRemoteHost:
      return ClientHost();
    case LogField::kRequestCommand:
      return m_strCommand;
    case LogField::kResult:
      return CString(resultText);
    case LogField::kDescription:
      return CString(descriptionText);
  }
  return CString();
}

// The host as the server gave it, or the name of its address when the
// settings ask to verify it. Looked up only for a line that prints it.
CString CRequestLog::ClientHost() {
  // The result is kept in m_client, so every later line prints the same host.
  if (m_bHostLookedUp) return m_client.remoteHost;
  m_bHostLookedUp = true;
  if (!m_client.hasRemoteHost || !m_bVerifyHost) return m_client.remoteHost;
  // If socket startup fails, the server's text is used, and cleanup runs only after a successful
  // start.
  if (StartupWinsock() != 0) return m_client.remoteHost;
  // Only a dotted address is looked up. A name the server already gave stays as it is, and so does
  // an address whose lookup fails.
  if (IsDottedAddress(m_client.remoteHost)) {
    CString name;
    if (LookupHostName(m_client.remoteHost, name)) m_client.remoteHost = name;
  }
  CleanupWinsock();
  return m_client.remoteHost;
}

bool CRequestLog::LookupHostName(const char* address, CString& name) {
  return GetHostNameByAddress(address, name);
}

CString CRequestLog::FormatNow(time_t now, const CString& format, bool date) const {
  // An empty format setting falls back to CDateTimeFormat's own date or time text.
  if (format.IsEmpty()) {
    CDateTimeFormat text(now);
    return date ? text.GetDateText(false) : text.GetTimeText(true);
  }
  struct tm local {};
  // A time that cannot be converted gives an empty field.
  if (!tz::ToLocalTime(now, local)) return CString();
  char text[128];
  // strftime returns 0 when the result does not fit in 128 bytes or is empty, so the field is then
  // empty instead of a cut text.
  size_t n = strftime(text, sizeof text, format, &local);
  return CString(text, int(n));
}
