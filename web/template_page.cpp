/*
 * Holds one request's page state and renders a template with it. Render opens the named file from
 * the level's htmlform folder, and RenderLines walks its lines: it handles CONDITION sections
 * itself, hands REPEAT and DEFINE blocks to the block functions, and expands other lines through
 * their pre-cut CTemplateLine, whose handlers call back into the getters here. Inside a block
 * m_nRepeatIndex picks the current row, read from a saved-list row when one is shown and from a
 * message entity otherwise. The sender split, saved row and part cursors are cached by pointer or
 * index, so the setters that change their sources reset them.
 */
#include "web/template_page.h"

#include <cstring>

#include "base/common_information.h"
#include "base/mailbox_profile.h"
#include "base/name_validator.h"
#include "base/result_codes.h"
#include "base/user_profile.h"
#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/shown_alternative.h"
#include "mail/store/mailbox_entry.h"
#include "mail/store/saved_list_view.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/http_context.h"
#include "web/html_output.h"
#include "web/message_texts.h"
#include "web/page_text_escape.h"
#include "web/saved_list_row.h"
#include "web/tag_argument.h"
#include "web/template_blocks.h"
#include "web/template_line.h"
#include "web/template_path.h"
#include "web/template_text.h"
#include "web/template_variables.h"

namespace {

const char kSystemLevel[] = "_system";
// A page's own URLs are few; a template naming more writes the rest afresh.
constexpr size_t kKeptFormUrls = 16;
// Caps m_defineLinesSeen. DEFINE lines met after the first 16 are still cut once and kept in
// m_defineLines, but are found by hashing their text each time.
constexpr size_t kKeptDefineLines = 16;

// Built-in DEFINE texts that SetInitialDefineLines copies into the page's line arrays on every
// Initialize. They are template text whose tags are expanded when a line is shown, and a DEFINE
// block may replace them.
const char* const kMailImageTexts[CTemplatePage::kMailImageLines] = {
    "<INPUT type='checkbox' name='ck<!--%RcvMsg_SeqNo%-->' value='<!--%RcvMsg_UID%-->'>&nbsp;"
    "<IMG src='<!--%DefaultURL-->images/mail.gif<!--%-->' name='img<!--%RcvMsg_SeqNo%-->'>",
    "<INPUT type='checkbox' name='ck<!--%RcvMsg_SeqNo%-->' value='<!--%RcvMsg_UID%-->'>&nbsp;"
    "<IMG src='<!--%DefaultURL-->images/mail_at.gif<!--%-->' name='img<!--%RcvMsg_SeqNo%-->'>",
    "<INPUT type='checkbox' name='ck<!--%RcvMsg_SeqNo%-->' value='<!--%RcvMsg_UID%-->'>&nbsp;"
    "<IMG src='<!--%DefaultURL-->images/seen.gif<!--%-->' name='img<!--%RcvMsg_SeqNo%-->'>",
    "<INPUT type='checkbox' name='ck<!--%RcvMsg_SeqNo%-->' value='<!--%RcvMsg_UID%-->'>&nbsp;"
    "<IMG src='<!--%DefaultURL-->images/seen_at.gif<!--%-->' name='img<!--%RcvMsg_SeqNo%-->'>",
};

const char* const kPriorityTexts[CTemplatePage::kPriorityLines] = {
    "<IMG src='<!--%DefaultURL-->images/blue.gif<!--%-->'>",
    "<IMG src='<!--%DefaultURL-->images/gray.gif<!--%-->'>",
    "<IMG src='<!--%DefaultURL-->images/magenta.gif<!--%-->'>",
    "<IMG src='<!--%DefaultURL-->images/red.gif<!--%-->'>",
    "&nbsp;",
};

const char* const kMailboxImageTexts[CTemplatePage::kMailboxImageLines] = {
    "<IMG src='<!--%DefaultURL-->images/noselect.gif<!--%-->' "
    "name='imgMailbox<!--%Mailbox_SeqNo%-->'>",
    "<IMG src='<!--%DefaultURL-->images/select.gif<!--%-->' "
    "name='imgMailbox<!--%Mailbox_SeqNo%-->'>",
};

const char* const kForwardLinkTexts[CTemplatePage::kForwardLinkLines] = {
    "<A href=\"<!--%SndMsg_AttachLink%-->\" target=\"_new\">",
    "<A href=\"JavaScript:WinOpenFile('<!--%SndMsg_AttachLink%-->')\">",
};

// N is the table's declared size, the matching k...Lines constant, so the copy fills the whole
// destination array.
template <size_t N>
void CopyTexts(CString* lines, const char* const (&texts)[N]) {
  for (size_t k = 0; k < N; ++k) lines[k] = texts[k];
}

// Restores a flag when a scope ends.
class FlagScope {
 public:
  FlagScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
  ~FlagScope() { m_flag = m_saved; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& m_flag;
  bool m_saved;
};

// The attachment file name is checked first, so a message/rfc822 part that has one counts as kind
// 1. The content type is read only when its field is not yet present.
bool IsAttachmentOrEmbedded(const CTemplatePage&, CMimeEntity* part, int* kind) {
  if (!part->GetContentTypeField()) part->ReadContentType();
  if (!part->GetAttachmentFileName().IsEmpty()) {
    *kind = 1;
    return true;
  }
  if (part->GetContentType().CompareNoCase("message") == 0 &&
      part->GetContentSubtype().CompareNoCase("rfc822") == 0) {
    *kind = 0;
    return true;
  }
  return false;
}

bool IsInlinePart(const CTemplatePage& page, CMimeEntity* part, int*) {
  return page.IsShownInline(part);
}

bool IsAttachedPart(const CTemplatePage&, CMimeEntity* part, int*) {
  return !part->GetAttachmentFileName().IsEmpty();
}

}  // namespace

// m_pSavedRow must exist before Initialize runs, since Initialize reaches m_pSavedRow->Drop
// through SetSavedList and SetSavedOrder.
CTemplatePage::CTemplatePage() : m_pSavedRow(std::make_unique<CSavedListRow>()) {
  Initialize();
}

CTemplatePage::~CTemplatePage() = default;

// Leaves m_bSessionHeld, the DEFINE line caches, m_escaped and the two expansion flags as they
// are. The part cursors are reset through SetMessage.
void CTemplatePage::Initialize() {
  m_nError = 0;
  m_pInformation = nullptr;
  m_strLevel = kSystemLevel;
  m_strUserName.Empty();
  m_strAccountName.Empty();
  m_strTypedUserName.Empty();
  m_strDigest.Empty();
  m_strTitleFilePath.Empty();
  m_pMailboxTitles.reset();
  m_pUserProfile.reset();
  m_pMessageList = nullptr;
  // Also clears the saved order, the saved row and m_bSavedDatesHold.
  SetSavedList(nullptr);
  SetMessage(nullptr);
  m_pMailboxList = nullptr;
  m_strMailbox.Empty();
  m_strSecondMailbox.Empty();
  m_nNewMailCount = 0;
  m_strMessageNumber.Empty();
  m_strPreviousNumber.Empty();
  m_strNextNumber.Empty();
  m_strMessageUid.Empty();
  m_strPreviousUid.Empty();
  m_strNextUid.Empty();
  m_strSignature.Empty();
  m_bReplyMode = false;
  m_bForwardMode = false;
  m_strAddress.Empty();
  m_pPostedLetter.reset();
  m_pMailTemplate.reset();
  m_nResultCode = 0;
  for (CString& argument : m_messageArguments) argument.Empty();
  m_nRepeatIndex = -1;
  m_nSortType = 0;
  m_bSortReverse = false;
  m_pSortedMessages.reset();
  m_nTemplateListKind = -1;
  m_pTemplateList.reset();
  m_sender = SplitSender();
  m_formUrls.clear();
  SetInitialDefineLines();
}

void CTemplatePage::SetPostedLetter(const PostedLetter& letter) {
  m_pPostedLetter = std::make_unique<PostedLetter>(letter);
}

void CTemplatePage::SetInitialDefineLines() {
  CopyTexts(m_mailImageLines, kMailImageTexts);
  CopyTexts(m_priorityLines, kPriorityTexts);
  CopyTexts(m_mailboxImageLines, kMailboxImageTexts);
  CopyTexts(m_forwardLinkLines, kForwardLinkTexts);
}

const CString& CTemplatePage::GetFormLevel() const {
  static const CString systemLevel(kSystemLevel);
  return m_strLevel.IsEmpty() ? systemLevel : m_strLevel;
}

BOOL CTemplatePage::Render(const char* name, CHttpServerContext* ctxt) {
  CHtmlOutput output(ctxt);
  if (Render(name, output)) return TRUE;
  // Named from the installation folder down: the page must not show where
  // the installation lies.
  CString missing;
  // Example: with no level set and name "inbox.html", the missing file is noted as
  // "_default/_system/htmlform/inbox.html".
  missing.Format("_default/%s/htmlform/%s", GetFormLevel().c_str(), name ? name : "");
  ctxt->NoteMissingFile(missing);
  return FALSE;
}

BOOL CTemplatePage::Render(const char* name, CPageOutput& output) {
  // E_NOFILE is set first so that every early return leaves it; RESULT_SUCCESS is set only after
  // all lines are written.
  m_nError = E_NOFILE;
  std::string path;
  FileDescriptor fd;
  FileVersion version;
  if (!OpenTemplate(name, path, &fd, &version)) return FALSE;
  CFile file;
  file.Adopt(&fd, version);
  // text keeps the shared lines alive while the cursor walks them, after the file is closed.
  const std::shared_ptr<const CTemplateText> text = LoadTemplateText(path, file);
  file.Close();
  CTemplateCursor cursor(*text);
  RenderLines(cursor, output);
  m_nError = RESULT_SUCCESS;
  return TRUE;
}

// The template of the page's level: a level that is not one folder name
// has no folder, and the name must lead to a file inside the folder, opened
// as checked; path names it on disk.
bool CTemplatePage::OpenTemplate(const char* name, std::string& path, FileDescriptor* fd,
                                 FileVersion* version) const {
  if (!m_pInformation || !name || !*name) return false;
  CString level = GetFormLevel();
  if (!IsValidName(level, NameKind::kLevel)) return false;
  CString folder;
  m_pInformation->MakePath("_default", level, "htmlform", nullptr, folder);
  return OpenTemplateFile(folder, name, path, fd, version);
}

void CTemplatePage::RenderLines(CTemplateCursor& cursor, CPageOutput& output) {
  const int nCondition = int(sizeof(kConditionMarker) - 1);
  const int nRepeat = int(sizeof(kRepeatMarker) - 1);
  const int nDefine = int(sizeof(kDefineMarker) - 1);
  // 1 while lines are shown. A CONDITION line replaces the value rather than nesting, and a
  // CONDITIONDONE line sets it back to 1.
  int shown = 1;
  while (const CTemplateText::Line* next = cursor.Next()) {
    const CString& line = next->text;
    // The condition markers are tested before the !shown skip, so a hidden section can still end.
    // Example: CONDITION_a giving 0, line A, CONDITION_b giving 1, line B, CONDITIONDONE_, line C
    // writes only B and C.
    if (StartsWithMarker(line, kConditionMarker)) {
      shown = EvaluateCondition(*this, line.c_str() + nCondition);
    } else if (StartsWithMarker(line, kConditionDoneMarker)) {
      shown = 1;
    } else if (!shown) {
      continue;
    } else if (StartsWithMarker(line, kRepeatMarker)) {
      // The block functions read their lines, through the end line, from this same cursor, so this
      // loop resumes after the block.
      RunRepeatBlock(*this, line.c_str() + nRepeat, cursor, output);
    } else if (StartsWithMarker(line, kDefineMarker)) {
      RunDefineBlock(*this, line.c_str() + nDefine, cursor);
    } else {
      next->parsed.Expand(*this, output);
      output.Write("\r\n", 2);
    }
  }
}

void CTemplatePage::ExpandLine(const char* line, CPageOutput& output) {
  CTemplateLine(line).Expand(*this, output);
}

void CTemplatePage::ExpandDefineLine(const CString& line, CPageOutput& output, bool scriptString) {
  if (m_bExpandingDefine) return;
  // Both flags are restored on return, so the caller's script-string state holds again after the
  // line.
  FlagScope expanding(m_bExpandingDefine, true);
  FlagScope script(m_bScriptString, scriptString);
  FindDefineLine(line).Expand(*this, output);
}

// The same few lines come back for every row of a list.
const CTemplateLine& CTemplatePage::FindDefineLine(const CString& line) {
  for (const DefineLineSeen& seen : m_defineLinesSeen) {
    // A pointer match alone is not enough: the CString at that address may since hold another
    // text, because Initialize and DEFINE blocks reassign these arrays, so the text is compared
    // too.
    if (seen.held == &line && seen.cut->first == line.str()) return seen.cut->second;
  }
  // The text is the key, so two CStrings holding the same text share one cut line.
  auto cut = m_defineLines.find(line.str());
  if (cut == m_defineLines.end())
    cut = m_defineLines.emplace(line.str(), CTemplateLine(line)).first;
  // &*cut stays valid as later lines are added, since unordered_map elements keep their addresses
  // when the table rehashes.
  if (m_defineLinesSeen.size() < kKeptDefineLines) m_defineLinesSeen.push_back({&line, &*cut});
  return cut->second;
}

void CTemplatePage::WriteOutsideText(CPageOutput& output, const char* text) const {
  WriteEscaped(output, text, false);
}

void CTemplatePage::WriteMarkedText(CPageOutput& output, const char* text) const {
  WriteEscaped(output, text, true);
}

void CTemplatePage::WriteEscaped(CPageOutput& output, const char* text, bool marked) const {
  if (!text || !*text) return;
  std::string& escaped = m_escaped;
  escaped.clear();
  // Inside a script string the text is escaped for the script first and then HTML-escaped as well;
  // marked texts take the marked variant of the script escape.
  if (m_bScriptString) {
    std::string script;
    if (marked) {
      AppendMarkedScriptEscaped(text, script);
    } else {
      AppendScriptEscaped(text, script);
    }
    AppendHtmlEscaped(script.c_str(), escaped);
  } else if (marked) {
    AppendMarkedHtmlEscaped(text, escaped);
  } else {
    AppendHtmlEscaped(text, escaped);
  }
  // Made from a text up to its NUL, it holds none.
  output.WriteNulFree(escaped.data(), escaped.size());
}

// The user's folder is tried when a user name is set, and the level's only otherwise. An invalid
// name or a missing folder clears the user and account names and sets _system, so a set user name
// never falls back to the page's own level.
void CTemplatePage::SelectFormFolder() {
  if (m_pInformation) {
    CString folder;
    if (!m_strUserName.IsEmpty()) {
      m_pInformation->MakePath("users", m_strUserName, "htmlform", nullptr, folder);
      if (IsValidName(m_strUserName, NameKind::kUser) && fsys::IsDirectory(folder)) return;
    } else if (!m_strLevel.IsEmpty()) {
      m_pInformation->MakePath("_default", m_strLevel, "htmlform", nullptr, folder);
      if (IsValidName(m_strLevel, NameKind::kLevel) && fsys::IsDirectory(folder)) return;
    }
  }
  m_strUserName.Empty();
  m_strAccountName.Empty();
  m_strLevel = kSystemLevel;
}

CMimeEntity* CTemplatePage::GetCurrentMessage() const {
  return m_pMessage ? m_pMessage : GetListEntry();
}

CMimeEntity* CTemplatePage::GetListEntry() const {
  if (m_nRepeatIndex < 0) return nullptr;
  const size_t index = size_t(m_nRepeatIndex);
  // A sorted message list takes precedence over a saved list's order when both are set.
  if (m_pSortedMessages) {
    return index < m_pSortedMessages->size() ? (*m_pSortedMessages)[index] : nullptr;
  }
  if (!m_pSavedOrder || index >= m_pSavedOrder->size()) return nullptr;
  bool fresh;
  CMimeEntity* row = m_pSavedRow->Show(*m_pSavedList, (*m_pSavedOrder)[index], fresh);
  // The row before may have stood at the same address.
  if (fresh) m_sender = SplitSender();
  return row;
}

const CTemplatePage::SavedRow* CTemplatePage::GetSavedListRow() const {
  if (m_nRepeatIndex < 0 || m_pSortedMessages || !m_pSavedOrder) return nullptr;
  const size_t index = size_t(m_nRepeatIndex);
  if (index >= m_pSavedOrder->size()) return nullptr;
  const int row = (*m_pSavedOrder)[index];
  // GetShown is called only when the list or row changes, so the many variables of one row share
  // one look-up.
  if (m_savedRow.list != m_pSavedList.get() || m_savedRow.index != row) {
    m_savedRow.shown = m_pSavedList->GetShown(row);
    m_savedRow.list = m_pSavedList.get();
    m_savedRow.index = row;
  }
  // A row the view cannot show gives null, and the getters below then fall back to the message
  // entity.
  return m_savedRow.shown ? &m_savedRow : nullptr;
}

bool CTemplatePage::WriteSavedText(CPageOutput& output, const SavedRow& row,
                                   const CSavedListView::Span& text) const {
  if (m_bScriptString) return false;
  if (text.length > 0) output.WriteNulFree(row.list->ShownText(text), text.length);
  return true;
}

const time_t* CTemplatePage::GetCurrentMessageDate() const {
  if (const SavedRow* row = GetSavedCurrentRow()) {
    // A saved row answers from its stored date, and a row without one gives null without making
    // the entity.
    return row->shown->dated ? &row->shown->date : nullptr;
  }
  CMimeEntity* message = GetCurrentMessage();
  return message ? message->GetDate() : nullptr;
}

int CTemplatePage::GetPartCount() const {
  if (const SavedRow* row = GetSavedCurrentRow()) return row->shown->partCount;
  CMimeEntity* message = GetCurrentMessage();
  if (!message) return 0;
  // A row read back from a list file has its boundary already.
  if (!message->IsContentTypeRead()) message->ReadContentType();
  if (!message->IsMultipart()) return 0;
  return message->GetPartCount() > 0 ? message->GetPartCount() : 1;
}

int CTemplatePage::GetCurrentReadStatus() const {
  if (const SavedRow* row = GetSavedCurrentRow()) return row->shown->readStatus;
  CMimeEntity* message = GetCurrentMessage();
  return message ? message->GetReadStatus() : 0;
}

int CTemplatePage::GetCurrentPriority() const {
  if (const SavedRow* row = GetSavedCurrentRow()) return row->shown->priority;
  CMimeEntity* message = GetCurrentMessage();
  return message ? message->GetPriority() : 0;
}

// Sizes are kept as unsigned 32-bit counts.
bool CTemplatePage::GetCurrentSize(uint32_t& size) const {
  if (const SavedRow* row = GetSavedCurrentRow()) {
    size = static_cast<uint32_t>(row->list->GetSize(row->index));
    return true;
  }
  CMimeEntity* message = GetCurrentMessage();
  if (!message) return false;
  size = static_cast<uint32_t>(message->GetSize());
  return true;
}

CMimeEntity* CTemplatePage::GetRepeatPart(int attachments, int* partNumber) const {
  if (!m_pMessage || m_nRepeatIndex < 0) return nullptr;
  if (!m_pMessage->GetContentTypeField()) m_pMessage->ReadContentType();
  if (!m_pMessage->IsMultipart()) return nullptr;
  // Each kind keeps its own cursor in m_partCursors, so blocks over inline and attached parts do
  // not disturb each other.
  if (attachments) return FindRepeatPart(kAttachedPart, IsAttachedPart, nullptr, partNumber);
  return FindRepeatPart(kInlinePart, IsInlinePart, nullptr, partNumber);
}

bool CTemplatePage::IsShownInline(CMimeEntity* part) const {
  if (!part->GetAttachmentFileName().IsEmpty()) return false;
  // With no page message, or one that is not an alternative, every part without an attachment file
  // name is shown inline.
  if (!m_pMessage || !IsAlternative(*m_pMessage)) return true;
  // Without the user's settings the built-in DisplayHtml 0 holds.
  const int displayHtml = m_pUserProfile ? m_pUserProfile->GetDisplayHtml() : 0;
  return part == ShownAlternative(*m_pMessage, DisplayHtmlShowsHtml(displayHtml));
}

void CTemplatePage::SetMessage(CMimeEntity* message) {
  m_pMessage = message;
  m_sender = SplitSender();
  // The sender split and the part cursors belong to the old message, so both are reset here.
  for (PartCursor& cursor : m_partCursors) cursor = PartCursor();
}

// Among the page message's parts that pass test, the one at the repeat index.
CMimeEntity* CTemplatePage::FindRepeatPart(PartKind which, PartTest test, int* kind,
                                           int* partNumber) const {
  PartCursor& cursor = m_partCursors[which];
  const int count = m_pMessage->GetPartCount();
  // A wanted row below the cursor's, as when a new block starts at row 0, scans from the first
  // part; position < count keeps start inside the current part list.
  int seen = 0, start = 0;
  // The scan resumes at the last found part with seen set to its row, so that part is counted
  // again. Example: parts 1, 3 and 4 pass. Row 0 stops at 1 (cursor {0,1}); row 1 starts at 1 with
  // seen 0, counts part 1 as row 0 and stops at 3; row 2 starts at 3 and stops at 4.
  if (cursor.repeatIndex >= 0 && cursor.repeatIndex <= m_nRepeatIndex && cursor.position < count) {
    seen = cursor.repeatIndex;
    start = cursor.position;
  }
  for (int i = start; i < count; ++i) {
    CMimeEntity* part = m_pMessage->GetPart(i);
    int partKind = 0;
    // seen counts only parts that pass test, since the increment is skipped when test fails.
    if (!test(*this, part, &partKind) || seen++ != m_nRepeatIndex) continue;
    cursor.repeatIndex = m_nRepeatIndex;
    cursor.position = i;
    if (kind) *kind = partKind;
    if (partNumber) *partNumber = i;
    return part;
  }
  return nullptr;
}

// users\<user>\cache and ../users/<user>/cache; a user name that cannot be
// one folder name has no cache.
bool CTemplatePage::GetUserCacheLocation(CFolderLocation& location) const {
  if (!m_pInformation || !IsValidName(m_strUserName, NameKind::kUser)) return false;
  CString path, url;
  m_pInformation->MakePath("users", m_strUserName, "cache", nullptr, path);
  m_pInformation->MakeUrl("users", m_strUserName, "cache", nullptr, url);
  location = CFolderLocation(path, url);
  return true;
}

int CTemplatePage::GetForwardPartCount() const {
  if (!m_bForwardMode || !m_pUserProfile) return 0;
  // ForwardBody 0 and 1 count the same way, and 2 reports one part without looking at the message.
  switch (m_pUserProfile->GetForwardBody()) {
    case 0:
    case 1: {
      CMimeEntity* message = GetCurrentMessage();
      if (!message) return 0;
      message->ReadContentType();
      if (!message->IsMultipart()) return 0;
      int count = 0, kind = 0;
      for (int i = 0; i < message->GetPartCount(); ++i) {
        if (IsAttachmentOrEmbedded(*this, message->GetPart(i), &kind)) ++count;
      }
      return count;
    }
    case 2:
      return 1;
    default:
      return 0;
  }
}

CMimeEntity* CTemplatePage::GetForwardAttachment(int* kind) const {
  if (!m_pMessage) return nullptr;
  m_pMessage->ReadContentType();
  if (!m_pMessage->IsMultipart()) return nullptr;
  // Unlike GetForwardPartCount, this searches only the page's own message, not the current list
  // entry.
  return FindRepeatPart(kForwardPart, IsAttachmentOrEmbedded, kind, nullptr);
}

const CTemplatePage::SplitSender& CTemplatePage::SplitCurrentSender(CMimeEntity& message) const {
  // Cached by message address. The setters that change the message or a list reset m_sender,
  // because a new entity may stand at an old address.
  if (m_sender.message != &message) {
    m_sender.address.Empty();
    m_sender.name.Empty();
    GetMarkedSender(message, m_sender.address, m_sender.name);
    m_sender.message = &message;
  }
  return m_sender;
}

const CString& CTemplatePage::GetSenderAddress(CMimeEntity& message) const {
  return SplitCurrentSender(message).address;
}

const CString& CTemplatePage::GetSenderName(CMimeEntity& message) const {
  return SplitCurrentSender(message).name;
}

void CTemplatePage::WriteFormUrl(CPageOutput& output, const char* area, const CString& folder,
                                 const CString& tag) const {
  // Inside a script string the escape differs; such URLs are rare.
  const bool kept = !m_bScriptString;
  if (kept) {
    for (const FormUrl& url : m_formUrls) {
      // Up to kKeptFormUrls escaped URLs are kept, matched on tag, folder and area; a hit writes
      // the stored text without rebuilding it.
      if (url.tag == tag.str() && url.folder == folder.str() && url.area == area) {
        output.WriteNulFree(url.escaped.data(), url.escaped.size());
        return;
      }
    }
  }
  const CString argument = ExtractTagArgument(tag);
  // Example: area "_default", folder "_system" and a tag without an argument give
  // "../_default/_system/htmlform".
  CString url = CString("../") + area + "/" + folder + "/htmlform";
  if (!argument.IsEmpty()) url += "/" + argument;
  // Outside a script WriteOutsideText HTML-escapes just as the stored copy does, so a full cache
  // changes only the cost, not the output.
  if (!kept || m_formUrls.size() >= kKeptFormUrls) {
    WriteOutsideText(output, url);
    return;
  }
  std::string escaped;
  AppendHtmlEscaped(url, escaped);
  m_formUrls.push_back({area, folder.str(), tag.str(), escaped});
  output.WriteNulFree(escaped.data(), escaped.size());
}

CMailboxProfile* CTemplatePage::GetMailboxProfile() {
  // When the title file is missing nothing is kept, and every call checks for the file again.
  if (!m_pMailboxTitles && !m_strTitleFilePath.IsEmpty() && fsys::IsFile(m_strTitleFilePath)) {
    m_pMailboxTitles = std::make_unique<CMailboxProfile>(m_strTitleFilePath);
  }
  return m_pMailboxTitles.get();
}

void CTemplatePage::SetUserProfile(std::unique_ptr<CUserProfile> profile) {
  m_pUserProfile = std::move(profile);
}

const CString* CTemplatePage::GetMailboxListName(int index) const {
  if (!m_pMailboxList || index < 0 || index >= int(m_pMailboxList->size())) return nullptr;
  return &(*m_pMailboxList)[size_t(index)].Name;
}

void CTemplatePage::SetMailTemplate(std::unique_ptr<CMimeEntity> entity) {
  m_pMailTemplate = std::move(entity);
}

void CTemplatePage::SetMessageArgument(int k, const char* text) {
  if (k >= 0 && k < kMessageArgumentCount) m_messageArguments[k] = text;
}

void CTemplatePage::SetSortedMessages(std::unique_ptr<std::vector<CMimeEntity*>> messages) {
  m_pSortedMessages = std::move(messages);
  m_sender = SplitSender();
}

void CTemplatePage::SetSavedList(std::shared_ptr<const CSavedListView> list) {
  // The old order is dropped before the list changes, so an order never indexes another list; a
  // new order must be set after the list.
  SetSavedOrder(nullptr);
  m_pSavedList = std::move(list);
}

void CTemplatePage::SetSavedOrder(std::unique_ptr<std::vector<int>> order) {
  m_pSavedOrder = m_pSavedList ? std::move(order) : nullptr;
  m_pSavedRow->Drop();
  m_savedRow = SavedRow();
  // True only while an order is set and the list reports that its date texts hold.
  m_bSavedDatesHold = m_pSavedOrder && m_pSavedList->DateTextsHold();
  m_sender = SplitSender();
}

void CTemplatePage::SetTemplateList(std::unique_ptr<std::vector<TemplateListEntry>> list) {
  m_pTemplateList = std::move(list);
}
