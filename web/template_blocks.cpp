#include "web/template_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/result_codes.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_entry.h"
#include "platform/client_presence.h"
#include "platform/sjis.h"
#include "web/forward_body.h"
#include "web/message_list_sort.h"
#include "web/page_output.h"
#include "web/signature_variables.h"
#include "web/template_line.h"
#include "web/template_list.h"
#include "web/template_page.h"
#include "web/template_text.h"

namespace {

constexpr size_t kMaxRowsReserve = size_t(32) << 20;

typedef int (*RepeatCount)(CTemplatePage& page);
typedef void (*RepeatEnd)(CTemplatePage& page);

struct RepeatRow {
  const char* pszName;
  RepeatCount pfnCount;
  RepeatEnd pfnEnd;  // null: nothing to undo
};

struct DefineRow {
  const char* pszName;
  CString* (CTemplatePage::*pfnLines)();
  int nLines;
};

struct ConditionRow {
  const char* pszName;
  bool (*pfnHolds)(CTemplatePage& page);
};

int NeverRepeated(CTemplatePage&) {
  return 0;
}

int CountMailboxes(CTemplatePage& page) {
  const std::vector<CMailboxEntry>* list = page.GetMailboxList();
  return list ? int(list->size()) : 0;
}

// The list is sorted anew for every block, in the page's order.
int CountMessages(CTemplatePage& page) {
  if (const CSavedListView* saved = page.GetSavedList()) {
    page.SetSavedOrder(SortSavedList(*saved, page.GetSortType(), page.GetSortReverse()));
    return int(page.GetSavedOrder()->size());
  }
  CMessageList* list = page.GetMessageList();
  if (!list) return -1;
  page.SetSortedMessages(SortMessageList(list, page.GetSortType(), page.GetSortReverse()));
  return int(page.GetSortedMessages()->size());
}

void EndMessages(CTemplatePage& page) {
  page.SetSortedMessages(nullptr);
  page.SetSavedOrder(nullptr);
}

int CountParts(CTemplatePage& page) {
  return page.GetMessage() ? page.GetPartCount() : -1;
}

int CountPartsByName(CTemplatePage& page, bool attachments) {
  CMimeEntity* message = page.GetMessage();
  if (!message) return -1;
  int count = 0;
  for (int i = 0; i < message->GetPartCount(); ++i) {
    CMimeEntity* part = message->GetPart(i);
    const bool counted =
        attachments ? !part->GetAttachmentFileName().IsEmpty() : page.IsShownInline(part);
    if (counted) ++count;
  }
  return count;
}

int CountInlineParts(CTemplatePage& page) {
  return CountPartsByName(page, false);
}

int CountAttachedParts(CTemplatePage& page) {
  return CountPartsByName(page, true);
}

// ForwardBody of a page in forward mode with user settings; -1 otherwise.
int ForwardBody(CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  if (!page.GetForwardMode() || !profile) return -1;
  return profile->GetForwardBody();
}

// A forward that quotes the text offers the attachments, ticked.
int CountForwardAttachments(CTemplatePage& page) {
  return OffersForwardParts(ForwardBody(page)) ? page.GetForwardPartCount() : -1;
}

int CountForwardMessage(CTemplatePage& page) {
  return ForwardBody(page) == 2 ? 1 : -1;
}

int CountAttachFields(CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  return profile ? int(profile->GetMaxAttachFiles()) : 0;
}

// The kind is set even when the folder is missing.
int StartTemplateList(CTemplatePage& page, int kind) {
  page.SetTemplateList(nullptr);
  CString folder;
  if (GetTemplateFolder(page, kind, folder)) page.SetTemplateList(LoadTemplateList(folder));
  page.SetTemplateListKind(kind);
  const std::vector<TemplateListEntry>* list = page.GetTemplateList();
  return list ? int(list->size()) : 0;
}

int CountSystemTemplates(CTemplatePage& page) {
  return StartTemplateList(page, 0);
}

int CountLevelTemplates(CTemplatePage& page) {
  return StartTemplateList(page, 1);
}

int CountUserTemplates(CTemplatePage& page) {
  return StartTemplateList(page, 2);
}

void EndTemplateList(CTemplatePage& page) {
  page.SetTemplateList(nullptr);
  page.SetTemplateListKind(-1);
}

// The attachments heading stands only over attachments: a multipart
// message of text alone has none to list. A row of a list, read without its
// body, can only tell that it has parts.
bool HasMessageParts(CTemplatePage& page) {
  if (page.GetPartCount() <= 0) return false;
  return !page.GetMessage() || CountAttachedParts(page) > 0;
}

bool HasForwardParts(CTemplatePage& page) {
  return page.GetForwardPartCount() > 0;
}

bool HasHeader(CTemplatePage& page, const char* name) {
  CString value;
  CMimeEntity* message = page.GetMessage();
  return message && message->GetHeaderValue(name, value) && !value.IsEmpty();
}

bool HasReplyTo(CTemplatePage& page) {
  return HasHeader(page, "Reply-To");
}

bool HasSender(CTemplatePage& page) {
  return HasHeader(page, "Sender");
}

// Ending the open session by its password is the way on: a login refused
// because one stands open (24), or a password to end it that was wrong (27).
bool AsksToEndSession(CTemplatePage& page) {
  const int code = page.GetResultCode();
  return code == E_ALREADYLOGIN || code == E_INVALIDPASSWORD;
}

const RepeatRow kRepeatRows[] = {
    {"ADDRBOOK", NeverRepeated, nullptr},
    {"ADDRESS", NeverRepeated, nullptr},
    {"MAILBOX", CountMailboxes, nullptr},
    {"MESSAGE", CountMessages, EndMessages},
    {"MULTIPART", CountParts, nullptr},
    {"MULTIINLINE", CountInlineParts, nullptr},
    {"MULTIATTACH", CountAttachedParts, nullptr},
    {"FORWARDATTACH", CountForwardAttachments, nullptr},
    {"FORWARDMESSAGE", CountForwardMessage, nullptr},
    {"MAXATTACHFILES", CountAttachFields, nullptr},
    {"SIGNATURE", CountSignatures, nullptr},
    {"MAILUSER", NeverRepeated, nullptr},
    {"SYSTEMTEMPLATE", CountSystemTemplates, EndTemplateList},
    {"LEVELTEMPLATE", CountLevelTemplates, EndTemplateList},
    {"USERTEMPLATE", CountUserTemplates, EndTemplateList},
};

const DefineRow kDefineRows[] = {
    {"MAILIMAGE", &CTemplatePage::GetMailImageLines, CTemplatePage::kMailImageLines},
    {"PRIORITY", &CTemplatePage::GetPriorityLines, CTemplatePage::kPriorityLines},
    {"MAILBOXIMAGE", &CTemplatePage::GetMailboxImageLines, CTemplatePage::kMailboxImageLines},
    {"FORWARDLINK", &CTemplatePage::GetForwardLinkLines, CTemplatePage::kForwardLinkLines},
};

const ConditionRow kConditionRows[] = {
    {"RCVMSGPART", HasMessageParts},
    {"SNDMSGPART", HasForwardParts},
    {"RCVMSGREPLYTO", HasReplyTo},
    {"RCVMSGSENDER", HasSender},
    // Guards the form that ends a session by its password.
    {"FORCELOGOUT", AsksToEndSession},
};

// The first row whose name begins the text, ignoring ASCII case.
template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], const char* name) {
  for (const Row& row : rows) {
    if (StartsWithMarker(name, row.pszName)) return &row;
  }
  return nullptr;
}

// The lines up to the end line (consumed) or the end of the template.
std::vector<const CTemplateText::Line*> ReadBlock(CTemplateCursor& cursor, const char* endMarker) {
  std::vector<const CTemplateText::Line*> lines;
  while (const CTemplateText::Line* line = cursor.Next()) {
    if (StartsWithMarker(line->text, endMarker)) break;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool StartsWithMarker(const char* line, const char* marker) {
  size_t n = std::strlen(marker);
  if (strnlen(line, n) < n) return false;
  return sjis::CompareNoCase(line, n, marker, n) == 0;
}

void RunRepeatBlock(CTemplatePage& page, const char* name, CTemplateCursor& cursor,
                    CPageOutput& output) {
  const RepeatRow* row = FindRow(kRepeatRows, name);
  const std::vector<const CTemplateText::Line*> lines = ReadBlock(cursor, kRepeatDoneMarker);
  if (!row || lines.empty()) return;
  int count = row->pfnCount(page);
  const size_t start = output.GetWrittenSize();
  // Rows for a client that has left are not worth making.
  for (int i = 0; i < count && !ClientGone(); ++i) {
    page.SetRepeatIndex(i);
    for (const CTemplateText::Line* line : lines) {
      line->parsed.Expand(page, output);
      output.Write("\r\n", 2);
    }
    page.SetRepeatIndex(-1);
    // The rows to come take about what the first took, and some more; an
    // odd first row of a long list reserves no more than a bound.
    if (i == 0 && count > 1) {
      const size_t first = output.GetWrittenSize() - start;
      output.ReserveMore(std::min(first * size_t(count - 1) / 8 * 9, kMaxRowsReserve));
    }
  }
  if (row->pfnEnd) row->pfnEnd(page);
}

void RunDefineBlock(CTemplatePage& page, const char* name, CTemplateCursor& cursor) {
  const DefineRow* row = FindRow(kDefineRows, name);
  const std::vector<const CTemplateText::Line*> lines = ReadBlock(cursor, kDefineDoneMarker);
  if (!row) return;
  CString* entries = (page.*(row->pfnLines))();
  for (size_t k = 0; k < lines.size() && int(k) < row->nLines; ++k) entries[k] = lines[k]->text;
}

int EvaluateCondition(CTemplatePage& page, const char* name) {
  const ConditionRow* row = FindRow(kConditionRows, name);
  if (!row) return 1;
  return row->pfnHolds(page) ? 1 : 0;
}
