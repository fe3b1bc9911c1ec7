// One user's settings (or a level's copy of them): section Settings of a
// userinfo.ini.
#pragma once
#include "base/profile_store.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CUserProfile : public CProfileStore {
 public:
  // The items in the order they are defined and read.
  enum Item {
    kUserLevel,
    kMaxAttachFiles,
    kSortType,
    kSortReverse,
    kDisplayHtml,
    kUsePreTag,
    kDateFormat,
    kSortMailbox,
    kShowInboxTop,
    kEncryptCache,
    kCryptParam,
    kExpungeDay,
    kRcvProtocol,
    kRcvAuthType,
    kRcvServerName,
    kRcvPortNumber,
    kLeaveOnServer,
    kSndServerName,
    kSndPortNumber,
    kUserName,
    kFullName,
    kMailAddress,
    kReplyTo,
    kRcvCharCode,
    kBccToSelf,
    kUseOutbox,
    kPriority,
    kEncodeType,
    kReplyHeaderToCc,
    kReplyAction,
    kReplyAllText,
    kReplyFormat,
    kReplyEndFormat,
    kReplyFirst,
    kReplyNext,
    kReplyTag,
    kForwardBody,
    kForwardHeader,
    kForwardAllText,
    kForwardFormat,
    kForwardEndFormat,
    kForwardFirst,
    kForwardNext,
    kSignature,
    kSignaturePre,
    kSignaturePost,
    kEmptyTrash,
    kItemCount
  };

  // Reads every key from the file at path; a missing file gives the defaults.
  explicit CUserProfile(const char* path);
  // The same items holding the source's values, bound to no file: it is
  // handed to a page and never saved.
  CUserProfile(const CUserProfile& source);
  CUserProfile& operator=(const CUserProfile&) = delete;

  int GetIndex(Item item) const { return m_nIndex[item]; }

  CString GetUserLevel() const { return Text(kUserLevel); }
  UINT GetMaxAttachFiles() const;
  CString GetSortType() const { return Text(kSortType); }
  bool GetSortReverse() const { return Bool(kSortReverse); }
  int GetDisplayHtml() const { return Int(kDisplayHtml); }
  bool GetUsePreTag() const { return Bool(kUsePreTag); }
  CString GetDateFormat() const { return Text(kDateFormat); }
  int GetSortMailbox() const { return Int(kSortMailbox); }
  bool GetShowInboxTop() const { return Bool(kShowInboxTop); }
  int GetEncryptCache() const { return Int(kEncryptCache); }
  CString GetCryptParam() const { return Text(kCryptParam); }
  int GetExpungeDay() const { return Int(kExpungeDay); }
  CString GetRcvProtocol() const { return Text(kRcvProtocol); }
  CString GetRcvAuthType() const { return Text(kRcvAuthType); }
  CString GetRcvServerName() const { return Text(kRcvServerName); }
  UINT GetRcvPortNumber() const;
  bool GetLeaveOnServer() const { return Bool(kLeaveOnServer); }
  CString GetSndServerName() const { return Text(kSndServerName); }
  UINT GetSndPortNumber() const;
  CString GetUserName() const { return Text(kUserName); }
  CString GetFullName() const { return Text(kFullName); }
  CString GetMailAddress() const { return Text(kMailAddress); }
  CString GetReplyTo() const { return Text(kReplyTo); }
  CString GetRcvCharCode() const { return Text(kRcvCharCode); }
  bool GetBccToSelf() const { return Bool(kBccToSelf); }
  bool GetUseOutbox() const { return Bool(kUseOutbox); }
  CString GetPriority() const { return Text(kPriority); }
  CString GetEncodeType() const { return Text(kEncodeType); }
  bool GetReplyHeaderToCc() const { return Bool(kReplyHeaderToCc); }
  bool GetReplyAction() const { return Bool(kReplyAction); }
  bool GetReplyAllText() const { return Bool(kReplyAllText); }
  CString GetReplyFormat() const { return Text(kReplyFormat); }
  CString GetReplyEndFormat() const { return Text(kReplyEndFormat); }
  CString GetReplyFirst() const { return Text(kReplyFirst); }
  CString GetReplyNext() const { return Text(kReplyNext); }
  CString GetReplyTag() const { return Text(kReplyTag); }
  int GetForwardBody() const { return Int(kForwardBody); }
  bool GetForwardHeader() const { return Bool(kForwardHeader); }
  bool GetForwardAllText() const { return Bool(kForwardAllText); }
  CString GetForwardFormat() const { return Text(kForwardFormat); }
  CString GetForwardEndFormat() const { return Text(kForwardEndFormat); }
  CString GetForwardFirst() const { return Text(kForwardFirst); }
  CString GetForwardNext() const { return Text(kForwardNext); }
  // Each entry names a signature file in the user's folder.
  const CStringList& GetSignature() const;
  int GetSignaturePre() const { return Int(kSignaturePre); }
  int GetSignaturePost() const { return Int(kSignaturePost); }
  bool GetEmptyTrash() const { return Bool(kEmptyTrash); }

  // Numbers of the choice texts (an unknown text gives the number in
  // brackets): AUTO 0, POP2, POP3, IMAP4 [0]; AUTO 0, APOP, RPOP, CRAM-MD5,
  // NONE [0]; NONE 0, SJIS, JIS, EUC [2]; NONE 0, Base64, uuencode, xxencode,
  // BinHex, BinHex:T, BinHex:B, quoted-printable, quoted-printable:T,
  // quoted-printable:B, BtoA, BtoA5 [1]; priorities [0].
  int GetRcvProtocolNumber() const;
  int GetRcvAuthTypeNumber() const;
  int GetRcvCharCodeNumber() const;
  int GetEncodeTypeNumber() const;
  int GetPriorityNumber() const;

 private:
  void DefineItems();
  CString Text(Item item) const { return GetStringValue(m_nIndex[item]); }
  bool Bool(Item item) const;
  int Int(Item item) const;

  int m_nIndex[kItemCount] = {};
};
