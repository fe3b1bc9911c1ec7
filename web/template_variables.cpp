/*
 * Holds the template language's variable table and finds the row a tag names. Each row carries a
 * name, how many of its leading characters are compared, and a handler. FindVariableRow tests the
 * rows in table order and returns the first whose compared letters equal the start of the text,
 * ignoring case. Because only the start of the text is tested, a longer name must come before a
 * shorter name it begins with. The row count is checked when compiling, and GetVariableRowCount
 * and GetVariableRow give the table in matching order.
 */
#include "web/template_variables.h"

#include <cstring>

#include "platform/sjis.h"
#include "web/compose_body.h"
#include "web/compose_subject.h"
#include "web/compose_variables.h"
#include "web/display_variables.h"
#include "web/forward_attachment_variables.h"
#include "web/mail_template_variables.h"
#include "web/mailbox_variables.h"
#include "web/page_variables.h"
#include "web/received_date_variables.h"
#include "web/received_message_variables.h"
#include "web/received_part_variables.h"
#include "web/result_variables.h"
#include "web/signature_variables.h"
#include "web/user_variables.h"

namespace {

// The compare length is the literal's size less its terminating zero, so the row compares its
// whole name: "PRODUCTNAME" is 12 bytes, giving 11.
#define QN_ROW(name, handler) \
  { name, int(sizeof(name) - 1), handler }

// A row matches any text that begins with its compared letters, so whatever follows the name, such
// as "%-->", never stops a match. Several names share one handler, as the foreground colour rows
// all do.
const VariableRow kVariableRows[] = {
    QN_ROW("PRODUCTNAME", WriteProductName),
    QN_ROW("PRODUCTVERSION", WriteProductVersion),
    QN_ROW("COPYRIGHTYEAR", WriteCopyrightYear),
    QN_ROW("DEFAULTURL", WriteDefaultUrl),
    QN_ROW("CURRENTURL", WriteCurrentUrl),
    QN_ROW("USERNAME", WriteUserName),
    QN_ROW("LOGINNAME", WriteLoginName),
    QN_ROW("TXUSERNAME", WriteTypedUserName),
    QN_ROW("PASSWORD", WritePassword),
    QN_ROW("NEWPASSWORD", WriteNewPassword),
    QN_ROW("DIGESTSTRING", WriteDigestString),
    QN_ROW("FGCOLOR_BODY", WriteForegroundColor),
    QN_ROW("BGCOLOR_BODY", WriteBodyBackground),
    QN_ROW("FGCOLOR_MAILLIST", WriteForegroundColor),
    QN_ROW("BGCOLOR_MAILLIST", WriteRepeatBackground),
    QN_ROW("FGCOLOR_MAILBODY", WriteForegroundColor),
    QN_ROW("BGCOLOR_MAILBODY", WriteMailBodyBackground),
    QN_ROW("FGCOLOR_REPEAT", WriteForegroundColor),
    QN_ROW("BGCOLOR_REPEAT", WriteRepeatBackground),
    QN_ROW("SIGNATUREPOST", WriteSignaturePost),
    QN_ROW("SIGNATURE_INDEX", WriteSignatureIndex),
    QN_ROW("SIGNATURE_NAME", WriteSignatureName),
    QN_ROW("PRIORITY", WritePriority),
    QN_ROW("NEWMAILCOUNT", WriteNewMailCount),
    QN_ROW("SORTTYPE", WriteSortType),
    QN_ROW("SORTREVERSE", WriteSortReverse),
    QN_ROW("MESSAGEID", WriteMessageId),
    QN_ROW("MAILTOADDRESS", WriteMailToAddress),
    QN_ROW("MAILBOX_COUNT", WriteMailboxCount),
    QN_ROW("MAILBOX_SEQNO", WriteMailboxSeqNo),
    QN_ROW("MAILBOX_TITLE", WriteMailboxTitle),
    QN_ROW("MAILBOX_NAME", WriteMailboxName),
    QN_ROW("RCVMSG_SEQNO", WriteReceivedSeqNo),
    QN_ROW("RCVMSG_PREVSEQNO", WriteReceivedPrevSeqNo),
    QN_ROW("RCVMSG_NEXTSEQNO", WriteReceivedNextSeqNo),
    QN_ROW("RCVMSG_UID", WriteReceivedUid),
    QN_ROW("RCVMSG_PREVUID", WriteReceivedPrevUid),
    QN_ROW("RCVMSG_NEXTUID", WriteReceivedNextUid),
    QN_ROW("RCVMSG_MAILSTATUS", WriteReceivedMailStatus),
    QN_ROW("RCVMSG_PRIORITY", WriteReceivedPriority),
    // Before RCVMSG_FROM, which would take it by its first 11 letters.
    QN_ROW("RCVMSG_FROMADDRESS", WriteReceivedFromAddress),
    QN_ROW("RCVMSG_FROM", WriteReceivedFrom),
    QN_ROW("RCVMSG_REPLYTO", WriteReceivedReplyTo),
    QN_ROW("RCVMSG_SENDER", WriteReceivedSender),
    QN_ROW("RCVMSG_TO", WriteReceivedTo),
    QN_ROW("RCVMSG_CC", WriteReceivedCc),
    QN_ROW("RCVMSG_DATE", WriteReceivedDate),
    QN_ROW("RCVMSG_YEAR", WriteReceivedYear),
    QN_ROW("RCVMSG_MONTH", WriteReceivedMonth),
    QN_ROW("RCVMSG_DAY", WriteReceivedDay),
    QN_ROW("RCVMSG_HOUR", WriteReceivedHour),
    // Compares "RCVMSG_MINUTE" only, so both spellings reach it.
    {"RCVMSG_MINUTES", 13, WriteReceivedMinutes},
    QN_ROW("RCVMSG_SECOND", WriteReceivedSecond),
    QN_ROW("RCVMSG_SUBJECT", WriteReceivedSubject),
    QN_ROW("RCVMSG_SIZE", WriteReceivedSize),
    QN_ROW("RCVMSG_BODY", WriteReceivedBody),
    QN_ROW("RCVMSG_PARTCOUNT", WriteReceivedPartCount),
    QN_ROW("RCVMSG_INLINEBODY", WriteReceivedInlineBody),
    QN_ROW("RCVMSG_ATTACHNAME", WriteReceivedAttachName),
    QN_ROW("RCVMSG_ATTACHLINK", WriteReceivedAttachLink),
    QN_ROW("RCVMSG_ATTACHDISP", WriteReceivedAttachDisp),
    QN_ROW("RCVMSG_ORGHEADER", WriteReceivedOrgHeader),
    QN_ROW("RCVMSG_ORGBODY", WriteReceivedOrgBody),
    QN_ROW("SNDMSG_SEQNO", WriteComposeSeqNo),
    QN_ROW("SNDMSG_UID", WriteComposeUid),
    QN_ROW("SNDMSG_TO", WriteComposeTo),
    QN_ROW("SNDMSG_CC", WriteComposeCc),
    QN_ROW("SNDMSG_BCC", WriteComposeBcc),
    QN_ROW("SNDMSG_REFERENCES", WriteComposeReferences),
    QN_ROW("SNDMSG_SUBJECT", WriteComposeSubject),
    QN_ROW("SNDMSG_BODY", WriteComposeBody),
    QN_ROW("SNDMSG_PARTCOUNT", WriteComposePartCount),
    QN_ROW("SNDMSG_ATTACHNAME", WriteForwardAttachName),
    QN_ROW("SNDMSG_ATTACHPATH", WriteForwardAttachPath),
    QN_ROW("SNDMSG_ATTACHLINK", WriteForwardAttachLink),
    QN_ROW("SNDMSG_ATTACHDISP", WriteForwardAttachDisp),
    QN_ROW("FWDMSG_MESSAGE", WriteForwardMessage),
    QN_ROW("DEFAULTADDRBOOKNAME", WriteDefaultAddrBookName),
    QN_ROW("TEMPLATE_TYPE", WriteTemplateType),
    QN_ROW("TEMPLATE_FILENAME", WriteTemplateFileName),
    QN_ROW("TEMPLATE_DESCRIPTION", WriteTemplateDescription),
    QN_ROW("TEMPLATE_TO", WriteTemplateTo),
    QN_ROW("TEMPLATE_CC", WriteTemplateCc),
    QN_ROW("TEMPLATE_SUBJECT", WriteTemplateSubject),
    QN_ROW("TEMPLATE_MESSAGE", WriteTemplateMessage),
    QN_ROW("ANYMESSAGE", WriteAnyMessage),
    QN_ROW("COMMANDRESULT", WriteCommandResult),
    QN_ROW("DISPLAY_MAILIMAGE", WriteDisplayMailImage),
    QN_ROW("DISPLAY_PRIORITY", WriteDisplayPriority),
    QN_ROW("DISPLAY_MAILSIZE", WriteDisplayMailSize),
    QN_ROW("DISPLAY_MAILBOXIMAGE", WriteDisplayMailboxImage),
    QN_ROW("DISPLAY_FORWARDLINK", WriteDisplayForwardLink),
};

#undef QN_ROW

// The count comes from the array itself, so adding or removing a row without changing the
// assertion below stops the build.
constexpr int kRowCount = int(sizeof(kVariableRows) / sizeof(kVariableRows[0]));
static_assert(kRowCount == 92, "the template language has 92 variables");

// Row names are upper case: the first letter rules out most rows cheaply.
bool Names(const char* text, const VariableRow& row) {
  // Upper-casing only the text's first letter is enough, because every row name starts with an
  // upper-case letter: "rcvmsg_to" becomes 'R', which rules out every row not starting with R. An
  // empty text has '\0' here and fails every row.
  if (sjis::ToUpperAscii(text[0]) != row.pszName[0]) return false;
  size_t n = size_t(row.nCompareLength);
  // strnlen looks at no more than n bytes, so text shorter than the compared name is turned away
  // before n bytes are compared. For example "RCVMSG_FRO" (10 letters) fails against RCVMSG_FROM
  // (11).
  if (strnlen(text, n) < n) return false;
  // Exactly n bytes of each side are compared and the rest of the text is ignored: "SORTTYPE%-->"
  // matches the SORTTYPE row.
  return sjis::CompareNoCase(text, n, row.pszName, n) == 0;
}

}  // namespace

const VariableRow* FindVariableRow(const char* text) {
  // A null text names no row, and no row is tested.
  if (!text) return nullptr;
  // A linear scan in table order, so the first match wins even when a later row would match more
  // of the text.
  for (const VariableRow& row : kVariableRows) {
    if (Names(text, row)) return &row;
  }
  // Text that begins with no row's compared letters, or is empty, names no variable.
  return nullptr;
}

int GetVariableRowCount() {
  // Equal to the 92 that the static_assert checks.
  return kRowCount;
}

const VariableRow& GetVariableRow(int index) {
  // There is no range check, so the caller must keep index within 0 to GetVariableRowCount() - 1.
  return kVariableRows[index];
}
