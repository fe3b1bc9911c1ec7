// The request log entry: every command handler makes one after reading the
// configuration and records its result code in it; at most one line reaches
// the log file, when the configured level admits the command.
#pragma once
#include "base/common_information.h"
#include "base/log_file_appender.h"
#include "base/log_line_pattern.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CHttpServerContext;

// The server variables the log reads from a request.
struct RequestClient {
  CString userAgent;           // HTTP_USER_AGENT
  CString remoteAddr;          // REMOTE_ADDR
  CString remoteHost;          // REMOTE_HOST
  bool hasRemoteHost = false;  // whether the server gave REMOTE_HOST
};

class CRequestLog {
 public:
  // loginUser is the request's user-name parameter ("~" when it was not
  // given; null counts as "~"). information may be null or failed: the entry
  // is then silent. messageLevel is the command's level (1 to 3).
  CRequestLog(const char* loginUser, CCommonInformation* information, CHttpServerContext* context,
              const char* command, int messageLevel);
  CRequestLog(const char* loginUser, CCommonInformation* information, const RequestClient& client,
              const char* command, int messageLevel);
  virtual ~CRequestLog();
  CRequestLog(const CRequestLog&) = delete;
  CRequestLog& operator=(const CRequestLog&) = delete;

  // Extra value 0 to 9, printed for "%0" to "%9"; others are ignored.
  void SetExtraValue(int index, const char* value);

  // Writes the line of the result code when the level admits the command.
  void Write(int resultCode);
  // The level filter, the pattern, CR LF and the append; true when a line was
  // written.
  bool WriteLine(const char* resultText, const char* descriptionText);
  // Appends bytes to the log file; false when they are lost.
  bool AppendLine(const char* bytes, int length);
  // Whether the level admits this command's lines at all.
  bool WillWrite() const;
  // The line is written at any level but none: a request that could not
  // write a file the store keeps is one the operator must hear of.
  void AdmitAnyLevel() { m_bAdmitAnyLevel = true; }

  int GetLevel() const { return m_nLevel; }
  // The file lines go to, found when first asked for.
  const CString& GetLogPath();

  // Reads the three variables of a request into a 1024-byte buffer each; a
  // value that does not fit is left empty.
  static RequestClient ReadServerVariables(CHttpServerContext* context);

 protected:
  // Reverse lookup of a dotted address (a test may stand in for the resolver).
  virtual bool LookupHostName(const char* address, CString& name);

 private:
  void LoadSettings(const CCommonProfile& profile);
  // The log file below the log folder (made when missing), once: only a
  // request that writes a line needs it.
  void ResolveLogPath();
  CString FieldValue(LogField field, time_t now, const char* resultText,
                     const char* descriptionText);
  CString ClientHost();
  CString FormatNow(time_t now, const CString& format, bool date) const;

  int m_nLevel;
  LogFileOptions m_file;
  CString m_strFileName;
  CString m_strPattern;
  CString m_strDateFormat;
  CString m_strTimeFormat;
  bool m_bVerifyHost;
  int m_nMessageLevel;
  CString m_strLogFolder;  // empty: no log file
  bool m_bPathResolved = false;
  CString m_strMessagePath;
  CString m_strCommand;
  CString m_strLoginUser;
  RequestClient m_client;
  bool m_bHostLookedUp = false;
  bool m_bAdmitAnyLevel = false;
  CString m_extras[kLogExtraCount];
};
