// CTemplatePage: the page context of one request. It carries everything the
// tags of a page template may show (configuration, user, level, mailbox,
// message, lists, compose state, result code) and renders a template from
// the form folder of the page's level into the response.
#pragma once
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mail/mime/folder_location.h"
#include "mail/store/saved_list_view.h"
#include "platform/cstring.h"
#include "platform/file_descriptor.h"
#include "platform/file_version.h"
#include "platform/types.h"
#include "web/page_output.h"
#include "web/template_line.h"

class CCommonInformation;
class CHttpServerContext;
class CMailboxProfile;
class CMessageList;
class CSavedListRow;
class CMimeEntity;
class CTemplateCursor;
class CUserProfile;
struct CMailboxEntry;

// A mail template's file name and title.
typedef std::pair<CString, CString> TemplateListEntry;

// The letter a send request posted, as it was written.
struct PostedLetter {
  CString to;
  CString cc;
  CString bcc;
  CString subject;
  CString body;
};

class CTemplatePage {
 public:
  static constexpr int kMessageArgumentCount = 10;
  static constexpr int kMailImageLines = 4;
  static constexpr int kPriorityLines = 5;
  static constexpr int kMailboxImageLines = 2;
  static constexpr int kForwardLinkLines = 2;

  CTemplatePage();
  virtual ~CTemplatePage();
  CTemplatePage(const CTemplatePage&) = delete;
  CTemplatePage& operator=(const CTemplatePage&) = delete;

  // Sets every field to its value before a command fills it.
  void Initialize();

  // Renders the named template of the level's form folder into the
  // response; false (error code 17) when it cannot be found or read, and
  // then nothing has been written.
  BOOL Render(const char* name, CHttpServerContext* ctxt);
  BOOL Render(const char* name, CPageOutput& output);
  // One line with its tags replaced; no line end is added.
  void ExpandLine(const char* line, CPageOutput& output);
  // A DEFINE line, expanded. A DEFINE line met while another one is being
  // expanded writes nothing, so a line that names its own variable cannot
  // recurse. Inside a script string every text from outside is escaped for
  // the script first.
  void ExpandDefineLine(const CString& line, CPageOutput& output, bool scriptString);
  // After a failed mail-store step: falls back to the _system level when the
  // user's (or the level's) form folder is missing.
  void SelectFormFolder();

  // A text from outside (request, user files, message) as the page shows it.
  void WriteOutsideText(CPageOutput& output, const char* text) const;
  // A message text decoded with marked references (see kCharRefMark): the
  // same, each reference shown as the character it stands for.
  void WriteMarkedText(CPageOutput& output, const char* text) const;

  // The page's message; inside a MESSAGE block the message of the current
  // repetition; else null.
  CMimeEntity* GetCurrentMessage() const;
  // Inside a MESSAGE block the listed message at the repeat index; else null.
  CMimeEntity* GetListEntry() const;
  // Inside a MESSAGE block of a saved list, the row at the repeat index as
  // the view shows it, without making it into a message; null elsewhere.
  // The current row is that of GetCurrentMessage: none on a message's page.
  struct SavedRow {
    const CSavedListView* list = nullptr;
    int index = -1;  // in the list; numbered index + 1
    const CSavedListView::Shown* shown = nullptr;
  };
  const SavedRow* GetSavedListRow() const;
  const SavedRow* GetSavedCurrentRow() const { return m_pMessage ? nullptr : GetSavedListRow(); }
  // A text of a saved row, escaped as the page escapes it; false, with
  // nothing written, inside a script string, which escapes it otherwise.
  bool WriteSavedText(CPageOutput& output, const SavedRow& row,
                      const CSavedListView::Span& text) const;
  // Whether the saved rows' date texts are the short dates the page would
  // write; false outside a block of a saved list.
  bool SavedDateTextsHold() const { return m_bSavedDatesHold; }
  // The date of the current message; null without a message or a usable
  // date.
  const time_t* GetCurrentMessageDate() const;
  // The parts of the current message: 0 without one or when it is not
  // multipart, and 1 for a multipart message without parts.
  int GetPartCount() const;
  // The read status and priority of the current message; 0 without one.
  int GetCurrentReadStatus() const;
  int GetCurrentPriority() const;
  // The size of the current message; false without one.
  bool GetCurrentSize(uint32_t& size) const;
  // Among the page message's parts with an attachment file name
  // (attachments 1) or without one (0), the one at the repeat index; its
  // position among all parts goes to partNumber. Null outside a block or
  // past the last such part.
  CMimeEntity* GetRepeatPart(int attachments, int* partNumber) const;
  // A part of the page's message shown in its text: one without an attachment
  // file name, and of a multipart/alternative message only the alternative
  // the user's DisplayHtml shows.
  bool IsShownInline(CMimeEntity* part) const;
  // The user's cache folder, where a message's decoded parts are kept, with
  // its URL. false without configuration or a user name that can be a
  // folder.
  bool GetUserCacheLocation(CFolderLocation& location) const;
  // The parts a forward offers: with ForwardBody 1 the attachments and
  // embedded messages of the current message, with 2 one; 0 otherwise.
  int GetForwardPartCount() const;
  // The forwardable part of the page's message at the repeat index: kind 1
  // for a part with an attachment file name, 0 for an embedded message.
  CMimeEntity* GetForwardAttachment(int* kind) const;
  // The marked sender of a message (see GetMarkedSender), split once for
  // all the variables of its row.
  const CString& GetSenderAddress(CMimeEntity& message) const;
  const CString& GetSenderName(CMimeEntity& message) const;
  // "../<area>/<folder>/htmlform[/argument]" escaped as outside text, the
  // argument that of the tag (see ExtractTagArgument): a list writes the same
  // few image URLs on every row.
  void WriteFormUrl(CPageOutput& output, const char* area, const CString& folder,
                    const CString& tag) const;
  // The user's mailbox titles, read from the title file on first use; null
  // when there is no such file.
  CMailboxProfile* GetMailboxProfile();

  int GetErrorCode() const { return m_nError; }

  CCommonInformation* GetInformation() const { return m_pInformation; }
  void SetInformation(CCommonInformation* information) { m_pInformation = information; }
  const CString& GetLevel() const { return m_strLevel; }
  void SetLevel(const char* level) { m_strLevel = level; }
  // The level whose folders the page uses: "_system" when none is set.
  const CString& GetFormLevel() const;
  const CString& GetUserName() const { return m_strUserName; }
  void SetUserName(const char* name) { m_strUserName = name; }
  const CString& GetAccountName() const { return m_strAccountName; }
  void SetAccountName(const char* name) { m_strAccountName = name; }
  // The user name a refused login was given: the form that asks again keeps
  // it, also where the user has no folder yet and the names above are gone.
  const CString& GetTypedUserName() const { return m_strTypedUserName; }
  void SetTypedUserName(const char* name) { m_strTypedUserName = name; }
  const CString& GetDigest() const { return m_strDigest; }
  void SetDigest(const char* digest) { m_strDigest = digest; }
  // Whether this request's browser holds the user's session, to which alone
  // the server gives out the user's own form folder (CURRENTURL).
  bool IsSessionHeld() const { return m_bSessionHeld; }
  void SetSessionHeld(bool held = true) { m_bSessionHeld = held; }
  const CString& GetTitleFilePath() const { return m_strTitleFilePath; }
  void SetTitleFilePath(const char* path) { m_strTitleFilePath = path; }
  CUserProfile* GetUserProfile() const { return m_pUserProfile.get(); }
  void SetUserProfile(std::unique_ptr<CUserProfile> profile);

  CMessageList* GetMessageList() const { return m_pMessageList; }
  void SetMessageList(CMessageList* list) { m_pMessageList = list; }
  CMimeEntity* GetMessage() const { return m_pMessage; }
  void SetMessage(CMimeEntity* message);
  const std::vector<CMailboxEntry>* GetMailboxList() const { return m_pMailboxList; }
  void SetMailboxList(const std::vector<CMailboxEntry>* list) { m_pMailboxList = list; }
  // The name of the mailbox-list entry at an index; null outside the list.
  const CString* GetMailboxListName(int index) const;

  const CString& GetMailbox() const { return m_strMailbox; }
  void SetMailbox(const char* mailbox) { m_strMailbox = mailbox; }
  const CString& GetSecondMailbox() const { return m_strSecondMailbox; }
  void SetSecondMailbox(const char* mailbox) { m_strSecondMailbox = mailbox; }
  int GetNewMailCount() const { return m_nNewMailCount; }
  void SetNewMailCount(int count) { m_nNewMailCount = count; }
  const CString& GetMessageNumber() const { return m_strMessageNumber; }
  void SetMessageNumber(const char* number) { m_strMessageNumber = number; }
  const CString& GetPreviousNumber() const { return m_strPreviousNumber; }
  void SetPreviousNumber(const char* number) { m_strPreviousNumber = number; }
  const CString& GetNextNumber() const { return m_strNextNumber; }
  void SetNextNumber(const char* number) { m_strNextNumber = number; }
  const CString& GetMessageUid() const { return m_strMessageUid; }
  void SetMessageUid(const char* uid) { m_strMessageUid = uid; }
  const CString& GetPreviousUid() const { return m_strPreviousUid; }
  void SetPreviousUid(const char* uid) { m_strPreviousUid = uid; }
  const CString& GetNextUid() const { return m_strNextUid; }
  void SetNextUid(const char* uid) { m_strNextUid = uid; }
  const CString& GetSignatureText() const { return m_strSignature; }
  void SetSignatureText(const char* text) { m_strSignature = text; }
  bool GetReplyMode() const { return m_bReplyMode; }
  void SetReplyMode(bool reply) { m_bReplyMode = reply; }
  bool GetForwardMode() const { return m_bForwardMode; }
  void SetForwardMode(bool forward) { m_bForwardMode = forward; }
  const CString& GetAddressText() const { return m_strAddress; }
  void SetAddressText(const char* text) { m_strAddress = text; }
  // A send's own letter: the page after the send (a refused one above all)
  // fills the compose fields with it, so nothing written is lost.
  const PostedLetter* GetPostedLetter() const { return m_pPostedLetter.get(); }
  void SetPostedLetter(const PostedLetter& letter);
  CMimeEntity* GetMailTemplate() const { return m_pMailTemplate.get(); }
  void SetMailTemplate(std::unique_ptr<CMimeEntity> entity);
  // Replaces the page's mail template with the named kmx file of a template
  // folder (type 0 the _system level's, 1 the page level's, 2 the user's).
  // Only the name's last component counts, and the file must lie inside the
  // folder; otherwise, and for another type, the page is left without one.
  void LoadMessageTemplate(int templateType, const char* fileName);

  int GetResultCode() const { return m_nResultCode; }
  void SetResultCode(int code) { m_nResultCode = code; }
  const CString& GetMessageArgument(int k) const { return m_messageArguments[k]; }
  void SetMessageArgument(int k, const char* text);

  int GetRepeatIndex() const { return m_nRepeatIndex; }
  void SetRepeatIndex(int index) { m_nRepeatIndex = index; }
  int GetSortType() const { return m_nSortType; }
  void SetSortType(int type) { m_nSortType = type; }
  bool GetSortReverse() const { return m_bSortReverse; }
  void SetSortReverse(bool reverse) { m_bSortReverse = reverse; }
  // The message list in display order, alive only while a MESSAGE block is
  // expanded.
  std::vector<CMimeEntity*>* GetSortedMessages() const { return m_pSortedMessages.get(); }
  void SetSortedMessages(std::unique_ptr<std::vector<CMimeEntity*>> messages);
  // A saved list shown in place of a message list: its rows are made one at
  // a time as the block reaches them.
  const CSavedListView* GetSavedList() const { return m_pSavedList.get(); }
  void SetSavedList(std::shared_ptr<const CSavedListView> list);
  // The saved list's positions in display order, alive only while a MESSAGE
  // block is expanded.
  const std::vector<int>* GetSavedOrder() const { return m_pSavedOrder.get(); }
  void SetSavedOrder(std::unique_ptr<std::vector<int>> order);

  int GetTemplateListKind() const { return m_nTemplateListKind; }
  void SetTemplateListKind(int kind) { m_nTemplateListKind = kind; }
  std::vector<TemplateListEntry>* GetTemplateList() const { return m_pTemplateList.get(); }
  void SetTemplateList(std::unique_ptr<std::vector<TemplateListEntry>> list);

  // The DEFINE lines of DISPLAY_MAILIMAGE, DISPLAY_PRIORITY,
  // DISPLAY_MAILBOXIMAGE and DISPLAY_FORWARDLINK.
  CString* GetMailImageLines() { return m_mailImageLines; }
  CString* GetPriorityLines() { return m_priorityLines; }
  CString* GetMailboxImageLines() { return m_mailboxImageLines; }
  CString* GetForwardLinkLines() { return m_forwardLinkLines; }

 private:
  // Where the last look-up of a REPEAT block over the message's parts ended: a
  // block asks for its rows in order, so the next one is found from there and
  // a block over all parts walks the list once.
  struct PartCursor {
    int repeatIndex = -1;  // the row last found
    int position = -1;     // its place among all parts
  };
  enum PartKind { kInlinePart, kAttachedPart, kForwardPart, kPartKinds };
  typedef bool (*PartTest)(const CTemplatePage& page, CMimeEntity* part, int* kind);
  CMimeEntity* FindRepeatPart(PartKind which, PartTest test, int* kind, int* partNumber) const;

  struct SplitSender {
    const CMimeEntity* message = nullptr;
    CString address;
    CString name;
  };
  struct FormUrl {
    std::string area, folder, tag;
    std::string escaped;
  };
  const SplitSender& SplitCurrentSender(CMimeEntity& message) const;

  bool OpenTemplate(const char* name, std::string& path, FileDescriptor* fd,
                    FileVersion* version) const;
  void RenderLines(CTemplateCursor& cursor, CPageOutput& output);
  void SetInitialDefineLines();
  const CTemplateLine& FindDefineLine(const CString& line);
  void WriteEscaped(CPageOutput& output, const char* text, bool marked) const;

  int m_nError;
  CCommonInformation* m_pInformation;  // not owned
  CString m_strLevel;
  CString m_strUserName;
  CString m_strAccountName;
  CString m_strTypedUserName;
  CString m_strDigest;
  bool m_bSessionHeld = false;
  CString m_strTitleFilePath;
  std::unique_ptr<CMailboxProfile> m_pMailboxTitles;
  std::unique_ptr<CUserProfile> m_pUserProfile;
  CMessageList* m_pMessageList;                      // not owned
  CMimeEntity* m_pMessage;                           // not owned
  const std::vector<CMailboxEntry>* m_pMailboxList;  // not owned
  CString m_strMailbox;
  CString m_strSecondMailbox;
  int m_nNewMailCount;
  CString m_strMessageNumber;
  CString m_strPreviousNumber;
  CString m_strNextNumber;
  CString m_strMessageUid;
  CString m_strPreviousUid;
  CString m_strNextUid;
  CString m_strSignature;
  bool m_bReplyMode;
  bool m_bForwardMode;
  CString m_strAddress;
  std::unique_ptr<PostedLetter> m_pPostedLetter;
  std::unique_ptr<CMimeEntity> m_pMailTemplate;
  int m_nResultCode;
  CString m_messageArguments[kMessageArgumentCount];
  int m_nRepeatIndex;
  int m_nSortType;
  bool m_bSortReverse;
  std::unique_ptr<std::vector<CMimeEntity*>> m_pSortedMessages;  // the entities are not owned
  std::shared_ptr<const CSavedListView> m_pSavedList;
  std::unique_ptr<std::vector<int>> m_pSavedOrder;
  std::unique_ptr<CSavedListRow> m_pSavedRow;  // the row last made
  mutable SavedRow m_savedRow;                 // the row last looked up
  bool m_bSavedDatesHold = false;
  int m_nTemplateListKind;
  std::unique_ptr<std::vector<TemplateListEntry>> m_pTemplateList;
  CString m_mailImageLines[kMailImageLines];
  CString m_priorityLines[kPriorityLines];
  CString m_mailboxImageLines[kMailboxImageLines];
  CString m_forwardLinkLines[kForwardLinkLines];
  mutable PartCursor m_partCursors[kPartKinds];
  // Reused by WriteEscaped: a list page escapes several texts on every row.
  mutable std::string m_escaped;
  bool m_bExpandingDefine = false;
  std::unordered_map<std::string, CTemplateLine> m_defineLines;  // by their text
  // Where each DEFINE line held by the page was last found in m_defineLines:
  // a list asks for the same few on every row, and comparing the text costs
  // less than hashing it.
  struct DefineLineSeen {
    const CString* held;
    const std::pair<const std::string, CTemplateLine>* cut;
  };
  std::vector<DefineLineSeen> m_defineLinesSeen;
  bool m_bScriptString = false;
  mutable SplitSender m_sender;
  mutable std::vector<FormUrl> m_formUrls;  // escaped as outside text, not in a script
};
