/*
 * Checks the concrete settings sets built on the profile store. For each key of CCommonProfile and
 * CUserProfile it compares the value read from a file with the value given when the key is absent.
 * It also covers copying a CUserProfile, the number codes of choice texts, the log level and
 * priority lookups, and CMailboxProfile's numbered title list. CheckKeys writes every key of a
 * table into one file and opens the set on it and on a missing file. Each accessor's result is
 * turned into text by a Text overload and compared with the two expected strings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/common_profile.h"
#include "base/mailbox_profile.h"
#include "base/profile_choices.h"
#include "base/user_profile.h"
#include "tests/support/temp_folder.h"

namespace {

// Any integer result, BOOL, UINT or LONG, is widened to long long and printed in decimal so every
// kind compares as text.
CString Text(long long n) {
  CString s;
  s.Format("%lld", n);
  return s;
}

// Each entry is followed by '|', so an empty middle entry shows as "a||c|" and an empty list gives
// "".
CString Text(const CStringList& list) {
  CString s;
  for (const CString& e : list) s += e + "|";
  return s;
}

// One key of a set: the text put in the file, the value the accessor then
// gives, and the value it gives without the key.
template <class Set>
struct KeyCase {
  const char* key;
  const char* fileText;
  const char* fromFile;
  const char* byDefault;
  // Reads one value from the set and gives it as text.
  std::function<CString(const Set&)> get;
};

template <class Set>
void CheckKeys(const std::vector<KeyCase<Set>>& cases, const char* section) {
  TempFolder dir;
  std::string ini = "[" + std::string(section) + "]\r\n";
  // The file text goes in unchanged, so one entry may carry extra lines, as the Signature case
  // does to add its numbered entries.
  for (const auto& c : cases) ini += std::string(c.key) + "=" + c.fileText + "\r\n";
  WriteFileBytes(dir.Join("set.ini"), ini);

  // The missing file yields the defaults; the other reads the file just written.
  Set missing(dir.Join("missing.ini").c_str());
  Set read(dir.Join("set.ini").c_str());
  for (const auto& c : cases) {
    EXPECT_EQ(c.get(missing), c.byDefault) << c.key;
    EXPECT_EQ(c.get(read), c.fromFile) << c.key;
  }
}

TEST(CommonProfileTest, EveryKeyReadsItsTextAndHasItsDefault) {
  using P = CCommonProfile;
  // A text that is no number keeps the default, as "12abc" does for LogFileSize. Truth values
  // accept true and false in any letter case and give 1 or 0. LoggingLevel takes a level name, and
  // "debug" gives 1. MaxMessageSize and MailServerDeadline are raised to their floors, so 100
  // gives 1024 and 0 gives 1.
  std::vector<KeyCase<P>> cases = {
      {"UseCookie", "false", "0", "1", [](const P& p) { return Text(p.GetUseCookie()); }},
      {"LoginTimeout", "-5", "-5", "1800", [](const P& p) { return Text(p.GetLoginTimeout()); }},
      {"EnableReLogin", "True", "1", "0", [](const P& p) { return Text(p.GetEnableReLogin()); }},
      {"WorkingDirectory", "/srv/w", "/srv/w", "",
       [](const P& p) { return p.GetWorkingDirectory(); }},
      {"LoggingLevel", "debug", "1", "3", [](const P& p) { return Text(p.GetLoggingLevel()); }},
      {"LogFileName", "a.log", "a.log", "qnshare.log",
       [](const P& p) { return p.GetLogFileName(); }},
      {"LogFileSize", "12abc", "100000", "100000",
       [](const P& p) { return Text(p.GetLogFileSize()); }},
      {"MaxBackupFiles", "7", "7", "1000", [](const P& p) { return Text(p.GetMaxBackupFiles()); }},
      {"LoggingForm", "%Date%", "%Date%",
       "%Date% %Time%,%RemoteAddr%[%RemoteHost%],%LoginUser%,%RequestCommand%,%Result%,"
       "%Description%",
       [](const P& p) { return p.GetLoggingForm(); }},
      {"DateFormat", "%y", "%y", "", [](const P& p) { return p.GetDateFormat(); }},
      {"TimeFormat", "%H", "%H", "", [](const P& p) { return p.GetTimeFormat(); }},
      {"LoggingTimeout", "0", "0", "10", [](const P& p) { return Text(p.GetLoggingTimeout()); }},
      {"VerifyRemoteHost", "TRUE", "1", "0",
       [](const P& p) { return Text(p.GetVerifyRemoteHost()); }},
      {"AllowAddNewUser", "TRUE", "1", "0",
       [](const P& p) { return Text(p.GetAllowAddNewUser()); }},
      {"DefaultUserLevel", "gold", "gold", "_system",
       [](const P& p) { return p.GetDefaultUserLevel(); }},
      {"EnableRpop", "true", "1", "0", [](const P& p) { return Text(p.GetEnableRpop()); }},
      {"LocalSpoolRoot", "/var/spool/q", "/var/spool/q", "",
       [](const P& p) { return p.GetLocalSpoolRoot(); }},
      // Below 1 KB or 1 s a mailbox could not be read at all.
      {"MaxMessageSize", "100", "1024", "67108864",
       [](const P& p) { return Text(p.GetMaxMessageSize()); }},
      {"MailServerDeadline", "0", "1", "120",
       [](const P& p) { return Text(p.GetMailServerDeadline()); }},
  };
  // The table must cover every item the set defines, so an item added without a case fails here.
  ASSERT_EQ(int(cases.size()), P::kItemCount);
  CheckKeys(cases, "Settings");
}

TEST(UserProfileTest, EveryKeyReadsItsTextAndHasItsDefault) {
  using P = CUserProfile;
  // str wraps a getter that returns CString, and num wraps any other getter, formatting its number
  // with Text.
  auto str = [](CString (P::*get)() const) { return [get](const P& p) { return (p.*get)(); }; };
  auto num = [](auto get) { return [get](const P& p) { return Text((p.*get)()); }; };
  // "yes" is no truth value, so SortReverse keeps 0. An empty ExpungeDay or SndPortNumber keeps
  // its default, and the quotes around ReplyFirst are stripped.
  std::vector<KeyCase<P>> cases = {
      {"UserLevel", "gold", "gold", "_system", str(&P::GetUserLevel)},
      {"MaxAttachFiles", "abc", "3", "3", num(&P::GetMaxAttachFiles)},
      {"SortType", "DATE", "DATE", "NONE", str(&P::GetSortType)},
      {"SortReverse", "yes", "0", "0", num(&P::GetSortReverse)},
      {"DisplayHtml", "2", "2", "0", num(&P::GetDisplayHtml)},
      {"UsePreTag", "false", "0", "1", num(&P::GetUsePreTag)},
      {"DateFormat", "%m", "%m", "", str(&P::GetDateFormat)},
      {"SortMailbox", "1", "1", "0", num(&P::GetSortMailbox)},
      {"ShowInboxTop", "TRUE", "1", "0", num(&P::GetShowInboxTop)},
      {"EncryptCache", "1", "1", "0", num(&P::GetEncryptCache)},
      {"CryptParam", "k", "k", "", str(&P::GetCryptParam)},
      {"ExpungeDay", "", "3", "3", num(&P::GetExpungeDay)},
      {"RcvProtocol", "POP3", "POP3", "IMAP4", str(&P::GetRcvProtocol)},
      {"RcvAuthType", "APOP", "APOP", "AUTO", str(&P::GetRcvAuthType)},
      {"RcvServerName", "pop.example", "pop.example", "", str(&P::GetRcvServerName)},
      {"RcvPortNumber", "110", "110", "0", num(&P::GetRcvPortNumber)},
      {"LeaveOnServer", "FALSE", "0", "1", num(&P::GetLeaveOnServer)},
      {"SndServerName", "smtp.example", "smtp.example", "", str(&P::GetSndServerName)},
      {"SndPortNumber", "", "25", "25", num(&P::GetSndPortNumber)},
      {"UserName", "acct", "acct", "", str(&P::GetUserName)},
      {"FullName", "Taro", "Taro", "", str(&P::GetFullName)},
      {"MailAddress", "t@example", "t@example", "", str(&P::GetMailAddress)},
      {"ReplyTo", "r@example", "r@example", "", str(&P::GetReplyTo)},
      {"RcvCharCode", "EUC", "EUC", "JIS", str(&P::GetRcvCharCode)},
      {"BccToSelf", "FALSE", "0", "1", num(&P::GetBccToSelf)},
      {"UseOutbox", "TRUE", "1", "0", num(&P::GetUseOutbox)},
      {"Priority", "HIGH", "HIGH", "0", str(&P::GetPriority)},
      {"EncodeType", "BtoA", "BtoA", "", str(&P::GetEncodeType)},
      {"ReplyHeaderToCc", "TRUE", "1", "0", num(&P::GetReplyHeaderToCc)},
      {"ReplyAction", "FALSE", "0", "1", num(&P::GetReplyAction)},
      {"ReplyAllText", "TRUE", "1", "0", num(&P::GetReplyAllText)},
      {"ReplyFormat", "%s said:", "%s said:", "%s wrote:", str(&P::GetReplyFormat)},
      {"ReplyEndFormat", "end", "end", "", str(&P::GetReplyEndFormat)},
      {"ReplyFirst", "\"RE:\"", "RE:", "Re: ", str(&P::GetReplyFirst)},
      {"ReplyNext", "Re2", "Re2", "", str(&P::GetReplyNext)},
      {"ReplyTag", "|", "|", "> ", str(&P::GetReplyTag)},
      {"ForwardBody", "1", "1", "0", num(&P::GetForwardBody)},
      {"ForwardHeader", "TRUE", "1", "0", num(&P::GetForwardHeader)},
      {"ForwardAllText", "TRUE", "1", "0", num(&P::GetForwardAllText)},
      {"ForwardFormat", "fwd", "fwd", "------ Forwarded Message", str(&P::GetForwardFormat)},
      {"ForwardEndFormat", "efwd", "efwd", "------ End of Forwarded Message",
       str(&P::GetForwardEndFormat)},
      {"ForwardFirst", "Fwd:", "Fwd:", "FW: ", str(&P::GetForwardFirst)},
      {"ForwardNext", "F2", "F2", "", str(&P::GetForwardNext)},
      {"Signature", "2\r\nSignature0=a.txt\r\nSignature1=b.txt", "a.txt|b.txt|", "",
       [](const P& p) { return Text(p.GetSignature()); }},
      {"SignaturePre", "0", "0", "-1", num(&P::GetSignaturePre)},
      {"SignaturePost", "2", "2", "-1", num(&P::GetSignaturePost)},
      {"EmptyTrash", "FALSE", "0", "1", num(&P::GetEmptyTrash)},
  };
  ASSERT_EQ(int(cases.size()), P::kItemCount);
  CheckKeys(cases, "Settings");
}

// The copy holds every value its source read, including more signature entries than writing
// allows. It keeps no path, so Save on the copy changes no file.
TEST(UserProfileTest, CopyHoldsEveryValueAndIsBoundToNoFile) {
  TempFolder dir;
  std::string ini =
      "[Settings]\r\nUserName=acct\r\nRcvPortNumber=995\r\nSortReverse=TRUE\r\n"
      "ReplyTag=>>\r\nSignature=25\r\n";
  // Writes 25 numbered entries, Signature0 to Signature24, matching the count of 25.
  for (int n = 0; n < 25; ++n)
    ini += "Signature" + std::to_string(n) + "=s" + std::to_string(n) + "\r\n";
  WriteFileBytes(dir.Join("userinfo.ini"), ini);
  CUserProfile source(dir.Join("userinfo.ini").c_str());
  // The maximum of 20 limits writing only.
  ASSERT_EQ(source.GetSignature().GetCount(), 25);

  CUserProfile copy(source);
  EXPECT_EQ(copy.GetUserName(), "acct");
  EXPECT_EQ(copy.GetRcvPortNumber(), 995u);
  EXPECT_TRUE(copy.GetSortReverse());
  EXPECT_EQ(copy.GetReplyTag(), ">>");
  // ForwardFirst is not in the file, so the copy must carry the default as well as the values
  // read.
  EXPECT_EQ(copy.GetForwardFirst(), "FW: ");
  EXPECT_EQ(Text(copy.GetSignature()), Text(source.GetSignature()));
  EXPECT_TRUE(copy.GetPath().IsEmpty());
  copy.Save();  // bound to no file: nothing is written anywhere
  // The file still holds exactly the bytes written before the copy was saved.
  EXPECT_EQ(ReadFileBytes(dir.Join("userinfo.ini")), ini);
}

struct ChoiceCase {
  const char* key;
  const char* text;  // null: the key is absent
  // The number the matching getter gives for that text.
  int number;
};

// Each case rewrites the file with at most one key and builds a new profile, so no case sees
// another's text.
TEST(UserProfileTest, ChoiceTextsGiveTheirNumbers) {
  // A text that names no choice behaves differently per key. SMTP gives 3, like an absent
  // RcvProtocol, while KERBEROS gives 0, and base85 gives 1, like an absent EncodeType. Priority
  // accepts the digit 4 but not 9.
  const ChoiceCase cases[] = {
      {"RcvProtocol", nullptr, 3},
      {"RcvProtocol", "pop2", 1},
      // A protocol that names none is the built-in IMAP4, as if not given.
      {"RcvProtocol", "SMTP", 3},
      {"RcvAuthType", "cram-md5", 3},
      {"RcvAuthType", "none", 4},
      {"RcvAuthType", "KERBEROS", 0},
      {"RcvCharCode", "euc", 3},
      {"RcvCharCode", "UTF-8", 2},
      {"RcvCharCode", "sjis", 1},
      {"EncodeType", nullptr, 1},
      {"EncodeType", "BtoA5", 11},
      {"EncodeType", "binhex:t", 5},
      {"EncodeType", "Quoted-Printable:B", 9},
      {"EncodeType", "none", 0},
      {"EncodeType", "base85", 1},
      {"Priority", "high", 1},
      {"Priority", "\x8d\x82\x82\xa2", 1},  // 高い
      {"Priority", "\x82\xc8\x82\xb5", 0},  // なし
      {"Priority", "\x95\x81\x92\xca", 3},  // 普通
      {"Priority", "\x92\xe1\x82\xa2", 5},  // 低い
      {"Priority", "Low", 5},
      {"Priority", "4", 4},
      {"Priority", "9", 0},
      {"Priority", nullptr, 0},
  };
  TempFolder dir;
  for (const ChoiceCase& c : cases) {
    std::string ini = "[Settings]\r\n";
    if (c.text) ini += std::string(c.key) + "=" + c.text + "\r\n";
    WriteFileBytes(dir.Join("userinfo.ini"), ini);
    CUserProfile p(dir.Join("userinfo.ini").c_str());
    // -1 marks a key that none of the branches below handled.
    int number = -1;
    std::string key = c.key;
    if (key == "RcvProtocol") number = p.GetRcvProtocolNumber();
    if (key == "RcvAuthType") number = p.GetRcvAuthTypeNumber();
    if (key == "RcvCharCode") number = p.GetRcvCharCodeNumber();
    if (key == "EncodeType") number = p.GetEncodeTypeNumber();
    if (key == "Priority") number = p.GetPriorityNumber();
    EXPECT_EQ(number, c.number) << c.key << "=" << (c.text ? c.text : "(absent)");
  }
}

// Each lookup changes its output only when the text matches one of its names, so any other text
// leaves the starting 7. ASCII names match in any letter case.
TEST(ProfileChoicesTest, LookupsSetTheValueOnlyOnAMatch) {
  const struct {
    const char* text;
    int logLevel;  // from 7 when unknown
    int priority;  // from 7 when unknown
  } cases[] = {
      {"debug", 1, 7},
      {"DETAIL", 2, 7},
      {"None", 0, 0},
      {"normal", 3, 3},
      {"verbose", 7, 7},
      {"", 7, 7},
      {"HIGH", 7, 1},
      {"0", 7, 0},
      // Japanese texts match byte for byte.
      {"\x8d\x82\x82\xa2", 7, 1},
      {"\x8d\x82\x82\x82", 7, 7},
  };
  for (const auto& c : cases) {
    int level = 7, priority = 7;
    LookupLogLevel(c.text, level);
    LookupPriority(c.text, priority);
    EXPECT_EQ(level, c.logLevel) << c.text;
    EXPECT_EQ(priority, c.priority) << c.text;
  }
}

// A count of 3 with entry 1 absent reads as an empty middle entry. After the list is replaced and
// saved, the count and entries are rewritten and MailboxTitle2 leaves the file.
TEST(MailboxProfileTest, TitlesAreReadAndSavedAsANumberedList) {
  TempFolder dir;
  std::string path = dir.Join("mailbox.ini");
  WriteFileBytes(path,
                 "[Mailbox]\r\nMailboxTitle=3\r\nMailboxTitle0=INBOX,In\r\n"
                 "MailboxTitle2=Sent,Out\r\n");
  {
    CMailboxProfile titles(path.c_str());
    EXPECT_EQ(Text(titles.GetMailboxTitle()), "INBOX,In||Sent,Out|");
    // GetMailboxTitleList gives the list for editing, and Save writes whatever it then holds.
    titles.GetMailboxTitleList().RemoveAll();
    titles.GetMailboxTitleList().AddTail("Trash,Bin");
    titles.Save();
  }
  CMailboxProfile again(path.c_str());
  EXPECT_EQ(Text(again.GetMailboxTitle()), "Trash,Bin|");
  EXPECT_EQ(ReadFileBytes(path).find("MailboxTitle2"), std::string::npos);
}

}  // namespace
