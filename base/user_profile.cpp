/*
 * Defines the user settings as a table of items, reads them from a file's Settings section or
 * shares them with another profile, and turns choice texts into numbers. Each constructor sets the
 * section before the items are defined or shared. m_nIndex then maps each Item to the store's
 * index, and every getter goes through it. An unknown choice text falls back to a fixed number and
 * is reported unless it is empty.
 */
#include "base/user_profile.h"

#include "base/profile_choices.h"
#include "base/profile_item_table.h"

namespace {

using D = ProfileItemDef;

// Signature entries beyond this are dropped when the set is written.
constexpr int kMaxSignatures = 20;

// Rows follow the Item enum's order, since row n is defined for Item n and its store index lands
// in m_nIndex[n]. The third field holds a numeric or boolean default, or for the list its entry
// limit; the fourth holds a text default.
const ProfileItemDef kItems[CUserProfile::kItemCount] = {
    {D::kString, "UserLevel", 0, "_system"},
    {D::kUInt, "MaxAttachFiles", 3, nullptr},
    {D::kString, "SortType", 0, "NONE"},
    {D::kBool, "SortReverse", FALSE, nullptr},
    {D::kInt, "DisplayHtml", 0, nullptr},
    {D::kBool, "UsePreTag", TRUE, nullptr},
    {D::kString, "DateFormat", 0, ""},
    {D::kInt, "SortMailbox", 0, nullptr},
    {D::kBool, "ShowInboxTop", FALSE, nullptr},
    {D::kInt, "EncryptCache", 0, nullptr},
    {D::kString, "CryptParam", 0, ""},
    {D::kInt, "ExpungeDay", 3, nullptr},
    {D::kString, "RcvProtocol", 0, "IMAP4"},
    {D::kString, "RcvAuthType", 0, "AUTO"},
    {D::kString, "RcvServerName", 0, ""},
    {D::kUInt, "RcvPortNumber", 0, nullptr},
    {D::kBool, "LeaveOnServer", TRUE, nullptr},
    {D::kString, "SndServerName", 0, ""},
    {D::kUInt, "SndPortNumber", 25, nullptr},
    {D::kString, "UserName", 0, ""},
    {D::kString, "FullName", 0, ""},
    {D::kString, "MailAddress", 0, ""},
    {D::kString, "ReplyTo", 0, ""},
    {D::kString, "RcvCharCode", 0, "JIS"},
    {D::kBool, "BccToSelf", TRUE, nullptr},
    {D::kBool, "UseOutbox", FALSE, nullptr},
    {D::kString, "Priority", 0, "0"},
    {D::kString, "EncodeType", 0, ""},
    {D::kBool, "ReplyHeaderToCc", FALSE, nullptr},
    {D::kBool, "ReplyAction", TRUE, nullptr},
    {D::kBool, "ReplyAllText", FALSE, nullptr},
    {D::kString, "ReplyFormat", 0, "%s wrote:"},
    {D::kString, "ReplyEndFormat", 0, ""},
    {D::kString, "ReplyFirst", 0, "Re: "},
    {D::kString, "ReplyNext", 0, ""},
    {D::kString, "ReplyTag", 0, "> "},
    {D::kInt, "ForwardBody", 0, nullptr},
    {D::kBool, "ForwardHeader", FALSE, nullptr},
    {D::kBool, "ForwardAllText", FALSE, nullptr},
    {D::kString, "ForwardFormat", 0, "------ Forwarded Message"},
    {D::kString, "ForwardEndFormat", 0, "------ End of Forwarded Message"},
    {D::kString, "ForwardFirst", 0, "FW: "},
    {D::kString, "ForwardNext", 0, ""},
    {D::kStringList, "Signature", kMaxSignatures, nullptr},
    {D::kInt, "SignaturePre", -1, nullptr},
    {D::kInt, "SignaturePost", -1, nullptr},
    {D::kBool, "EmptyTrash", TRUE, nullptr},
};

// A choice's number is its position in its array, so reordering or inserting shifts every number
// after it.
const char* const kRcvProtocols[] = {"AUTO", "POP2", "POP3", "IMAP4"};
const char* const kRcvAuthTypes[] = {"AUTO", "APOP", "RPOP", "CRAM-MD5", "NONE"};
const char* const kRcvCharCodes[] = {"NONE", "SJIS", "JIS", "EUC"};
const char* const kEncodeTypes[] = {
    "NONE",     "Base64",   "uuencode",         "xxencode",           "BinHex",
    "BinHex:T", "BinHex:B", "quoted-printable", "quoted-printable:T", "quoted-printable:B",
    "BtoA",     "BtoA5",
};

// The number of a choice; a text that names none takes the choice of the
// built-in default (unknown) and is reported.
template <size_t N>
int Lookup(const CProfileStore& store, const char* key, const CString& text,
           const char* const (&choices)[N], int unknown) {
  // -1 marks no match, since no position is negative.
  int number = LookupChoiceNumber(text, choices, int(N), -1);
  if (number >= 0) return number;
  // An empty text takes the fallback silently; any other unmatched text is reported with the
  // fallback's name. For example, RcvCharCode "KOI8" gives 2 and reports "JIS".
  if (!text.IsEmpty()) store.ReportBadValue(key, text, choices[unknown]);
  return unknown;
}

}  // namespace

CUserProfile::CUserProfile(const char* path) {
  // Reset comes first so that Open starts from an empty store. The section is set before
  // DefineItems so that the items read their keys under Settings.
  Reset();
  Open(path, TRUE);
  SetSection("Settings");
  DefineItems();
}

// Builds the base with its default constructor, not its copy constructor, so no file from the
// source is carried over.
CUserProfile::CUserProfile(const CUserProfile& source) : CProfileStore() {
  // Never opened: the items are the source's, shared until either changes.
  Reset();
  SetSection("Settings");
  UseSharedItems(source.ShareItems());
  // Copied because the shared items keep the source's positions, and every getter looks up through
  // these indices.
  for (int n = 0; n < kItemCount; ++n) m_nIndex[n] = source.m_nIndex[n];
}

void CUserProfile::DefineItems() {
  DefineProfileItems(*this, kItems, kItemCount, m_nIndex);
}

bool CUserProfile::Bool(Item item) const {
  return GetBoolItemValue(*this, m_nIndex[item]);
}

int CUserProfile::Int(Item item) const {
  return GetIntItemValue(*this, m_nIndex[item]);
}

UINT CUserProfile::GetMaxAttachFiles() const {
  return GetUIntItemValue(*this, m_nIndex[kMaxAttachFiles]);
}

UINT CUserProfile::GetRcvPortNumber() const {
  return GetUIntItemValue(*this, m_nIndex[kRcvPortNumber]);
}

UINT CUserProfile::GetSndPortNumber() const {
  return GetUIntItemValue(*this, m_nIndex[kSndPortNumber]);
}

const CStringList& CUserProfile::GetSignature() const {
  return GetStringListItemValue(*this, m_nIndex[kSignature]);
}

int CUserProfile::GetRcvProtocolNumber() const {
  // Unknown: the built-in IMAP4, as if the key were not there.
  return Lookup(*this, "RcvProtocol", GetRcvProtocol(), kRcvProtocols, 3);
}

int CUserProfile::GetRcvAuthTypeNumber() const {
  return Lookup(*this, "RcvAuthType", GetRcvAuthType(), kRcvAuthTypes, 0);
}

int CUserProfile::GetRcvCharCodeNumber() const {
  // 2 is JIS, the same as the table's default for this key.
  return Lookup(*this, "RcvCharCode", GetRcvCharCode(), kRcvCharCodes, 2);
}

int CUserProfile::GetEncodeTypeNumber() const {
  // 1 is Base64, while the table's default text is empty, so an unset EncodeType yields Base64
  // without a report.
  return Lookup(*this, "EncodeType", GetEncodeType(), kEncodeTypes, 1);
}

int CUserProfile::GetPriorityNumber() const {
  // Starts at 0 so that this value stands if LookupPriority leaves it unchanged.
  int priority = 0;
  LookupPriority(GetPriority(), priority);
  return priority;
}
