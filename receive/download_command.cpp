// Download: one message sent to the client as a file. It renders no page:
// the message bytes are the response, and every failure answers with the
// bare error page of its code.
#include <cstdint>

#include "base/content_disposition.h"
#include "base/result_codes.h"
#include "mail/net/mail_server.h"
#include "mail/store/mailbox_selection.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "receive/download_file.h"
#include "receive/qn_pull_extension.h"
#include "receive/receive_frame.h"
#include "receive/user_context_receive.h"
#include "web/user_context.h"

namespace {

constexpr int kLogLevel = 1;
constexpr int kBlockSize = 1024;
// The message as it came is a message/rfc822 file; its decoded and
// converted text is not, so it goes as plain bytes. Either way the browser
// saves it under the file name, never shows it.
CString DownloadHeader(const CString& fileName, bool raw, int64_t size) {
  CString header;
  header.Format("Content-Type: %s\r\nContent-Disposition: %s\r\nContent-Length: %lld\r\n\r\n",
                raw ? "message/rfc822" : "application/octet-stream",
                AttachmentDisposition(cp932::ToUtf8(fileName.str()), "message").c_str(),
                static_cast<long long>(size));
  return header;
}

// Sends the file as the whole response; false (nothing sent) when it cannot
// be opened or sized.
bool SendDownloadFile(CHttpServerContext* ctxt, const CString& path, const CString& fileName,
                      bool raw) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  const int64_t size = file.GetLength();
  if (size < 0) return false;
  const CString header = DownloadHeader(fileName, raw, size);
  ctxt->ClearSendHeaders();
  if (!ctxt->SendResponseHeader(header)) return true;  // the client is gone
  char block[kBlockSize];
  int64_t left = size;
  while (left > 0) {
    int count = file.Read(block, int(left < kBlockSize ? left : kBlockSize));
    if (count <= 0 || !ctxt->WriteClient(block, DWORD(count))) break;
    left -= count;
  }
  return true;
}

// The message of the selected mailbox written out and sent: 0, or 31 when
// the store has no such message or its file cannot be written or sent.
int SendMessage(CHttpServerContext* ctxt, CUserContext& user, LPCTSTR seqNo, LPCTSTR uid,
                short convert) {
  CString path, fileName;
  const bool raw = convert == 0;
  if (!DownloadMessage(user, seqNo, GivenText(uid), path, raw, &fileName)) return E_NOMAIL;
  CDownloadFileRemover remover(path);
  return SendDownloadFile(ctxt, path, fileName, raw) ? RESULT_SUCCESS : E_NOMAIL;
}

// Step 9 of the skeleton, with the store open: the mailbox and the send.
int RunDownload(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, short convert) {
  CUserContext& user = *step.GetUserContext();
  CMailboxSelection selection(user.GetStore(), mailbox);
  if (!selection.IsSelected()) return selection.GetResult();
  // Once the file went out nothing may follow it, so the root's own result
  // no longer counts.
  return SendMessage(step.GetContext(), user, seqNo, uid, convert);
}

}  // namespace

void CQnPullExtension::Download(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                                LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid,
                                short convert) {
  HandlerCommand command = MakeReceiveCommand("Download", kLogLevel, next, error, digest, userName);
  command.bParametersGiven = IsParameterGiven(seqNo);
  command.bRawResponse = true;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    step.SetResult(RunDownload(step, mailbox, seqNo, uid, convert));
  });
}
